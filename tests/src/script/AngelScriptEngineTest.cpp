#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>

#include "ScriptEngineFixture.h"
#include "assets/qrAssetManager.h"
#include "assets/qrScript.h"
#include "core/qrXML.h"
#include "script/ASDebug.h"

namespace {

// A script the compiler refuses: it fails to build with its first error at its place, in the log
// and to the observers, and the engine goes on: a good build afterwards succeeds, and a statement
// with the same operation, run on its own, is refused and calls nothing.
struct RefusedScript {
    const char* name;
    const char* script;
    // The first error the build reports.
    const char* error;
    // A statement with the same operation, run on its own.
    const char* statement;
};

class AngelScriptEngine : public ScriptEngineFixture {
protected:
    void ExpectRefusedAndTheEngineGoesOn(const RefusedScript& c);
};

TEST_F(AngelScriptEngine, AProjectWithoutScriptsBuildsQuietlyAndStaysUnbuilt) {
    EXPECT_TRUE(BuildScripts({}));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(engine->IsBuilt());
    EXPECT_EQ(engine->GetTypeName(), std::string("angelscript"));
}

TEST_F(AngelScriptEngine, ABuildFilesEveryFunctionAndHandler) {
    ASSERT_TRUE(BuildScripts({{"b", "void later() {}\nevent Door.OnMouseClick { log('click'); }"},
                              {"a", "int twice(int x) { return 2 * x; }"}}));
    EXPECT_TRUE(engine->IsBuilt());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              std::make_pair(3, std::string("All scripts successfully built. No errors found.")));
    EXPECT_GE(engine->FindFunction("int twice(int)"), 0);
    EXPECT_GE(engine->FindFunction("void later()"), 0);
    EXPECT_EQ(engine->FindFunction("void Later()"), -1);
    EXPECT_EQ(engine->FindFunction(""), -1);
    EXPECT_EQ(engine->FindEventHandler("Door", kScriptOnMouseClick),
              engine->FindFunction(
                  "void event_Door_OnMouseClick(Object@, const MouseButton, const float, const float)"));
    EXPECT_GE(engine->FindEventHandler("Door", kScriptOnMouseClick), 0);
    EXPECT_EQ(engine->FindEventHandler("", kScriptOnMouseClick), -1);
    EXPECT_EQ(engine->FindEventHandler("Door", 16), -1);
    EXPECT_EQ(engine->FindEventHandler("Door", kScriptOnUpdate), -1);
    std::list<std::string> names;
    engine->ListEventHandlers(kScriptOnMouseClick, names);
    engine->ListEventHandlers(16, names);
    EXPECT_EQ(names, std::list<std::string>{"Door"});
}

TEST_F(AngelScriptEngine, CompilerMessagesReachTheLogAndTheObserversInBuildOrder) {
    // b comes after a whatever the order the scripts were added in; c never compiles alone.
    EXPECT_FALSE(BuildScripts({{"c", "void c() {}"},
                               {"b", "void b() { undefinedCall(); }\nevent Door.OnShow {}"},
                               {"a", "void a() { int x = 1; { int x = 2; } }"}}));
    // The shadowed variable is a warning: severity 1 and "WARN", still an error line of the log.
    std::size_t warningFromA = messages.size();
    std::size_t errorFromB = messages.size();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& [severity, text] = messages[i];
        if (severity == 1 && text.rfind("Script: a (1, ", 0) == 0 &&
            text.find(" : WARN : ") != std::string::npos)
            warningFromA = std::min(warningFromA, i);
        if (severity == 2 && text.rfind("Script: b (1, ", 0) == 0 &&
            text.find(" : ERR : ") != std::string::npos)
            errorFromB = std::min(errorFromB, i);
    }
    EXPECT_LT(warningFromA, errorFromB);
    EXPECT_LT(errorFromB, messages.size());
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
    EXPECT_EQ(engine->GetLastMessageSection(), "b");
    EXPECT_FALSE(engine->IsBuilt());

    const std::string log = LogText();
    EXPECT_NE(log.find("[Error] Script: a (1, "), std::string::npos);
    EXPECT_NE(log.find("[Error] Script: b (1, "), std::string::npos);
    EXPECT_LT(log.find("Script: a ("), log.find("Script: b ("));

    // Preprocessing filed the handler; no declaration survives a failed build.
    EXPECT_EQ(engine->GetEventTables()[kScriptOnShow].count("Door"), 1u);
    EXPECT_EQ(engine->FindFunction("void c()"), -1);
}

