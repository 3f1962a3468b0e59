/*
 * Checks how scene properties convert between float, int, bool and string. A table case pairs a
 * factory, which builds a fresh property inside the test body, with one setter call, and the
 * shared test body then compares the results of all four getters with the expected row. Two plain
 * tests follow: one pins the type number of the property classes and of their clones, the other
 * probes the bounds of angle normalization. The colour cases share a global colour, which their
 * factory resets before use.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "core/qrColor.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropBool.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropInt.h"
#include "scene/properties/qrPropLongString.h"
#include "scene/properties/qrPropSlider.h"
#include "scene/properties/qrPropString.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropTitle.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// The two bytes are the UTF-8 form of the degree sign. As a std::string it can be appended with +
// to a plain literal in the angle rows.
const std::string kDeg = "\xC2\xB0";

qrColor gColor; // the colour cases edit this one

using Make = std::function<std::unique_ptr<qrProperty>()>;
using Apply = std::function<void(qrProperty&)>;

// One row: the property is made, apply edits it once, and the last four members are what the
// getters must then return. They are independent expectations: a float of 0.5 reads as int 0 and
// yet as bool true.
struct ConversionCase {
    const char* name;
    Make make;
    Apply apply;
    float asFloat;
    int asInt;
    bool asBool;
    std::string asString;
};
// GoogleTest prints the parameter through this when a case fails. The suites pass no name
// generator, so tests are numbered and this text is what identifies the row.
std::ostream& operator<<(std::ostream& os, const ConversionCase& c) {
    return os << c.name;
}

Make Int(int lo, int hi) {
    // The bounds are captured by value because the lambda runs long after this function has
    // returned.
    return [=] { return std::make_unique<qrPropInt>("i", lo, hi); };
}
Make Float(float lo, float hi) {
    return [=] { return std::make_unique<qrPropFloat>("f", lo, hi); };
}
Make Angle(bool isSigned) {
    return [=] { return std::make_unique<qrPropAngle>("a", isSigned); };
}
Make Enum() {
    return [] {
        auto p = std::make_unique<qrPropEnum>("e");
        for (const char* c : {"Left", "Center", "Right"})
            p->AddChoice(c);
        return p;
    };
}
Make StringEnum() {
    return [] {
        auto p = std::make_unique<qrPropStringEnum>("se");
        p->AddChoice("alpha");
        p->AddChoice("beta");
        // "start" is deliberately not a choice, so a row that still reads "start" afterwards shows
        // that the setter was ignored.
        p->SetString("start");
        return p;
    };
}
Make String() {
    return [] { return std::make_unique<qrPropString>("s"); };
}
Make Bool() {
    return [] { return std::make_unique<qrPropBool>("b"); };
}
Make Color() {
    return [] {
        // The property keeps a pointer to gColor and edits it in place, so without this reset the
        // result of one colour case would leak into the next.
        gColor = qrColor(0.25f, 0.5f, 0.75f, 1.0f);
        return std::make_unique<qrPropColor>("c", &gColor);
    };
}
Apply Str(const char* text) {
    // Captures only the pointer, not the characters, so the text must outlive the case. String
    // literals do.
    return [=](qrProperty& p) { p.SetString(text); };
}
Apply F(float x) {
    return [=](qrProperty& p) { p.SetFloat(x); };
}
Apply I(int i) {
    return [=](qrProperty& p) { p.SetInt(i); };
}
Apply B(bool b) {
    return [=](qrProperty& p) { p.SetBool(b); };
}

class PropertyConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Uses EXPECT throughout, so one failing getter does not hide the other three. The float check
// allows a few units in the last place and treats -0 as equal to 0; the exact string comparison is
// what tells "-0" from "0".
TEST_P(PropertyConversionTest, Converts) {
    const ConversionCase& c = GetParam();
    std::unique_ptr<qrProperty> p = c.make();
    c.apply(*p);
    EXPECT_FLOAT_EQ(p->GetFloat(), c.asFloat);
    EXPECT_EQ(p->GetInt(), c.asInt);
    EXPECT_EQ(p->GetBool(), c.asBool);
    EXPECT_EQ(p->GetString(), c.asString);
}

// Floats drop their fraction toward zero before the clamp: 12.9 becomes 12, then 10. A float too
// large for an int ends at the maximum, and NaN reads as 0. With the crossed bounds 5 and 0, the
// input 3 is raised to 5 and then lowered to 0.
INSTANTIATE_TEST_SUITE_P(
    Int, PropertyConversionTest,
    ::testing::Values(
        ConversionCase{"below_min", Int(0, 10), I(-5), 0, 0, false, "0"},
        ConversionCase{"float_truncated_then_clamped", Int(0, 10), F(12.9f), 10, 10, true, "10"},
        ConversionCase{"float_truncated_toward_zero", Int(-10, 10), F(-3.9f), -3, -3, true, "-3"},
        ConversionCase{"huge_float_saturates", Int(0, 10), F(1e10f), 10, 10, true, "10"},
        ConversionCase{"nan_float_is_zero", Int(-10, 10), F(kNaN), 0, 0, false, "0"},
        ConversionCase{"text_number_prefix", Int(0, 10), Str("7x"), 7, 7, true, "7"},
        ConversionCase{"bool_clamped", Int(2, 10), B(true), 2, 2, true, "2"},
        // the minimum is applied first, then the maximum
        ConversionCase{"crossed_bounds", Int(5, 0), I(3), 0, 0, false, "0"}));

// The index is limited only from below. -1 becomes 0, while 3 in a list of three choices is kept
// as the int value and shows only in the marker text. Text that matches no choice selects index 0.
INSTANTIATE_TEST_SUITE_P(
    Enum, PropertyConversionTest,
    ::testing::Values(ConversionCase{"choice_by_text", Enum(), Str("Center"), 1, 1, true, "Center"},
                      ConversionCase{"unknown_text_is_first", Enum(), Str("Middle"), 0, 0, false, "Left"},
                      ConversionCase{"index_past_the_list", Enum(), I(3), 3, 3, true, "##OUT_OF_BOUNDS##"},
                      ConversionCase{"negative_index_clamped", Enum(), I(-1), 0, 0, false, "Left"}));

// GetInt truncates toward zero, so -2.7 gives -2. GetBool looks at the float rather than at that
// int, which is why 0.5 and 1e-8 are true although their int is 0. The text pads exponents to
// three digits, 1e-008, where the C standard's %g gives 1e-08.
INSTANTIATE_TEST_SUITE_P(
    Float, PropertyConversionTest,
    ::testing::Values(
        ConversionCase{"text", Float(-1, 1), Str("0.5"), 0.5f, 0, true, "0.5"},
        ConversionCase{"above_max", Float(-1, 1), F(3), 1, 1, true, "1"},
        ConversionCase{"int_below_min", Float(-1, 1), I(-7), -1, -1, true, "-1"},
        ConversionCase{"truncated_int", Float(-5, 5), F(-2.7f), -2.7f, -2, true, "-2.7"},
        ConversionCase{"exponent_three_digits", Float(-FLT_MAX, FLT_MAX), F(1e-8f), 1e-8f, 0, true, "1e-008"},
        ConversionCase{"bool", Float(0, 1), B(true), 1, 1, true, "1"},
        ConversionCase{"slider_same_rules", [] { return std::make_unique<qrPropSlider>("s", 0.0f, 1.0f); },
                       F(-0.5f), 0, 0, false, "0"}));

// Text is in degrees while the float, int and bool setters take radians: "450" is 7.854 rad, loses
// one turn and is stored as pi/2. Both ends of the range are kept, so two turns stop at 2 pi
// rather than 0. Past 100000 turns the value snaps to a full turn of its sign; an unsigned
// negative is still reduced exactly at -5e7, about 8 million turns, and becomes 0 at -1e9, about
// 159 million.
INSTANTIATE_TEST_SUITE_P(
    Angle, PropertyConversionTest,
    ::testing::Values(
        ConversionCase{"degrees_one_turn_down", Angle(false), Str("450"), kPi / 2, 1, true, "90" + kDeg},
        ConversionCase{"unsigned_negative_turns_up", Angle(false), F(-1), kTwoPi - 1, 5, true,
                       "302.704" + kDeg},
        ConversionCase{"signed_negative_kept", Angle(true), F(-1), -1, -1, true, "-57.2958" + kDeg},
        ConversionCase{"signed_one_turn_up", Angle(true), F(-7), kTwoPi - 7, 0, true, "-41.0704" + kDeg},
        ConversionCase{"full_turn_kept", Angle(false), F(kTwoPi), kTwoPi, 6, true, "360" + kDeg},
        ConversionCase{"two_turns_end_on_full_turn", Angle(false), F(2 * kTwoPi), kTwoPi, 6, true,
                       "360" + kDeg},
        ConversionCase{"int_is_radians", Angle(false), I(7), 7 - kTwoPi, 0, true, "41.0704" + kDeg},
        ConversionCase{"bool_is_one_radian", Angle(false), B(true), 1, 1, true, "57.2958" + kDeg},
        ConversionCase{"many_turns", Angle(false), F(1000), std::fmod(1000.0f, kTwoPi), 0, true,
                       "55.7779" + kDeg},
        ConversionCase{"beyond_100000_turns_is_a_turn", Angle(false), F(1e6f), kTwoPi, 6, true, "360" + kDeg},
        ConversionCase{"signed_below_100000_turns", Angle(true), F(-1e6f), -kTwoPi, -6, true, "-360" + kDeg},
        ConversionCase{"unsigned_below_10m_turns_is_zero", Angle(false), F(-1e9f), 0, 0, false, "0" + kDeg},
        ConversionCase{"unsigned_huge_negative_in_range", Angle(false), F(-5e7f),
                       std::fmod(-5e7f, kTwoPi) + kTwoPi, 0, true, "24.0659" + kDeg},
        ConversionCase{"infinity_is_a_turn", Angle(false), F(kInf), kTwoPi, 6, true, "360" + kDeg},
        ConversionCase{"signed_minus_infinity", Angle(true), F(-kInf), -kTwoPi, -6, true, "-360" + kDeg},
        ConversionCase{"unsigned_minus_infinity", Angle(false), F(-kInf), 0, 0, false, "0" + kDeg},
        ConversionCase{"nan_is_zero", Angle(true), F(kNaN), 0, 0, false, "0" + kDeg},
        ConversionCase{"unsigned_minus_turn_is_positive_zero", Angle(false), F(-kTwoPi), 0, 0, false,
                       "0" + kDeg}));

// Bool and string read "false" texts differently: the bool knows "NO", the string "No" and "0".
INSTANTIATE_TEST_SUITE_P(
    BoolAndString, PropertyConversionTest,
    ::testing::Values(
        ConversionCase{"bool_zero_text_is_true", Bool(), Str("0"), 1, 1, true, "true"},
        ConversionCase{"bool_NO", Bool(), Str("NO"), 0, 0, false, "false"},
        ConversionCase{"bool_No_is_true", Bool(), Str("No"), 1, 1, true, "true"},
        ConversionCase{"bool_empty", Bool(), Str(""), 0, 0, false, "false"},
        ConversionCase{"bool_float", Bool(), F(0.5f), 1, 1, true, "true"},
        ConversionCase{"bool_int_zero", Bool(), I(0), 0, 0, false, "false"},
        ConversionCase{"string_zero_is_false", String(), Str("0"), 0, 0, false, "0"},
        ConversionCase{"string_NO_is_true", String(), Str("NO"), 0, 0, true, "NO"},
        ConversionCase{"string_No_is_false", String(), Str("No"), 0, 0, false, "No"},
        ConversionCase{"string_number_prefix", String(), Str("2.5abc"), 2.5f, 2, true, "2.5abc"},
        ConversionCase{"string_from_float", String(), F(1.5f), 1.5f, 1, true, "1.500000"},
        ConversionCase{"string_from_int", String(), I(-3), -3, -3, true, "-3"},
        ConversionCase{"string_from_bool", String(), B(false), 0, 0, false, "false"},
        ConversionCase{"long_string_same_rules", [] { return std::make_unique<qrPropLongString>("l"); },
                       B(true), 0, 0, true, "true"}));

// GetInt returns the position of the current text among the choices, or -1 when it is not one of
// them. An index outside the list leaves the text alone, unlike the plain enum, which clamps a
// negative index to 0.
INSTANTIATE_TEST_SUITE_P(
    StringEnum, PropertyConversionTest,
    ::testing::Values(ConversionCase{"index_picks_choice", StringEnum(), I(1), 0, 1, true, "beta"},
                      ConversionCase{"index_outside_ignored", StringEnum(), I(2), 0, -1, true, "start"},
                      ConversionCase{"negative_index_ignored", StringEnum(), I(-1), 0, -1, true, "start"},
                      ConversionCase{"text_as_string", StringEnum(), Str("alpha"), 0, 0, true, "alpha"}));

// The int form is packed as ARGB, while the text lists red, green, blue, alpha as fractions: alpha
// 0x80 is 128/255, or 0.501961. Packing truncates, so 0.25 * 255 = 63.75 becomes 0x3F. Six hex
// digits leave the colour opaque. The casts are needed because these constants do not fit a signed
// int without one.
INSTANTIATE_TEST_SUITE_P(
    ColorAndTitle, PropertyConversionTest,
    ::testing::Values(ConversionCase{"color_text", Color(), Str("#FF0000"), 0, static_cast<int>(0xFFFF0000u),
                                     false, "1,0,0,1"},
                      ConversionCase{"color_packed", Color(), I(static_cast<int>(0x8000FF00u)), 0,
                                     static_cast<int>(0x8000FF00u), false, "0,1,0,0.501961"},
                      ConversionCase{"color_ignores_float", Color(), F(0.1f), 0,
                                     static_cast<int>(0xFF3F7FBFu), false, "0.25,0.5,0.75,1"},
                      ConversionCase{"color_ignores_bool", Color(), B(true), 0, static_cast<int>(0xFF3F7FBFu),
                                     false, "0.25,0.5,0.75,1"},
                      ConversionCase{"title_ignores_text", [] { return std::make_unique<qrPropTitle>("T"); },
                                     Str("5"), 0, 0, false, ""},
                      ConversionCase{"title_ignores_int", [] { return std::make_unique<qrPropTitle>("T"); },
                                     I(5), 0, 0, false, ""}));

// The numbers are written out instead of using the enumerators, so that reordering the enumeration
// fails here.
TEST(PropertyTypes, EachClassAnswersItsType) {
    qrColor color;
    // A plain array lets the move-only unique_ptr elements be built in place; a vector filled from
    // an initializer list would have to copy them.
    const std::pair<std::unique_ptr<qrProperty>, int> cases[] = {
        {std::make_unique<qrPropInt>("", 0, 1), 0},    {std::make_unique<qrPropBool>(""), 1},
        {std::make_unique<qrPropEnum>(""), 2},         {std::make_unique<qrPropFloat>("", 0, 1), 3},
        {std::make_unique<qrPropString>(""), 4},       {std::make_unique<qrPropColor>("", &color), 5},
        {std::make_unique<qrPropAngle>("", false), 6}, {std::make_unique<qrPropLongString>(""), 7},
        {std::make_unique<qrPropSlider>("", 0, 1), 8}, {std::make_unique<qrPropTitle>(""), 9},
        {std::make_unique<qrPropStringEnum>(""), 10},
    };
    for (const auto& [property, type] : cases) {
        EXPECT_EQ(property->GetType(), type);
        EXPECT_EQ(property->Clone()->GetType(), type); // clones keep their class
    }
}

// Huge inputs end in one step rather than a walk of millions of float steps.
TEST(PropertyAngle, NormalizeKeepsEveryFiniteInputInRange) {
    // The values sit around the limits where the method changes: 628318.5 is about 100000 turns
    // and -6e7 about 9.5 million. Near 1e9 neighbouring floats are 64 apart, so subtracting one
    // turn there would round back to the same number and a loop of subtractions would never end.
    for (float x : {-6e7f, -1e7f, -1234567.0f, -628318.5f, -12.5f, 0.0f, 3.0f, 628318.5f, 3e38f, -3e38f}) {
        const float u = qrPropAngle::Normalize(x, false);
        // The input is streamed into the message because all values share this loop. Both bounds
        // are inclusive, since a full turn is a valid result.
        EXPECT_GE(u, 0.0f) << x;
        EXPECT_LE(u, kTwoPi) << x;
        const float s = qrPropAngle::Normalize(x, true);
        EXPECT_GE(s, -kTwoPi) << x;
        EXPECT_LE(s, kTwoPi) << x;
    }
}

} // namespace
