/*
 * Runs the vector and colour bindings from script code and compares the text they produce. The
 * fixture registers the types on a bare ScriptTestEngine; each row is then compiled, executed and
 * read back as a string. Vector rows also state how many division reports they cause, which are
 * taken from the engine after each row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestEngine.h"
#include "script/ASColor.h"
#include "script/ASVector2.h"
#include "script/ASVector3.h"
#include "script/ASVector4.h"

namespace {

class ValueTypes : public ::testing::Test {
protected:
    // The engine member exists before this body runs, and gtest builds a new fixture for each
    // test, so each type is registered once per engine. A second registration on the same engine
    // would be refused.
    ValueTypes() {
        RegisterScriptVector2(script.Engine());
        RegisterScriptVector3(script.Engine());
        RegisterScriptVector4(script.Engine());
        RegisterScriptColor(script.Engine());
    }
    ScriptTestEngine script;
};

struct Case {
    const char* expression; // a string expression
    const char* expected;
    int reports; // "Division by Zero" reports expected
};

TEST_F(ValueTypes, VectorOperatorsAndMethods) {
    // Rows ending in + '' turn a number into the string the helper expects. Interpolate does not
    // limit its factor to 1: from 0,0 towards 1,2 by 2 gives 2,4. In the Set row the steps are
    // 1,2, then 2,3, then 2,2, and scaling by 2 gives 4,4. Small numbers print with a three-digit
    // exponent, as in 1e-008.
    const Case cases[] = {
        // Default construction is zero for all three; construction and copies.
        {"Vector2().AsString()", "0,0", 0},
        {"Vector3().AsString() + ' ' + Vector4().AsString()", "0,0,0 0,0,0,0", 0},
        {"Vector4(Vector4(1, 2, 3, 4)).AsString()", "1,2,3,4", 0},
        {"Vector2 v; v.x = 1.5; v.y = -2; return v.AsString();", "1.5,-2", 0},
        // Component-wise arithmetic.
        {"(Vector2(1, 2) + Vector2(3, 4)).AsString()", "4,6", 0},
        {"(Vector3(1, 2, 3) - Vector3(1, 1, 1)).AsString()", "0,1,2", 0},
        {"(Vector4(1, 2, 3, 4) * Vector4(2, 2, 2, 2)).AsString()", "2,4,6,8", 0},
        {"(Vector2(1, 2) * 3).AsString() + ' ' + (3 * Vector2(1, 2)).AsString()", "3,6 3,6", 0},
        {"(Vector3(2, 4, 6) / 2).AsString()", "1,2,3", 0},
        {"Vector3 v(1, 2, 3); v += Vector3(1, 1, 1); v *= 2; v -= Vector3(0, 0, 1); return v.AsString();",
         "4,6,7", 0},
        {"Vector2 v(3, 9); v *= Vector2(2, 3); v /= 3; return v.AsString();", "2,9", 0},
        // Division by zero: a whole zero result from opDiv, per component in place.
        {"(Vector2(6, 4) / Vector2(2, 0)).AsString()", "0,0", 1},
        {"Vector2 v(6, 4); v /= Vector2(2, 0); return v.AsString();", "3,0", 1},
        {"(Vector3(1, 2, 3) / 0).AsString()", "0,0,0", 1},
        {"Vector4 v(1, 2, 3, 4); v /= 0; return v.AsString();", "0,0,0,0", 1},
        {"(Vector4(8, 6, 4, 2) / Vector4(2, 2, 2, 2)).AsString()", "4,3,2,1", 0},
        // Methods.
        {"Vector2 v; v.Set(1, 2); v.Add(1, 1); v.Sub(Vector2(0, 1)); v.Scale(2); return v.AsString();", "4,4",
         0},
        {"Vector4 v(1, 1, 1, 1); v.Add(1, 2, 3, 4); v.Sub(1, 1, 1, 1); return v.AsString();", "1,2,3,4", 0},
        {"Vector2 v(0, 0); v.Normalize(); return v.AsString();", "0,0", 0},
        {"Vector2 v(3, 4); v.Normalize(); return v.AsString();", "0.6,0.8", 0},
        {"Vector2 v(3, 4); Vector2 n = v.Normalized(); return v.AsString() + ' ' + n.AsString();",
         "3,4 0.6,0.8", 0},
        {"Vector2 v(0, 0); v.Interpolate(Vector2(1, 2), 2); return v.AsString();", "2,4", 0},
        {"Vector3 a(1, 0, 0); Vector3 c = a.Cross(Vector3(0, 1, 0)); return a.AsString() + ' ' + "
         "c.AsString();",
         "1,0,0 0,0,1", 0},
        {"Vector2(1, 0).Cross(Vector2(0, 1)) + ''", "1", 0},
        {"Vector3(1, 2, 2).Length() + ' ' + Vector3(1, 2, 2).SquareLength()", "3 9", 0},
        {"Vector4(1, 2, 3, 4).Dot(Vector4(1, 1, 1, 1)) + ''", "10", 0},
        {"(Vector2(1, 2) == Vector2(1, 2)) + ' ' + (Vector3(1, 2, 3) == Vector3(1, 2, 4))", "true false", 0},
        {"Vector2(0.1, 1e-8).AsString()", "0.1,1e-008", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script.String(c.expression), c.expected) << c.expression;
        // Taken inside the loop, also for rows expecting none, so that one row's reports are not
        // counted against the next.
        const std::vector<std::string> reports = script.TakeReports();
        EXPECT_EQ(reports.size(), static_cast<std::size_t>(c.reports)) << c.expression;
        for (const std::string& report : reports)
            EXPECT_EQ(report, "Division by Zero");
    }
}

TEST_F(ValueTypes, ColorAccessorsClampAndTextForms) {
    // Channels are cut, not rounded, to bytes: 0.5 * 255 is 127.5 and prints as 7F, and 0.25 * 255
    // is 63.75 and prints as 3F. Alpha comes first in the text and is left out when it is full, so
    // the default colour, printed as #000000, is opaque. Assigned channels are limited to 0 to 1,
    // which is why a blue of 2 reads back as 1.
    const Case cases[] = {
        {"Color().AsString()", "#000000", 0},
        {"Color(1, 0, 0).AsString()", "#FF0000", 0},
        {"Color(1, 0, 0, 0.5).AsString()", "#7FFF0000", 0},
        {"Color c; c.a = 1.5; string s = c.a + ' '; c.a = -0.2; return s + c.a;", "1 0", 0},
        {"Color c; c.r = 0.5; c.g = 0.25; c.b = 2; return c.r + ',' + c.g + ',' + c.b;", "0.5,0.25,1", 0},
        {"Color(0, 0, 0, 1).Mix(Color(1, 1, 1, 1), 0.25).AsString()", "#3F3F3F", 0},
        {"Color c('#00FF0000'); return c.AsString();", "#00FF0000", 0},
        {"Color c = Color(0, 1, 0); c = '#0000FF'; return c.AsString();", "#0000FF", 0},
        {"(Color(1, 0, 0) == Color('#FF0000')) + ' ' + (Color(1, 0, 0) == Color(1, 0, 0, 0.5))", "true false",
         0},
    };
    // The reports column is not compared for colours.
    for (const Case& c : cases)
        EXPECT_EQ(script.String(c.expression), c.expected) << c.expression;
    // The mixed colour itself, not only its truncated bytes; the left one is unchanged.
    EXPECT_FLOAT_EQ(
        script.Float("Color a(0, 0, 0, 1); Color m = a.Mix(Color(1, 1, 1, 1), 0.25); return m.g + a.g;"),
        0.25f);
}

} // namespace