TEST_F(AngelScriptEngine, AFailedRebuildForgetsTheFunctionsOfTheLastBuild) {
    ASSERT_TRUE(BuildScripts({{"a", "void kept() {}"}}));
    ASSERT_GE(engine->FindFunction("void kept()"), 0);
    EXPECT_FALSE(BuildScripts({{"a", "void kept() {}\nvoid broken( {"}}));
    EXPECT_EQ(engine->FindFunction("void kept()"), -1);
}

TEST_F(AngelScriptEngine, AGlobalInitialiserThatNeverEndsFailsTheBuild) {
    EXPECT_FALSE(
        BuildScripts({{"a", "int forever() { while (true) advance(10); return 0; }\nint x = forever();"}}));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
    EXPECT_FALSE(engine->IsBuilt());
}

TEST_F(AngelScriptEngine, AScriptNestedTooDeepFailsTheBuildAtItsPlaceAndTheStoryGoesOn) {
    const std::string deep = "int x = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
    EXPECT_FALSE(BuildScripts({{"a", "void kept() {}"}, {"deep", "void f() {\n  " + deep + "\n}"}}));
    EXPECT_TRUE(Messaged(2, "Script: deep (2, 265) : ERR : The script nests deeper than 256 levels"));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
    EXPECT_FALSE(engine->IsBuilt());

    messages.clear();
    EXPECT_FALSE(engine->ExecuteString(deep));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Invalid script statement")));
    EXPECT_TRUE(engine->ExecuteString("log('after')"));
    EXPECT_EQ(lines, std::vector<std::string>{"after"});
}

void AngelScriptEngine::ExpectRefusedAndTheEngineGoesOn(const RefusedScript& c) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BuildScripts({{"good", "void kept() {}"}, {c.name, c.script}}));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
    const auto firstError = std::find_if(messages.begin(), messages.end(),
                                         [](const auto& message) { return message.first == 2; });
    ASSERT_NE(firstError, messages.end());
    EXPECT_EQ(firstError->second, c.error);
    EXPECT_FALSE(engine->IsBuilt());
    EXPECT_EQ(engine->FindFunction("void kept()"), -1);
    EXPECT_NE(LogText().find(std::string("[Error] ") + c.error), std::string::npos) << LogText();

    ASSERT_TRUE(BuildScripts({{"good", "void kept() { log('kept'); }"}}));
    messages.clear();
    lines.clear();
    EXPECT_FALSE(engine->ExecuteString(c.statement));
    EXPECT_TRUE(Messaged(2, "Invalid script statement"));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(engine->ExecuteString("kept()"));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

// Bitwise operators and shifts between constants that are not 32-bit numbers: the compiler
// reports that it cannot convert them and then still folds them, which the library's assertions
// stopped the whole player on (SIGABRT), even in a function never called. They fail like any
// other script that does not compile, and the engine goes on.
const RefusedScript kUnfoldableScripts[] = {
    {"never_called", "void never() {\n  bool b = true | false;\n}",
     "Script: never_called (2, 17) : ERR : No conversion from 'bool' to 'int' available.",
     "bool b = true | false;"},
    {"comma_as_and", "void root(const string &in name, int index) {}\nvoid start() { root(\"V0\" & 0); }",
     "Script: comma_as_and (2, 26) : ERR : No conversion from 'const string' to 'int' available.",
     "log(\"V0\" & 0);"},
    {"shifted_bool", "void shifted() {\n  int x = true << 1;\n}",
     "Script: shifted_bool (2, 16) : ERR : No conversion from 'bool' to 'int' available.",
     "int x = true << 1;"},
    {"wide_or_bool", "void wide() {\n  int64 x = 5000000000 | true;\n}",
     "Script: wide_or_bool (2, 24) : ERR : No conversion from 'bool' to 'int64' available.",
     "int64 x = 5000000000 | true;"},
    {"const_global", "const bool on = true;\nvoid masked() { int x = on & 1; }",
     "Script: const_global (2, 28) : ERR : No conversion from 'bool' to 'int' available.",
     "const bool on = true; int x = on & 1;"},
};

