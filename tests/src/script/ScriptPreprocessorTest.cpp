/*
 * Checks vylScriptPreprocessor, which turns story script shorthand into code the script compiler
 * accepts, by comparing exact output text. Rows of input and expected output go through Rewrite,
 * which builds a new preprocessor for each call. State that outlives a call is the event tables a
 * test passes in and the process-wide loop letter, so the foreach tests ask for the next letter
 * before they rewrite instead of assuming one. Include scanning is a separate static step with its
 * own rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/vylScriptPreprocessor.h"

namespace {

// Preprocess edits its argument in place, so the text is taken by value and the edited copy
// returned. Without tables the declarations are still rewritten; the event rows below run that
// way.
std::string Rewrite(std::string text, vylScriptEventTables* tables = nullptr) {
    vylScriptPreprocessor(tables).Preprocess(text);
    return text;
}

// The pointers are not owned: whatever they point to must outlive the row. Text in what is printed
// when a comparison fails and takes no part in the check.
struct RewriteCase {
    const char* what;
    const char* in;
    const char* out;
};

// Rules whose output does not depend on the process-wide loop counter.
const RewriteCase kRewrites[] = {
    {"variable before a plus", "x = $score + 1;", "x = _VAR(\"score\") + 1;"},
    {"object form", "o.$hp = 3;", "_VAR(o,\"hp\") = 3;"},
    {"indexed object form", "objs[0].$hp = 3;", "_VAR(objs[0],\"hp\") = 3;"},
    {"two variables on a line", "a = $x; b = $y;", "a = _VAR(\"x\"); b = _VAR(\"y\");"},
    {"one-letter object and joined names", "o.$a+$b", "_VAR(o,\"a\")+_VAR(\"b\")"},
    {"dollar in a string", "Print(\"cost $5\");", "Print(\"cost $5\");"},
    {"dollar last on its line", "x = 1 $\ny = $v;", "x = 1 $\ny = _VAR(\"v\");"},
    {"Scene with a dot", "Scene.GetObject(\"a\");", "__SCENE().GetObject(\"a\");"},
    {"Scene@ and Scene", "Scene@ s = Scene;", "__Scene@ s = __SCENE();"},
    {"words containing Scene", "MyScene x; Scenes y;", "MyScene x; Scenes y;"},
    {"self", "self.Hide(0);", "sender.Hide(0);"},
    {"quoted token passed over", "Print(\"self\"); self.Hide(0);", "Print(\"self\"); sender.Hide(0);"},
    {"a token inside a string passed over", "Print(\"a self\"); self.x();", "Print(\"a self\"); sender.x();"},
    {"event declaration", "event Door.OnMouseClick {",
     "void event_Door_OnMouseClick(Object@ sender, const MouseButton mouseButton, const float mouseX, const "
     "float "
     "mouseY) {"},
    {"event at the line end", "event Novel.OnParagraph\n{",
     "void event_Novel_OnParagraph(string &out paragraph)\n{"},
    {"unknown event then a known one", "event Door.OnFoo event Door.OnShow",
     "event Door.OnFoo void event_Door_OnShow(Object@ sender, float progress)"},
    {"event in a string", "Print(\"event Door.OnUpdate\");", "Print(\"event Door.OnUpdate\");"},
    {"cast of a call", "Image@ img = Scene.GetObject(\"Door\") as Image;",
     "Image@ img = (cast<Image>(__SCENE().GetObject(\"Door\")));"},
    {"cast at the start of the text", "x as Image;", "(cast<Image>(x));"},
    {"cast inside parentheses", "if (o as Image !is null) f();", "if ((cast<Image>(o)) !is null) f();"},
    {"as inside words", "class Base { bool has; }", "class Base { bool has; }"},
    {"as in a string", "Print(\"x as y\");", "Print(\"x as y\");"},
    {"a string over two lines", "s = \"a\n$v self\";", "s = \"a\n$v self\";"},
    {"indented lines", "  a = $x;\n\tself.y = 1;\n\n", "  a = _VAR(\"x\");\n\tsender.y = 1;\n\n"},
};

TEST(ScriptPreprocessor, RewritesEachFormAsTheAuthoringToolWroteIt) {
    for (const RewriteCase& c : kRewrites)
        EXPECT_EQ(Rewrite(c.in), c.out) << c.what;
}

// A string literal is read as the compiler reads it, whatever it holds, and nothing in it is a
// token, a delimiter or a bracket to any rule: the code after it is rewritten as it would be
// without it, and the string itself is left as written. Comments open no string.
TEST(ScriptPreprocessor, WhatAStringHoldsChangesNothingAroundIt) {
    // Most rows put a token behind a string, because losing track of where the string ends shows
    // up there. In Print("\"", self.x) the escaped quote does not close the literal, the next
    // quote does, so self lies outside it and becomes sender. Had the escaped quote closed it,
    // self would be read as string content and stay.
    const RewriteCase cases[] = {
        {"markup closing with />",
         "Scene.CreateObjectFromVYM(\"<Group name='x' size='5,5'/>\", Scene.GetLayer('HUD'));",
         "__SCENE().CreateObjectFromVYM(\"<Group name='x' size='5,5'/>\", __SCENE().GetLayer('HUD'));"},
        {"markup in a statement's variable", "o.$vym = \"<b/>\"; self.x = $n;",
         "_VAR(o,\"vym\") = \"<b/>\"; sender.x = _VAR(\"n\");"},
        {"a semicolon before a token", "Print(\"a;b\", self.name);", "Print(\"a;b\", sender.name);"},
        {"a semicolon after a dollar", "Print(\"$a;b\");", "Print(\"$a;b\");"},
        {"an escaped quote before a token", "Print(\"\\\"\", self.x);", "Print(\"\\\"\", sender.x);"},
        {"an escaped quote after a variable", "x = $v + \"\\\"\";", "x = _VAR(\"v\") + \"\\\"\";"},
        {"an escaped backslash ends its string", "x = \"\\\\\"; self.y = \"\\\\\";",
         "x = \"\\\\\"; sender.y = \"\\\\\";"},
        {"single quotes holding a double quote", "Print('\"', self.x);", "Print('\"', sender.x);"},
        {"single quotes holding a token and a dollar", "Print('a self b $5');", "Print('a self b $5');"},
        {"a heredoc holding quotes", "s = \"\"\"a \"b\" c\"\"\"; self.x();",
         "s = \"\"\"a \"b\" c\"\"\"; sender.x();"},
        {"a heredoc over lines", "s = \"\"\"\n$v self\n\"\"\"; self.x();",
         "s = \"\"\"\n$v self\n\"\"\"; sender.x();"},
        {"an event word in a string before a declaration", "Log(\"event \"); event Door.OnShow {",
         "Log(\"event \"); void event_Door_OnShow(Object@ sender, float progress) {"},
        {"a space in an object's index", "names[\"a b\"].$v = 1;", "_VAR(names[\"a b\"],\"v\") = 1;"},
        {"a bracket in a cast's operand", "Image@ i = Scene.GetObject(\"a(b\") as Image;",
         "Image@ i = (cast<Image>(__SCENE().GetObject(\"a(b\")));"},
        {"an apostrophe in a line comment", "// don't\nself.x = $v;", "// don't\nsender.x = _VAR(\"v\");"},
        {"an apostrophe in a block comment", "/* it's\n */ self.x();", "/* it's\n */ sender.x();"},
        {"a quote in a comment before the statement's end", "if ($open) // the \"door\n  x = 1;",
         "if (_VAR(\"open\")) // the \"door\n  x = 1;"},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(Rewrite(c.in), c.out) << c.what;
}

