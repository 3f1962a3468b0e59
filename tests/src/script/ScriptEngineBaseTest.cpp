/*
 * Checks what the base class qrScriptEngine does by itself: reading and writing scripts as XML,
 * handing a script's body to the build, and passing messages to observers. A minimal engine stands
 * in for a real one, so no script is compiled here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/qrXML.h"
#include "script/qrScriptEngine.h"

namespace {

// The smallest engine: builds nothing, records the code it is asked to build.
class RecordingEngine : public qrScriptEngine {
public:
    bool Init() override { return true; }
    void Shutdown() override {}
    void Update() override {}
    bool Build() override { return true; }
    // BuildScript of the base class ends up here with the script's body, which is how the second
    // test sees what was built.
    bool BuildString(std::string code) override {
        built.push_back(code);
        return true;
    }
    void Discard() override {}
    bool ExecuteString(std::string) override { return true; }
    qrScriptContext* CreateContext() override { return nullptr; }
    const char* GetTypeName() const override { return "recording"; }
    std::vector<std::string> built;
};

struct Messages : qrObserver<qrScriptEngine> {
    void OnScriptMessage(int severity, std::string text) override { seen.emplace_back(severity, text); }
    std::vector<std::pair<int, std::string>> seen;
};

TEST(ScriptEngineBase, LoadsScriptsByNameFirstOfTwoWinsAndSavesThemInNameOrder) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Root>"
                          "<Script name=\"b\"><Body>void b() {}</Body></Script>"
                          "<Other/>"
                          "<Script name=\"a\"><Body><![CDATA[if (x < 1) y();]]></Body></Script>"
                          "<Script name=\"b\"><Body>second b</Body></Script>"
                          "<Script><Body>no name</Body></Script>"
                          "<Script name=\"c\"/>"
                          "</Root>"));
    RecordingEngine engine;
    ASSERT_TRUE(engine.Load(&xml));
    // Load walks the children but leaves the XML positioned at the element it was given.
    EXPECT_EQ(xml.GetName(), "Root");
    ASSERT_EQ(engine.GetScripts().size(), 3u);
    EXPECT_EQ(engine.FindScript("b")->GetBody(), "void b() {}");
    EXPECT_EQ(engine.FindScript("a")->GetBody(), "if (x < 1) y();");
    EXPECT_EQ(engine.FindScript("c")->GetBody(), "");
    EXPECT_FALSE(engine.IsBuilt());

    qrXML saved("Root");
    ASSERT_TRUE(engine.Save(&saved));
    RecordingEngine reloaded;
    ASSERT_TRUE(reloaded.Load(&saved));
    std::vector<std::string> names;
    for (const auto& [name, entry] : reloaded.GetScripts())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(reloaded.FindScript("a")->GetBody(), "if (x < 1) y();");
    // The map of a loaded engine is no proof of the order in the XML, so the first saved element
    // is read directly.
    ASSERT_TRUE(saved.EnterChild("Script"));
    EXPECT_EQ(saved.ReadString("name", ""), "a");

    // A failed load still drops the scripts held before it, so a caller cannot count on the old
    // ones.
    EXPECT_FALSE(engine.Load(nullptr));
    EXPECT_TRUE(engine.GetScripts().empty());
    EXPECT_FALSE(engine.Save(nullptr));
}

TEST(ScriptEngineBase, BuildsOneScriptThroughItsBodyAndSendsMessagesToObservers) {
    RecordingEngine engine;
    EXPECT_FALSE(engine.BuildScript(nullptr));
    qrScriptEntry entry("s", "int f() { return 1; }");
    EXPECT_TRUE(engine.BuildScript(&entry));
    // One entry only: the null script above was refused before it reached BuildString.
    EXPECT_EQ(engine.built, (std::vector<std::string>{"int f() { return 1; }"}));

    Messages messages;
    engine.AddObserver(&messages);
    engine.SendMessage(qrScriptEngine::kError, "Division by Zero");
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0], std::make_pair(2, std::string("Division by Zero")));
    // The observer is declared after the engine and so destroyed before it; removing it keeps the
    // engine from holding a dead pointer.
    engine.RemoveObserver(&messages);
}

} // namespace
