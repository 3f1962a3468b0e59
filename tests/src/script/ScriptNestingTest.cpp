/*
 * Checks the nesting guard for scripts from both sides: text nested too deep must be refused, and
 * long but shallow text must pass. One test runs a table of generated scripts through Check and
 * compares its result and the templates flag. The other pins the row and column reported for a
 * refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/vylScriptNesting.h"

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Text that nests in every way the library's parser recurses, each just past the bound, and
// what real scripts write many times over without nesting.
TEST(ScriptNesting, RefusesAScriptNestedDeeperThanTheBoundAtItsPlace) {
    // One level over the bound, so these cases follow kMaxDepth if it changes; the literal 300s do
    // not and must stay above it, as the accepted chain of 200 must stay within it.
    const int past = vylScriptNesting::kMaxDepth + 1;
    struct Case {
        const char* what;
        std::string text;
        bool refused;
        // Expected Position::templates: true just for the 17 nested array types, which are refused
        // although 17 levels of parentheses would pass.
        bool templates;
    };
    const Case cases[] = {
        {"parentheses", "void f() {\n  x = " + Repeat("(", 300) + "1" + Repeat(")", 300) + ";\n}", true,
         false},
        {"indexes", "x = " + Repeat("a[", past) + "0" + Repeat("]", past) + ";", true, false},
        {"blocks", Repeat("{\n", past) + Repeat("}\n", past), true, false},
        {"ifs without braces", Repeat("if (x)\n", past) + "y = 1;", true, false},
        {"an else-if chain", "if (x == 0) {}\n" + Repeat("else if (x == 1) { y = 1; }\n", past), true, false},
        {"conditional operators", "y = " + Repeat("x ? 1 : ", past) + "2;", true, false},
        {"assignments", Repeat("x = ", past) + "1;", true, false},
        {"template types", Repeat("array<", 17) + "int" + Repeat(">", 17) + " a;", true, true},
        {"the bound itself",
         Repeat("(", vylScriptNesting::kMaxDepth) + Repeat(")", vylScriptNesting::kMaxDepth), false, false},
        {"statements one after another", Repeat("if (x) { y = 1; } else { y = 2; }\nx = y = 3;\n", 1000),
         false, false},
        {"a long else-if chain", "if (x == 0) {}\n" + Repeat("else if (x == 1) { y = 1; }\n", 200), false,
         false},
        {"comparisons", "b = " + Repeat("a<b && c>d && e <= f && g >= h && ", 100) + "true;", false, false},
        {"brackets in comments and strings",
         "// " + Repeat("(", 300) + "\n/* " + Repeat("{\n", 300) + "*/ s = \"" + Repeat("(", 300) +
             "\\\"\" + '" + Repeat("[", 300) + "' + \"\"\"" + Repeat("(\n", 300) + "\"\"\";",
         false, false},
        {"arrays of arrays", "array<array<int>> a; array<Object@>@ b = cast<array<Object@>>(c);", false,
         false},
    };
    for (const Case& c : cases) {
        // A fresh Position per case, so a flag set by one refusal cannot leak into the next check.
        vylScriptNesting::Position at;
        // Check returns true for accepted text, hence the negation.
        EXPECT_EQ(vylScriptNesting::Check(c.text, at), !c.refused) << c.what;
        EXPECT_EQ(at.templates, c.templates) << c.what;
    }
}

TEST(ScriptNesting, ThePlaceIsTheTokenThatGoesTooDeep) {
    vylScriptNesting::Position at;
    ASSERT_FALSE(vylScriptNesting::Check("a;\n\tx = f" + Repeat("(", 300), at));
    // Rows count from 1, so the text after the single newline is row 2.
    EXPECT_EQ(at.row, 2);
    // The tab, "x = f", then the parentheses; the assignment is the first level.
    EXPECT_EQ(at.column, 7 + vylScriptNesting::kMaxDepth - 1);
}

} // namespace