TEST(ScriptPreprocessor, EventDeclarationsFillTheTablesWithKeyDeclarations) {
    // One table per event kind, indexed by the kScriptOn constants; each maps an object's name to
    // the declaration of its handler.
    vylScriptEventTables tables;
    Rewrite("event Door.OnMouseClick {}\nevent Door.OnMouseClick {}\nevent Novel.OnUpdate\n{}\nevent "
            "Door.OnNothing {}",
            &tables);
    // The stored form differs from the one written into the script: parameter names are left out,
    // and an output string is spelled string&out without the space. Both forms have to change
    // together when an event's parameters change.
    EXPECT_EQ(tables[kScriptOnMouseClick].at("Door"),
              "void event_Door_OnMouseClick(Object@, const MouseButton, const float, const float)");
    EXPECT_EQ(tables[kScriptOnUpdate].at("Novel"), "void event_Novel_OnUpdate(Object@, const float)");
    // Four declarations give two entries: the repeated Door.OnMouseClick falls on the same key,
    // and the unknown Door.OnNothing is entered nowhere. Summing over the tables also catches an
    // entry filed under the wrong event.
    std::size_t entries = 0;
    for (const vylScriptEventTable& table : tables)
        entries += table.size();
    EXPECT_EQ(entries, 2u);

    // A second preprocessor adds to the same tables, as happens when several scripts share one
    // set.
    Rewrite("event Novel.OnParagraph {}\nevent Novel.OnKeyDown {}", &tables);
    EXPECT_EQ(tables[kScriptOnParagraph].at("Novel"), "void event_Novel_OnParagraph(string&out)");
    EXPECT_EQ(tables[kScriptOnKeyDown].at("Novel"), "void event_Novel_OnKeyDown(const KeyCode)");
}