TEST_F(AngelScriptEngine, ABitwiseOperationOnConstantsThatAreNotNumbersFailsTheBuildAndTheEngineGoesOn) {
    for (const RefusedScript& c : kUnfoldableScripts)
        ExpectRefusedAndTheEngineGoesOn(c);
}

// Operations the library's compiler reports and then goes on with on an operand it holds
// without a type: a comparison of two constant bools by order, whose result had no type, read
// by `auto`; and `null`, an object without a type to the compiler, under a unary operator,
// assigned to, or asked for a member, an index or a method. The compiler read the missing type
// and the whole player ended (SIGSEGV), even for a function never called; a method on `null`
// called the global function of that name instead. Our patches to the library
// (cmake/angelscript-patches) make each an error at its place like any other.
const RefusedScript kUntypedOperandScripts[] = {
    {"auto_less", "void never() {\n  auto b = true < false;\n}",
     "Script: auto_less (2, 17) : ERR : Illegal operation on this datatype", "auto b = true < false;"},
    {"auto_const_global", "const bool night = true;\nvoid late() { auto late = night >= false; }",
     "Script: auto_const_global (2, 33) : ERR : Illegal operation on this datatype",
     "const bool night = true; auto late = night >= false;"},
    {"auto_global", "auto dawn = false <= true;",
     "Script: auto_global (1, 19) : ERR : Illegal operation on this datatype",
     "const auto dawn = false <= true;"},
    {"auto_choice", "void pick() { auto v = true ? false > true : true >= false; }",
     "Script: auto_choice (1, 37) : ERR : Illegal operation on this datatype",
     "auto v = true ? false > true : true >= false;"},
    {"minus_null", "void never() {\n  int v = -null;\n}",
     "Script: minus_null (2, 11) : ERR : Illegal operation on this datatype", "int v = -null;"},
    {"complement_null", "void never() { if (~null) {} }",
     "Script: complement_null (1, 20) : ERR : Illegal operation on this datatype", "if (~null) {}"},
    {"increment_null", "void never() { null++; }",
     "Script: increment_null (1, 20) : ERR : Illegal operation on this datatype", "null++;"},
    {"decrement_null", "void never() { --null; }",
     "Script: decrement_null (1, 16) : ERR : Illegal operation on this datatype", "--null;"},
    {"minus_handle", "void never() { -@null; }",
     "Script: minus_handle (1, 16) : ERR : Illegal operation on this datatype", "-@null;"},
    {"assign_null", "void never(int x) { null = x; }",
     "Script: assign_null (1, 21) : ERR : Expression is not an l-value", "int x = 1; null = x;"},
    {"assign_handle", "void never() { array<int>@ a; null = a; }",
     "Script: assign_handle (1, 31) : ERR : Expression is not an l-value", "array<int>@ a; null = a;"},
    {"null_member", "void never() { int n = null.x; }",
     "Script: null_member (1, 28) : ERR : 'x' is not a member of '<null handle>'", "int n = null.x;"},
    {"null_index", "void never() { null[0] = 1; }",
     "Script: null_index (1, 20) : ERR : Type '<null handle>' doesn't support the indexing operator",
     "null[0] = 1;"},
    {"null_method", "void never() { null.kept(); }",
     "Script: null_method (1, 20) : ERR : Illegal operation on '<null handle>'", "null.kept();"},
};

TEST_F(AngelScriptEngine, AnOperationOnAnOperandTheCompilerHoldsWithoutATypeFailsTheBuildAndTheEngineGoesOn) {
    for (const RefusedScript& c : kUntypedOperandScripts)
        ExpectRefusedAndTheEngineGoesOn(c);
}

