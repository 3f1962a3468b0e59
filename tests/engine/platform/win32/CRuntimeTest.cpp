/*
 * Pins the win32 runtime functions to exact results: number formatting, text parsing, the random
 * sequence and the tick count. Single-number formats run as a table through one parameterized
 * test, while the other cases are written out directly. The random seed and the tick clock outlive
 * a single call, so the tests set them before relying on exact values, and the clock test returns
 * to real time before its last checks.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "TestSupport.h"
#include "platform/win32/CRuntime.h"
#include "platform/win32/TickCount.h"

namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};
// GoogleTest finds this by argument lookup and prints the expected text for a case instead of its
// raw bytes.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.expected;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, MatchesTheWindowsRuntime) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(win32::Format(c.format, c.value), c.expected);
}

// Exponents have at least three digits, and padding counts them: "1e-008" is 6 characters, so a
// width of 10 adds 4 spaces. %g keeps six significant digits, so 123456 stays plain while 1234567
// turns to exponent form.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatTest,
    ::testing::Values(FormatCase{"%g", 0.5, "0.5"}, FormatCase{"%g", 1e-8, "1e-008"},
                      FormatCase{"%g", 1.5e20, "1.5e+020"}, FormatCase{"%g", 1e100, "1e+100"},
                      FormatCase{"%g", -2.5e-5, "-2.5e-005"}, FormatCase{"%e", 1.0, "1.000000e+000"},
                      FormatCase{"%10g", 1e-8, "    1e-008"}, FormatCase{"%-10g|", 1e-8, "1e-008    |"},
                      FormatCase{"%g", 123456.0, "123456"}, FormatCase{"%g", 1234567.0, "1.23457e+006"},
                      FormatCase{"%.2f", 3.14159, "3.14"}));

TEST(CRuntime, FormatsMixedArgumentsLikePrintf) {
    EXPECT_EQ(win32::Format("%s=%d (%g,%g) %c %x %5.1f%%", "a", -3, 1e-8, 2.0, 'z', 255u, 2.7),
              "a=-3 (1e-008,2) z ff   2.7%");
    // Each * takes its own int ahead of the value: width 4 for 7, then precision 1 for 0.3.
    EXPECT_EQ(win32::Format("%*d|%.*f", 4, 7, 1, 0.3), "   7|0.3");
    EXPECT_EQ(win32::Format("%lld %lu %zu", 1LL << 40, 5ul, static_cast<size_t>(9)), "1099511627776 5 9");
    EXPECT_EQ(win32::Format("%s", std::string(1000, 'x').c_str()).size(), 1000u);
}

TEST(CRuntime, BoundedFormattingCutsInsteadOfOverrunning) {
    char buffer[8];
    // Eight bytes hold seven characters and the terminator. The result is the 7 characters kept,
    // not the 10 that standard snprintf would report.
    EXPECT_EQ(win32::snprintf(buffer, sizeof buffer, "%s", "0123456789"), 7);
    EXPECT_STREQ(buffer, "0123456");
}

TEST(CRuntime, ParsesLikeAtofAndAtoi) {
    EXPECT_DOUBLE_EQ(win32::atof("  2.5xyz"), 2.5);
    EXPECT_DOUBLE_EQ(win32::atof("abc"), 0.0);
    EXPECT_DOUBLE_EQ(win32::atof("-1e3"), -1000.0);
    EXPECT_EQ(win32::atoi("12px"), 12);
    EXPECT_EQ(win32::atoi(" -7"), -7);
    EXPECT_EQ(win32::atoi("abc"), 0);
    // Too large for 32 bits, so the result stops at the largest int.
    EXPECT_EQ(win32::atoi("99999999999"), 2147483647);
    EXPECT_EQ(win32::atoi(nullptr), 0);
}

TEST(CRuntime, NumbersIgnoreTheUserLocale) {
    // German writes the decimal separator as a comma, which would stop "2.5" at 2 if the locale
    // were followed.
    test::ScopedLocale german("de_DE.UTF-8");
    if (!german.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_DOUBLE_EQ(win32::atof("2.5"), 2.5);
    EXPECT_EQ(win32::Format("%g,%g", 0.5, 1e-8), "0.5,1e-008");
    EXPECT_EQ(win32::FormatG(1.25), "1.25");
}

TEST(CRuntime, RandFollowsTheWindowsSequence) {
    win32::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(win32::rand(), value);
    win32::srand(1);
    EXPECT_EQ(win32::rand(), 41);
}

TEST(TickCount, ManualClockAdvancesAndWraps) {
    // The start is 16 ticks before the 32-bit wrap, so advancing by 32 lands on 0x10.
    win32::UseManualTickCount(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(win32::CoarseTickCount(), 0xFFFFFFF0u);
    win32::AdvanceTickCount(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(win32::CoarseTickCount(), 0x10u);
    win32::UseRealTickCount();
    const std::uint32_t a = GetTickCount();
    const std::uint32_t b = GetTickCount();
    // Unsigned subtraction stays right across a wrap, and a clock running backwards would give a
    // huge difference and fail.
    EXPECT_LE(b - a, 1000u);
    // The coarse count is the same clock, a timer tick behind at most: a deadline set on one
    // holds on the other.
    const std::uint32_t coarse = win32::CoarseTickCount();
    // Read after the coarse count: in the other order a lagging coarse value would make the
    // difference wrap.
    const std::uint32_t fine = GetTickCount();
    EXPECT_LE(fine - coarse, 1000u);
}

} // namespace
