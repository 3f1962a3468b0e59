/*
 * Checks the small text, geometry and random number helpers and the allocation tracker. Most cases
 * pin exact results at the edges: exponent format, truncation against rounding, clamping to the
 * int range and wrapping at 32 bits. The random test seeds the generator itself, because its last
 * check depends on the exact sequence.
 */
#include <gtest/gtest.h>

#include "core/StringUtils.h"
#include "core/TrackedAlloc.h"
#include "platform/win32/CRuntime.h"

namespace {

TEST(StringUtils, ValueTexts) {
    EXPECT_EQ(BoolToString(true), "true");
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(FloatToString(0.5f), "0.5");
    // The exponent has three digits, as older Microsoft C runtimes print it; glibc would give
    // "1e-08".
    EXPECT_EQ(FloatToString(1e-8f), "1e-008");
    EXPECT_EQ(Vector2ToString({1.5f, -2}), "1.5,-2");
    EXPECT_EQ(Vector4ToString({1, 2, 3, 4}), "1,2,3,4");
    EXPECT_TRUE(ParseBool("TRUE"));
    EXPECT_TRUE(ParseBool("1"));
    EXPECT_FALSE(ParseBool("tRUE"));
    EXPECT_FALSE(ParseBool(" true"));
}

// Parsing stops at the first character that is not a hex digit, so "12G4" gives 0x12 and "#ff"
// gives 0. With nine digits the leading 1 is shifted out.
TEST(StringUtils, HexToInt) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"ff", 255}, {"0Xff", 255},    {"12G4", 0x12},           {"", 0},
                 {"#ff", 0},  {"FFFFFFFF", -1}, {"123456789", 0x23456789}}; // nine digits wrap in 32 bits
    for (const auto& c : cases)
        EXPECT_EQ(HexToInt(c.text), c.expected) << c.text;
}

TEST(StringUtils, CaseAndTrimming) {
    std::string s = "MiXeD Ä";
    // Only ASCII letters are lowered; the bytes of the umlaut stay as they are.
    EXPECT_EQ(ToLower(s), "mixed Ä");
    WString w = u"ABC";
    EXPECT_EQ(ToLowerW(w), u"abc");
    EXPECT_EQ(ToLowerCopy("Texture.BG"), "texture.bg");
    EXPECT_EQ(Trim("  a b \n"), "a b");
    EXPECT_EQ(Trim("\t\n"), "");
    EXPECT_EQ(TrimW(u"\r x\t"), u"x");
    EXPECT_EQ(TokenBefore(u"color=red]rest", 0, u"]"), u"color=red");
    // Position 10 is just past the bracket and no other follows. Without a delimiter the result is
    // empty, not the rest of the text.
    EXPECT_EQ(TokenBefore(u"color=red]rest", 10, u"]"), u"");
    EXPECT_EQ(TokenBefore(u"abc", -1, u"]"), u"");
    EXPECT_EQ(TokenBefore(u"abc", 3, u"]"), u"");
}

TEST(StringUtils, Geometry) {
    EXPECT_EQ(Vector4ToRect({1.9f, 2.9f, 3.9f, 4.9f}), qrRect(1, 2, 3, 4));
    const qrRect r = Vector4ToRect({1.9f, 2.9f, 3.9f, 4.9f});
    // Position and size are truncated before they are added: 1 + 3 = 4. Adding first would give
    // 5.8 and so 5.
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 6);
    qrRect backwards;
    backwards.left = 10;
    backwards.right = 4;
    backwards.top = 0;
    backwards.bottom = 3;
    // The width is the distance between the sides, so 4 - 10 gives 6, while x keeps the left value
    // of 10.
    EXPECT_EQ(RectToVector4(backwards), (qrVector4{10, 0, 6, 3}));
    EXPECT_EQ(Vector2ToPoint({-1.7f, 2.7f}), (qrPoint{-1, 2}));
    EXPECT_EQ(PointToVector2({3, -4}), (qrVector2{3, -4}));
    // With no decimals the value is rounded down, so -2.7 becomes -3. With two decimals it is cut
    // towards zero, so -1.256 becomes -1.25 and not -1.26.
    EXPECT_EQ(RoundVector2({2.7f, -2.7f}, 0), (qrVector2{2, -3}));
    const qrVector2 two = RoundVector2({1.256f, -1.256f}, 2);
    EXPECT_FLOAT_EQ(two.x, 1.25f);
    EXPECT_FLOAT_EQ(two.y, -1.25f);
    // Huge values and out-of-range decimals neither overflow nor trap.
    const qrVector2 big = RoundVector2({3e30f, -3e30f}, 99);
    EXPECT_FLOAT_EQ(big.x, 3e30f);
    EXPECT_EQ(Vector2ToPoint({1e20f, -1e20f}), (qrPoint{2147483647, -2147483647 - 1}));
    // The right side would be 4,000,000,000, so the sum has to be clamped and not only the single
    // values.
    const qrRect clamped = Vector4ToRect({2e9f, 0, 2e9f, 0});
    EXPECT_EQ(clamped.right, 2147483647);
}

TEST(StringUtils, RandomIdentifiersNeverSetBits31And15) {
    win32::srand(12345);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t id = RandomUInt32();
        EXPECT_EQ(id & 0x80008000u, 0u);
    }
    win32::srand(1);
    // Seed 1 yields 41 and then 18467. The first fills the upper half and the second the lower;
    // each has 15 bits, which is why bits 31 and 15 stay clear.
    EXPECT_EQ(RandomUInt32(), (41u << 16) | 18467u);
}

TEST(TrackedAlloc, RecordsAndForgetsBlocks) {
    // Other blocks may already be tracked, so the counts are compared with this starting value.
    const std::size_t before = TrackedBlockCount();
    void* block = TrackedMalloc(16, "file.cpp", 12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TrackedBlockCount(), before + 1);
    EXPECT_EQ(TrackedBlockOrigin(block), "file.cpp 12");
    TrackedFree(block, "x", 0);
    EXPECT_EQ(TrackedBlockCount(), before);
    TrackedFree(nullptr, "x", 0);
}

} // namespace