// A script whose text ends inside a template's argument list: the parser looked at the character
// after the script's last one (to split a `>>` there), past the copy the library keeps. The
// build fails at the script's end like any script cut short.
TEST_F(AngelScriptEngine, AScriptEndingInsideATemplateArgumentListFailsTheBuild) {
    EXPECT_FALSE(BuildScripts({{"good", "void kept() {}"}, {"cut", "int count = 1;\narray<int"}}));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
    EXPECT_NE(LogText().find("[Error] Script: cut (2, "), std::string::npos) << LogText();
}

TEST_F(AngelScriptEngine, ExecuteStringRunsOneStatement) {
    ASSERT_TRUE(
        BuildScripts({{"a", "int counter = 0;\nvoid hello() { counter++; log('hello ' + counter); }"}}));
    messages.clear();
    // Without a closing semicolon, with the script's functions and the preprocessor's forms.
    EXPECT_TRUE(engine->ExecuteString("hello()"));
    EXPECT_TRUE(engine->ExecuteString("hello(); log('twice ' + counter);"));
    EXPECT_TRUE(engine->ExecuteString("array<int> list = {1, 2}; foreach (int i in list) log('item ' + i);"));
    EXPECT_EQ(lines, (std::vector<std::string>{"hello 1", "hello 2", "twice 2", "item 1", "item 2"}));
    EXPECT_TRUE(messages.empty());

    EXPECT_FALSE(engine->ExecuteString("hello("));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Invalid script statement")));

    messages.clear();
    EXPECT_FALSE(engine->ExecuteString("array<int> a; a[3] = 1;"));
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, "Index out of bounds"}}));

    // After Discard the statement compiles on its own: the script's functions are gone.
    engine->Discard();
    EXPECT_FALSE(engine->IsBuilt());
    EXPECT_FALSE(engine->ExecuteString("hello()"));
    EXPECT_TRUE(engine->ExecuteString("log('alone')"));
    EXPECT_EQ(lines.back(), "alone");
}

TEST_F(AngelScriptEngine, AStatementStillRunningAtTheDeadlineFailsWithAMessage) {
    messages.clear();
    EXPECT_FALSE(engine->ExecuteString("while (true) advance(100);"));
    EXPECT_TRUE(Messaged(2, "Script: The script was aborted due to timing out."));
    EXPECT_NE(LogText().find("[Error] Script: The script was aborted due to timing out."), std::string::npos);
    // The engine is fine afterwards.
    EXPECT_TRUE(engine->ExecuteString("log('after')"));
}

TEST_F(AngelScriptEngine, BuildStringBuildsOneScriptWithItsIncludes) {
    engine->AddScript(std::make_unique<qrScriptEntry>("lib", "int libValue() { return 7; }"));
    messages.clear();
    EXPECT_TRUE(
        engine->BuildString("#include \"lib\"\n#include \"missing\"\nint value() { return libValue(); }"));
    EXPECT_TRUE(Messaged(2, "Failed to add script section"));
    EXPECT_EQ(messages.back(), std::make_pair(3, std::string("Script successfully built. No errors found.")));
    EXPECT_NE(LogText().find("[Error] Script build: Failed to add script section"), std::string::npos);

    messages.clear();
    EXPECT_FALSE(engine->BuildScript(nullptr));
    EXPECT_FALSE(engine->BuildString("void broken( {"));
    EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
}

TEST_F(AngelScriptEngine, WithoutTheLibraryEngineEveryOperationSaysSo) {
    engine->Shutdown();
    engine->AddScript(std::make_unique<qrScriptEntry>("a", "void a() {}"));
    messages.clear();
    EXPECT_FALSE(engine->Build());
    EXPECT_FALSE(engine->BuildString("void a() {}"));
    EXPECT_FALSE(engine->ExecuteString("int x = 1;"));
    EXPECT_EQ(engine->CreateContext(), nullptr);
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, "Script engine is not initialized"},
                                                                  {2, "No scriptengine"},
                                                                  {2, "Script engine is not initialized"}}));
    const std::string log = LogText();
    EXPECT_NE(log.find("[Error] Script build: Script engine is not initialized"), std::string::npos);
    EXPECT_NE(log.find("[Error] Script: Script engine is not initialized"), std::string::npos);
}

