#include <gtest/gtest.h>

#include <ostream>

#include "core/qrColor.h"
#include "core/qrDimension.h"

namespace {

struct ColorCase {
    const char* text;
    bool ok;
    qrColor expected;
};
std::ostream& operator<<(std::ostream& os, const ColorCase& c) {
    return os << c.text;
}

class ColorParseTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorParseTest, Parse) {
    qrColor c(0.3f, 0.3f, 0.3f, 0.3f);
    EXPECT_EQ(c.Parse(GetParam().text), GetParam().ok);
    const qrColor& e = GetParam().expected;
    EXPECT_FLOAT_EQ(c.r, e.r);
    EXPECT_FLOAT_EQ(c.g, e.g);
    EXPECT_FLOAT_EQ(c.b, e.b);
    EXPECT_FLOAT_EQ(c.a, e.a);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColorParseTest,
    ::testing::Values(
        ColorCase{"Red", true, {1, 0, 0, 1}}, ColorCase{"RED", true, {1, 0, 0, 1}},
        ColorCase{"#FF0000", true, {1, 0, 0, 1}}, ColorCase{"#ff0000", true, {1, 0, 0, 1}},
        ColorCase{"#80FF0000", true, {1, 0, 0, 128.0f / 255}}, ColorCase{"1,0.5", true, {1, 0.5f, 0, 1}},
        ColorCase{"1,0,0,0.5", true, {1, 0, 0, 0.5f}}, ColorCase{"128,0,0", true, {128, 0, 0, 1}},
        ColorCase{"#FFF", false, {0, 0, 0, 1}}, ColorCase{"#12G456", true, {0, 0, 0x12 / 255.0f, 1}},
        ColorCase{"blue violet", true, qrColor(0xFF9F5F9Fu)}, ColorCase{"blueviolet", false, {0, 0, 0, 1}},
        ColorCase{"gold", true, qrColor(0xFFCC7F32u)}, ColorCase{"transparent", true, {1, 1, 1, 0}},
        ColorCase{"null", true, {0, 0, 0, 0}}));

TEST(Color, PackingTruncatesAndWraps) {
    EXPECT_EQ(qrColor(1, 0, 0, 1).ToARGB(), 0xFFFF0000u);
    EXPECT_EQ(qrColor(1.2f, 0, 0, 1).ToARGB() >> 16 & 0xFF, 0x32u);
    EXPECT_EQ(qrColor(-0.1f, 0, 0, 1).ToARGB() >> 16 & 0xFF, 0xE7u);
    EXPECT_EQ(qrColor(1e30f, 0, 0, 1).ToARGB() >> 24, 0xFFu); // no trap on huge values
    EXPECT_EQ(qrColor(1, 0, 0, 1).AsString(), "#FF0000");
    EXPECT_EQ(qrColor(1, 0, 0, 0.5f).AsString(), "#7FFF0000");
    EXPECT_EQ(qrColor(0x80112233u).AsString(), "#80112233");
    EXPECT_EQ(qrColor().AsString(), "#000000");
}

TEST(Color, LerpWrapsTheFactor) {
    qrColor out;
    const qrColor black(0, 0, 0, 1), white(1, 1, 1, 1);
    qrColor::Lerp(out, black, white, 1.0f);
    EXPECT_EQ(out, black);
    qrColor::Lerp(out, black, white, 0.5f);
    EXPECT_FLOAT_EQ(out.r, 0.5f);
    for (float t : {0.25f, 1.25f, -0.25f}) {
        qrColor::Lerp(out, black, white, t);
        EXPECT_FLOAT_EQ(out.g, 0.25f) << t;
    }
}

TEST(Dimension, ParseResolveAndFormat) {
    qrDimension all("50%");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(all.IsPercent(i));
    EXPECT_FLOAT_EQ(all.w, 0.5f);
    EXPECT_EQ(all.FormatComponent(0), "50%");
    EXPECT_EQ(all.FormatComponent(4), "");

    qrDimension plain("10,20");
    EXPECT_FALSE(plain.IsPercent(0));
    EXPECT_FALSE(plain.IsPercent(7));
    EXPECT_FLOAT_EQ(plain.y, 20);

    qrDimension mixed("50%,10,25%");
    EXPECT_FLOAT_EQ(mixed.x, 0.5f);
    EXPECT_FALSE(mixed.IsPercent(1));
    EXPECT_TRUE(mixed.IsPercent(2));
    EXPECT_FLOAT_EQ(mixed.z, 0.25f);
    qrVector2 resolved;
    mixed.Resolve(resolved, {800, 600});
    EXPECT_EQ(resolved, (qrVector2{400, 10}));

    mixed.SetAbsoluteComponents(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(mixed.x, 0.5f);
    EXPECT_FLOAT_EQ(mixed.y, 2);
    EXPECT_FLOAT_EQ(mixed.w, 4);
    mixed.ClearPercentFlags();
    EXPECT_FALSE(mixed.IsPercent(0));

    qrDimension last("1,2,3,4%");
    EXPECT_TRUE(last.IsPercent(3));
    EXPECT_FLOAT_EQ(last.w, 0.04f);
}

} // namespace