// Forms a story may hold by mistake or on purpose: every rewrite moves on through its line and
// never reads what it wrote, so the text ends, and not much longer than it began.
TEST(ScriptPreprocessor, EveryRewriteMovesOnAndNeverReadsItsOwnOutput) {
    // Forty headers open a parenthesis and a single one closes at the very end, so each search for
    // a header's end runs over the following lines. The expected result is the unchanged text. The
    // string must be complete before the rows are built, since they keep its c_str pointer.
    std::string headers;
    for (int i = 0; i < 40; ++i)
        headers += "foreach (a in x\n";
    headers += "x) y;";
    // In the chain each cast becomes the operand of the next: x as T gives (cast<T>(x)), as U
    // wraps that, and as V wraps both. With T< as the type, the written cast has an unbalanced
    // angle bracket, so the second as finds no operand and stays.
    const RewriteCase cases[] = {
        {"as at the start of its line", " as t\n as \"\"", " as t\n as \"\""},
        {"a chain of casts", "x as T as U as V;", "(cast<V>((cast<U>((cast<T>(x))))));"},
        {"a cast whose brackets do not close is no operand", "x as T< as U;", "(cast<T<>(x)) as U;"},
        {"the type is on the line of its as", "x as \nT;", "x as \nT;"},
        {"a loop header across lines", headers.c_str(), headers.c_str()},
    };
    for (const RewriteCase& c : cases)
        EXPECT_EQ(Rewrite(c.in), c.out) << c.what;
}

// Builds the loop header expected for the list objs. For letter A it is for (uint __iA = 0; __iA <
// (objs).Length(); ++__iA), with the list in parentheses so that a longer expression would still
// be one operand.
std::string Loop(char letter) {
    const std::string v = std::string("__i") + letter;
    return "for (uint " + v + " = 0; " + v + " < (objs).Length(); ++" + v + ")";
}

// The element fetch expected at the start of the body. Comparison is exact, so the two spaces
// before the equals sign matter.
std::string Fetch(char letter) {
    return "Object@ o  = (objs)[__i" + std::string(1, letter) + "];";
}