TEST_F(AngelScriptEngine, ScriptMetaTravelsWithTheScripts) {
    ASSERT_TRUE(
        BuildScripts({{"a", "void helper() {}\nevent Door.OnMouseClick {}\nevent Novel.OnUpdate {}"}}));
    qrXML saved("Project");
    ASSERT_TRUE(engine->Save(&saved));
    const std::string text = saved.ToString();
    EXPECT_NE(text.find("<Method decl=\"void helper()\"/>"), std::string::npos) << text;
    EXPECT_NE(
        text.find("<Event object=\"Door\" decl=\"void event_Door_OnMouseClick(Object@, const MouseButton, "
                  "const float, const float)\"/>"),
        std::string::npos)
        << text;

    // Ids read back are placeholders until the next build; an index outside the tables is dropped.
    qrXML loaded;
    ASSERT_TRUE(
        loaded.Parse("<Project><Script name=\"a\"><Body>void helper() {}</Body></Script>"
                     "<ScriptMeta><Method decl=\"void helper()\"/>"
                     "<Events index=\"8\"><Event object=\"Door\" decl=\"void event_Door_X()\"/></Events>"
                     "<Events index=\"16\"><Event object=\"Bad\" decl=\"void bad()\"/></Events>"
                     "<Events index=\"-1\"><Event object=\"Bad\" decl=\"void bad()\"/></Events>"
                     "</ScriptMeta></Project>"));
    ASSERT_TRUE(engine->Load(&loaded));
    EXPECT_FALSE(engine->IsBuilt());
    EXPECT_EQ(engine->GetScripts().size(), 1u);
    EXPECT_EQ(engine->FindFunction("void helper()"), 0);
    EXPECT_EQ(engine->FindFunction("void other()"), -1);
    EXPECT_EQ(engine->GetEventTables()[kScriptOnMouseClick].at("Door"), "void event_Door_X()");
    std::size_t entries = 0;
    for (const vylScriptEventTable& table : engine->GetEventTables())
        entries += table.size();
    EXPECT_EQ(entries, 1u);
    EXPECT_FALSE(engine->Load(nullptr));
}

TEST_F(AngelScriptEngine, TheConsoleToolsReportVideoMemoryAndFlushUnusedAssets) {
    const std::string rule = "------------------------------\n";
    const std::string empty = "Memory report\n" + rule + "Vyloria assets in cache:\n" + rule +
                              "Allocated video memory:\n" + rule + "Total memory usage: 0/0 (0)\n";
    EXPECT_EQ(BuildVideoMemoryReport(), empty);

    qrAssetManager* assets = qrAssetManager::Instance();
    qrResource* script = assets->AddLoaded("Intro", qrScript::Create());
    assets->AddRef(script);
    assets->ReleaseRef(script);
    messages.clear();
    EXPECT_TRUE(engine->ExecuteString("PrintVideoMemory()"));
    const std::string listed = "Memory report\n" + rule + "Vyloria assets in cache:\n[script.intro]\n" +
                               rule + "Allocated video memory:\n" + rule + "Total memory usage: 0/0 (0)\n";
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{0, listed}, {0, ""}}));

    messages.clear();
    EXPECT_TRUE(engine->ExecuteString("FlushVideoMemory()"));
    EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{0, "Deleting unused assets"}}));
    EXPECT_EQ(assets->GetLoadedCount(), 0u);
    qrAssetManager::Destroy();
}

TEST_F(AngelScriptEngine, TheMousePositionIsKeptInSceneCoordinates) {
    qrMouseEvent event(-400, 50);
    engine->OnMouseMove(event);
    EXPECT_EQ(engine->GetMouseX(), 0);
    EXPECT_EQ(engine->GetMouseY(), 350);
}

} // namespace
