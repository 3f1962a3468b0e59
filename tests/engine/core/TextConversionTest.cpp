/*
 * Checks conversion between UTF-8 and UTF-16 in two forms. The lenient functions always give a
 * text, putting U+FFFD in place of bad input and logging a warning. The strict ones report why
 * they stopped, and the Try functions return false. The parameterised test runs each bad input
 * through all three, so one row describes how they differ.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "TestSupport.h"
#include "core/TextConversion.h"

namespace {

TEST(TextConversion, WellFormedRoundTrips) {
    EXPECT_EQ(Utf8ToWide("\xC3\xA9"), u"\u00E9");
    // U+1F3B5 takes four bytes in UTF-8 and two units in UTF-16, D83C and DFB5.
    EXPECT_EQ(Utf8ToWide("a\xF0\x9F\x8E\xB5z"), u"a\U0001F3B5z"); // a surrogate pair
    EXPECT_EQ(WideToUtf8(u"a\U0001F3B5z"), "a\xF0\x9F\x8E\xB5z");
    EXPECT_EQ(WideToUtf8(u"\u65E5\u672C"), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(Utf8ToWide(""), u"");
}

struct BadUtf8 {
    const char* bytes;
    const char16_t* lenient;
    ConversionResult strict;
};
// GoogleTest prints the parameter with this operator. The mask is needed where char is signed, as
// C3 would otherwise appear as ffffffc3.
std::ostream& operator<<(std::ostream& os, const BadUtf8& c) {
    for (const char* b = c.bytes; *b; ++b)
        os << std::hex << (static_cast<unsigned>(*b) & 0xFF) << ' ';
    return os;
}

class IllFormedUtf8Test : public ::testing::TestWithParam<BadUtf8> {};

TEST_P(IllFormedUtf8Test, LenientReplacesStrictReports) {
    const BadUtf8& c = GetParam();
    test::LogCapture log;
    EXPECT_EQ(Utf8ToWide(c.bytes), c.lenient);
    // There is one warning for each conversion, not for each replacement: "\xC0\xAF" yields two
    // U+FFFD but a single message.
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].second, 1);

    const std::string text = c.bytes;
    // UTF-16 never needs more units than UTF-8 has bytes, so the buffer cannot run out and hide
    // the result being tested.
    WString buffer(text.size() + 1, u'\0');
    const char* source = text.data();
    WChar* target = buffer.data();
    EXPECT_EQ(ConvertUtf8ToUtf16(source, text.data() + text.size(), target, buffer.data() + buffer.size()),
              c.strict);
    WString out = u"untouched";
    EXPECT_FALSE(TryUtf8ToWide(text, out));
    EXPECT_EQ(out, u"untouched");
}

// Input that ends inside a sequence is exhausted, since more bytes could complete it; a wrong byte
// in its place is illegal. In the last row the x survives, because only the broken sequence before
// it is replaced.
INSTANTIATE_TEST_SUITE_P(
    Inputs, IllFormedUtf8Test,
    ::testing::Values(
        BadUtf8{"ab\xC3", u"ab\uFFFD", ConversionResult::SourceExhausted},
        BadUtf8{"\xC0\xAFx", u"\uFFFD\uFFFDx", ConversionResult::SourceIllegal}, // overlong
        BadUtf8{"\xED\xA0\x80", u"\uFFFD", ConversionResult::SourceIllegal},     // encoded surrogate
        BadUtf8{"\xF4\x90\x80\x80", u"\uFFFD", ConversionResult::SourceIllegal}, // above U+10FFFF
        BadUtf8{"\x80z", u"\uFFFDz", ConversionResult::SourceIllegal},
        BadUtf8{"\xE2\x82x", u"\uFFFDx", ConversionResult::SourceIllegal}));

TEST(TextConversion, IllFormedUtf16) {
    test::LogCapture log;
    // A surrogate cannot be written as an escape in a literal, so the strings are built from the
    // unit's number.
    EXPECT_EQ(WideToUtf8(WString(1, static_cast<WChar>(0xD800))), "\xEF\xBF\xBD");
    // The expected literal is split because "\xBDb" would be read as one longer hex escape.
    EXPECT_EQ(WideToUtf8(u"a" + WString(1, static_cast<WChar>(0xDC00)) + u"b"), "a\xEF\xBF\xBD"
                                                                                "b");
    EXPECT_EQ(log.messages.size(), 2u);
    std::string out;
    EXPECT_FALSE(TryWideToUtf8(WString(1, static_cast<WChar>(0xD800)), out));
    const WString lone(1, static_cast<WChar>(0xD800));
    const WChar* source = lone.data();
    char buffer[8];
    char* target = buffer;
    // A high surrogate at the end may still be followed by its other half, so the strict function
    // reports exhausted and not illegal.
    EXPECT_EQ(ConvertUtf16ToUtf8(source, lone.data() + 1, target, buffer + 8),
              ConversionResult::SourceExhausted);
}

TEST(TextConversion, StrictTargetExhaustedAndLegality) {
    const std::string text = "abc";
    WChar small[2];
    const char* source = text.data();
    WChar* target = small;
    EXPECT_EQ(ConvertUtf8ToUtf16(source, text.data() + 3, target, small + 2),
              ConversionResult::TargetExhausted);
    // The target pointer is moved by the call, so after a full buffer it tells how much was
    // written: here two of the three letters.
    EXPECT_EQ(target - small, 2);
    EXPECT_TRUE(IsLegalUtf8("\xE6\x97\xA5", 3));
    // The bytes have the right shape for three, but encode a value that fits in fewer, which UTF-8
    // forbids. The next check fails because "a" is a sequence of one byte, not two.
    EXPECT_FALSE(IsLegalUtf8("\xE0\x80\x80", 3));
    EXPECT_FALSE(IsLegalUtf8("a", 2));
}

} // namespace
