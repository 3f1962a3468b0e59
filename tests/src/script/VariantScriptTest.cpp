/*
 * Exercises Variant as scripts see it: construction, implicit conversions, operators and the
 * division report. Each row is a list of statements ending in its own return, evaluated through
 * ScriptTestEngine and compared as text. The operand's type picks the overload, so 1, 1.0f and '1'
 * can lead to different results from the same value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestEngine.h"
#include "script/ASVariantBindings.h"
#include "script/ASVector2.h"
#include "script/ASVector3.h"
#include "script/ASVector4.h"

namespace {

class VariantScript : public ::testing::Test {
protected:
    // Variant comes last because its declarations name the vector types, and AngelScript resolves
    // type names when a method is registered.
    VariantScript() {
        RegisterScriptVector2(script.Engine());
        RegisterScriptVector3(script.Engine());
        RegisterScriptVector4(script.Engine());
        RegisterScriptVariant(script.Engine());
    }
    ScriptTestEngine script;
};

TEST_F(VariantScript, ConversionsAndArithmeticFromScripts) {
    struct Case {
        const char* statements;
        const char* expected;
    };
    // With 1.5 held, += 1 cuts to 1 first and gives 2, while += 1.0f gives 2.5. Adding a string
    // joins the texts and parses again: '800' + 'x600' reads as 800 and 600. A vector operand
    // drops components it lacks, so 4,4,4,4 minus Vector2(1, 2) is 3,2. The comparison with 3.9 is
    // false because that literal is a double and the held value has float precision.
    const Case cases[] = {
        // Factories and assignments.
        {"return Variant(true).AsString() + ' ' + Variant(2).AsString() + ' ' + Variant(0.1).AsString();",
         "True 2 0.1000000014901161"},
        {"Variant v(Vector3(1, 0, 5)); return v.AsString();", "1,0,5"},
        {"Variant a(1); Variant b('x'); a = b; return a.AsString();", "x"},
        {"Variant v; v = Vector2(3, 0); string s = v.AsString(); v = 'abc'; return s + ' ' + v.AsString();",
         "3 abc"},
        {"Variant v; v = false; return v.AsString();", "False"},
        // Numbers out of it, the int one saturated.
        {"Variant v(7.5); int i = v; float f = v; return i + ' ' + f + ' ' + v.AsDouble();", "7 7.5 7.5"},
        {"Variant v(1e20); Variant w(-1e20); int i = v; return i + ' ' + w.AsInt();",
         "2147483647 -2147483648"},
        {"Variant v('800x600'); Vector2 s = v.AsVector2(); return s.x + ',' + s.y;", "800,600"},
        // Arithmetic: ints act on the truncated value, floats keep the fraction.
        {"Variant v(1.5); v += 1; return v.AsString();", "2"},
        {"Variant v(1.5); v += 1.0f; return v.AsString();", "2.5"},
        {"Variant v('1,2'); v += 1.0f; return v.AsString() + ' ' + v.AsVector2().y;", "2 0"},
        {"Variant v(5.5); Variant@ w = v - 2; return w.AsString() + ' ' + v.AsString();", "3 5.5"},
        {"Variant v(Vector2(1, 2)); Variant@ w = v + Vector3(1, 1, 1); return v.AsString() + ' ' + "
         "w.AsString();",
         "1,2 2,3,1"},
        {"Variant v(Vector4(4, 4, 4, 4)); v -= Vector2(1, 2); return v.AsString();", "3,2"},
        {"Variant v('800'); Variant@ w = v + 'x600'; return w.AsString() + ' ' + w.AsVector2().y;",
         "800x600 600"},
        {"Variant v(Vector3(1, 2, 3)); v *= 2; v /= 4.0; return v.AsString();", "0.5,1,1.5"},
        {"Variant v(-2147483648.0); v -= 1; return v.AsString();", "-2147483648"},
        // Comparisons.
        {"Variant a('1'); Variant b('1.0'); return '' + (a == b) + ' ' + (a == 1) + ' ' + (a == '1');",
         "false true true"},
        {"Variant v(3.9); return '' + (v > 2) + ' ' + (v < 4.0) + ' ' + (v == 3.9);", "true true false"},
        {"Variant v(1); return '' + (v < 2.0f) + ' ' + (v >= 1.0f);", "true true"},
        {"Variant f('FALSE'); Variant z('0'); return '' + f.AsBool() + ' ' + z.AsBool() + ' ' + (f == "
         "false);",
         "false true true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(script.String(c.statements), c.expected) << c.statements;
    // Checked once after the loop, as reports accumulate: no row above may have caused one.
    EXPECT_TRUE(script.TakeReports().empty());
}

TEST_F(VariantScript, DivisionByZeroReportsAndLeavesZero) {
    // Reading y as well shows that the whole value is cleared, not x alone.
    EXPECT_EQ(script.String("Variant v('4,2'); v /= 0; return v.AsString() + ' ' + v.AsVector2().y;"), "0 0");
    EXPECT_EQ(script.TakeReports(), std::vector<std::string>{"Division by Zero"});
    // The second division meets a value that is already 0 and still reports, giving one report for
    // the double zero and one for the float zero.
    EXPECT_EQ(script.String("Variant v(1); v /= 0.0; v /= 0.0f; return v.AsString();"), "0");
    EXPECT_EQ(script.TakeReports().size(), 2u);
}

} // namespace
