#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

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

// Each component packs as itself times 255, truncated toward zero and saturated to 0..255: a
// value stepped past either end (an opacity faded by 0.15 from 1 ends at -0.05, one raised by 0.3
// from 0 at 1.2) packs as the end it passed, never as its low eight bits (0xF4 and 0x32 before).
struct PackCase {
    const char* name;
    float value;
    std::uint32_t byte;
};
std::ostream& operator<<(std::ostream& os, const PackCase& c) {
    return os << c.name;
}

class ColorPackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(ColorPackTest, EveryComponentPacksAndIsWrittenAsOneSaturatedByte) {
    const float v = GetParam().value;
    const std::uint32_t byte = GetParam().byte;
    EXPECT_EQ(qrColor::ComponentByte(v), byte);
    // In each place of the packed word, the others keeping their own bytes.
    EXPECT_EQ(qrColor(v, 0, 1, 0.5f).ToARGB(), 0x7F0000FFu | byte << 16);
    EXPECT_EQ(qrColor(0, v, 1, 0.5f).ToARGB(), 0x7F0000FFu | byte << 8);
    EXPECT_EQ(qrColor(1, 0, v, 0.5f).ToARGB(), 0x7FFF0000u | byte);
    EXPECT_EQ(qrColor(1, 0, 1, v).ToARGB(), 0x00FF00FFu | byte << 24);
    // The text form writes the same bytes, two hex digits each.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    EXPECT_EQ(qrColor(v, 0, 1, 0.5f).AsString(), std::string("#7F") + hex + "00FF");
    if (!(v == 1.0f)) {
        EXPECT_EQ(qrColor(1, 0, 1, v).AsString(), std::string("#") + hex + "FF00FF");
    }
    // The float itself stays as it was set.
    const qrColor kept(v, v, v, v);
    (void)kept.ToARGB();
    (void)kept.AsString();
    if (std::isnan(v)) {
        EXPECT_TRUE(std::isnan(kept.a));
    } else {
        EXPECT_EQ(kept.a, v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ColorPackTest,
    ::testing::Values(PackCase{"zero", 0.0f, 0x00}, PackCase{"half truncates", 0.5f, 0x7F},
                      PackCase{"one", 1.0f, 0xFF}, PackCase{"byte 128", 128.0f / 255, 0x80},
                      PackCase{"just under one", 0.999f, 0xFE}, PackCase{"faded in by 0.3", 1.2f, 0xFF},
                      PackCase{"faded out by 0.15", -0.05f, 0x00}, PackCase{"minus a tenth", -0.1f, 0x00},
                      PackCase{"two", 2.0f, 0xFF}, PackCase{"a comma-list 128", 128.0f, 0xFF},
                      PackCase{"huge", 1e30f, 0xFF}, PackCase{"tiny negative", -1e-30f, 0x00},
                      PackCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0x00},
                      PackCase{"plus infinity", std::numeric_limits<float>::infinity(), 0xFF},
                      PackCase{"minus infinity", -std::numeric_limits<float>::infinity(), 0x00}));

TEST(Color, PackingTruncatesAndSaturates) {
    EXPECT_EQ(qrColor(1, 0, 0, 1).ToARGB(), 0xFFFF0000u);
    // The stepped ends of a fade: 1.2 and -0.05 (built by the same float steps a script takes).
    float in = 0.0f;
    while (in < 1.0f)
        in += 0.3f;
    float out = 1.0f;
    while (out > 0.0f)
        out -= 0.15f;
    EXPECT_NEAR(in, 1.2f, 1e-5f);
    EXPECT_NEAR(out, -0.05f, 1e-5f);
    EXPECT_EQ(qrColor(1, 1, 1, in).ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(qrColor(1, 1, 1, out).ToARGB(), 0x00FFFFFFu);
    EXPECT_EQ(qrColor(1.2f, 0, 0, 1).ToARGB(), 0xFFFF0000u);  // was 0x32 in red
    EXPECT_EQ(qrColor(-0.1f, 0, 0, 1).ToARGB(), 0xFF000000u); // was 0xE7 in red
    // A scaled value (a byte times a factor, as a glyph's alpha is faded) by the same rule.
    EXPECT_EQ(qrColor::SaturatedByte(255.0f * 1.2f), 0xFFu);
    EXPECT_EQ(qrColor::SaturatedByte(255.0f * -0.05f), 0x00u);
    EXPECT_EQ(qrColor::SaturatedByte(127.5), 0x7Fu);
    EXPECT_EQ(qrColor::SaturatedByte(std::numeric_limits<double>::quiet_NaN()), 0x00u);

    EXPECT_EQ(qrColor(1, 0, 0, 1).AsString(), "#FF0000");
    EXPECT_EQ(qrColor(1, 0, 0, 0.5f).AsString(), "#7FFF0000");
    EXPECT_EQ(qrColor(0x80112233u).AsString(), "#80112233");
    EXPECT_EQ(qrColor().AsString(), "#000000");
    EXPECT_EQ(qrColor(1.2f, -0.1f, 0.5f, 1.0f).AsString(), "#FF007F");
    // Only an alpha of exactly 1 gives six digits: 1.2 is written with its byte, saturated.
    EXPECT_EQ(qrColor(1, 0, 0, 1.2f).AsString(), "#FFFF0000");
    EXPECT_EQ(qrColor(1, 0, 0, -0.05f).AsString(), "#00FF0000");
    EXPECT_EQ(qrColor(300, -300, 0.5f, 7).AsString(), "#FFFF007F");

    // Reading is unchanged: a comma list keeps its numbers, and a read colour packs saturated.
    qrColor read("128,0,0");
    EXPECT_FLOAT_EQ(read.r, 128);
    EXPECT_EQ(read.ToARGB(), 0xFFFF0000u);
    EXPECT_EQ(qrColor(read.AsString()), qrColor(1, 0, 0, 1));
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