TEST(ScriptPreprocessor, ForeachBecomesAnIndexedLoop) {
    // Asking for the letter does not use it up, but a rewritten loop does. It has to be read again
    // before each rewrite, and this keeps the test independent of how many loops other tests have
    // rewritten.
    char l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (Object@ o in objs) o.Hide(0);"), Loop(l) + "{" + Fetch(l) + " o.Hide(0);}");

    // A body that already has braces gets the fetch behind its opening brace and no second pair.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (Object@ o in objs) { o.Hide(0); }"),
              Loop(l) + " {" + Fetch(l) + " o.Hide(0); }");

    // A block after a single-statement body belongs to the code that follows.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (Object@ o in objs) o.Hide(0); if (a) { b(); }"),
              Loop(l) + "{" + Fetch(l) + " o.Hide(0);} if (a) { b(); }");

    // One rewrite per line and pass.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (Object@ o in objs) f(); foreach (Object@ o in objs) g();"),
              Loop(l) + "{" + Fetch(l) + " f();} foreach (Object@ o in objs) g();");

    // The body's brace on the next line; one further away than the look-ahead is not its body.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (Object@ o in objs)\n{\n  o.Hide(0);\n}"),
              Loop(l) + "\n{" + Fetch(l) + "\n  o.Hide(0);\n}");
    // The header's own newline plus kForeachLookahead more put the brace one line beyond the reach
    // of the search, so the loop stays as written.
    const std::string far = "foreach (Object@ o in objs)\n" +
                            std::string(vylScriptPreprocessor::kForeachLookahead, '\n') + "{ o.Hide(0); }";
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite(far), far);

    // A foreach in a string is passed over, and what a string holds is no part of the loop's form.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("Log(\"foreach\"); foreach (Object@ o in objs) o.Hide(0);"),
              "Log(\"foreach\"); " + Loop(l) + "{" + Fetch(l) + " o.Hide(0);}");
    // The statement ends at the semicolon after the closing parenthesis. Taking the one inside
    // "{a;b}" would place the added brace in the middle of the string.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (Object@ o in objs) Log(\"{a;b}\");"),
              Loop(l) + "{" + Fetch(l) + " Log(\"{a;b}\");}");

    // Forms it cannot read are left as written.
    l = vylScriptPreprocessor::NextLoopLetter();
    EXPECT_EQ(Rewrite("foreach (o of objs) f();"), "foreach (o of objs) f();");
    EXPECT_EQ(Rewrite("Print(\"foreach (o in objs) f()\");"), "Print(\"foreach (o in objs) f()\");");
    // Loops left as written use up no letter, so the value read before both calls still holds.
    EXPECT_EQ(vylScriptPreprocessor::NextLoopLetter(), l);
}

TEST(ScriptPreprocessor, LoopLettersStartAgainAfterZ) {
    // Ends because each rewritten loop moves the letter on by one: starting from A it takes 25
    // rewrites, starting from Z none.
    while (vylScriptPreprocessor::NextLoopLetter() != 'Z')
        Rewrite("foreach (Object@ o in objs) f();");
    // This loop takes Z and the next one must wrap to A, so the order of the two checks matters.
    EXPECT_NE(Rewrite("foreach (Object@ o in objs) f();").find("__iZ"), std::string::npos);
    EXPECT_NE(Rewrite("foreach (Object@ o in objs) f();").find("__iA"), std::string::npos);
}

TEST(ScriptPreprocessor, IncludeLinesAreListedAndCommentedOut) {
    struct Case {
        const char* in;
        const char* out;
        std::vector<std::string> names;
    };
    // A listed line has its first two characters overwritten with slashes, which keeps the text's
    // length and line count. Hence #include becomes //nclude, while a line indented by two spaces
    // loses just the spaces and becomes //#include.
    const Case cases[] = {
        {"#include \"a\"\nvoid f() {}", "//nclude \"a\"\nvoid f() {}", {"a"}},
        {"  #include \"lib\"\n#include \"b c\"\n", "//#include \"lib\"\n//nclude \"b c\"\n", {"lib", "b c"}},
        {"#include\"a\"\nx", "#include\"a\"\nx", {}},
        {"x\n#include\"a\"", "x\n//nclude\"a\"", {"a"}},
        {"#include a\n#include \"open\n", "#include a\n#include \"open\n", {}},
        {"// #include \"a\"\n", "// #include \"a\"\n", {}},
    };
    for (const Case& c : cases) {
        // ScanIncludes changes the text and fills the list, so each row gets its own copy and an
        // empty list.
        std::string text = c.in;
        std::vector<std::string> names;
        vylScriptPreprocessor::ScanIncludes(text, names);
        EXPECT_EQ(text, c.out) << c.in;
        EXPECT_EQ(names, c.names) << c.in;
    }
}

} // namespace
