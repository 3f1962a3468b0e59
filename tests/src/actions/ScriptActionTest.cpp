// The "script" action in a played story: no engine, a syntax error, an endless loop cut off
// by the time-out with the story going on, and a page change the code asks for, which takes
// place after the runner's pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptEngineFixture.h"
#include "StoryFixture.h"
#include "actions/vylActExecuteScript.h"
#include "core/qrXML.h"
#include "platform/win32/TickCount.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylPage.h"
#include "story/vylStoryCommand.h"

namespace {

using Notes = std::vector<std::string>;

// The given actions run ahead of the "after" note, so a test that finds the note knows the runner
// got past all of them. The second page, uid 12, is where the page change test ends up.
std::string Story(const std::string& actions) {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11">)" + actions +
           R"(<Action type="t-note" id="after"/></Page><Page name="Yard" uid="12"/></Chapter></Story>)";
}

// The code goes in through qrXML and not by joining strings, because it holds double quotes, as in
// log("first"), which would end the attribute early.
std::string Script(const std::string& code) {
    qrXML xml("Action");
    xml.WriteString("type", "script");
    xml.WriteString("string", code);
    return xml.ToString();
}

class ScriptAction : public test::StoryFixture {
protected:
    // The engine's lines and firings are static and outlive a test, so they are emptied first. The
    // ASSERT lines leave only this method when they fail, not the test that called it.
    void Install() {
        win32::UseManualTickCount(1000000);
        ScriptEngineFixture::lines.clear();
        ScriptEngineFixture::firings.clear();
        ASSERT_TRUE(vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<StandInScriptEngine>()));
        ASSERT_TRUE(vylScriptEngineHolder::Instance()->GetEngine()->Build());
    }
    // A firing may hold a lambda that captured this fixture, so the static map is emptied before
    // the fixture is gone. The real clock comes back for the tests that follow, also where Install
    // was not called.
    ~ScriptAction() override {
        ScriptEngineFixture::firings.clear();
        vylScriptEngineHolder::Destroy();
        win32::UseRealTickCount();
    }
    bool Logged(const std::string& line) const {
        for (const auto& message : log.messages)
            if (message.first == line) return true;
        return false;
    }
};

TEST_F(ScriptAction, WithoutAnEngineNothingHappens) {
    Read(Story(Script("this is not code")));
    Start();
    Frame(0.0f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ScriptAction, CodeRunsAndFailuresAreReportedAndPassed) {
    Install();
    // Five scripts in a row: the empty one in the second place is no failure, and "last" is logged
    // only if the runner got past both failing ones.
    Read(Story(Script(R"(log("first");)") + Script("") + Script("int x = ;") +
               Script("while (true) { advance(1000); }") + Script(R"(log("last");)")));
    Start();
    Frame(0.0f);
    EXPECT_EQ(ScriptEngineFixture::lines, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    int failures = 0;
    for (const auto& message : log.messages)
        failures += message.first == "Error: Action failed (Run script): Failed to evaluate expression";
    EXPECT_EQ(failures, 2); // the syntax error and the endless loop
}

TEST_F(ScriptAction, APageChangeTheCodeAsksForWaitsForTheRunnersPass) {
    Install();
    // The firing must be in place before Start and the first frame, since the script calls it
    // while its action runs. It only queues the command.
    ScriptEngineFixture::firings["go"] = [this] {
        vylStoryCommand command;
        command.kind = vylStoryCommand::kChangePage;
        command.value = 12;
        player->QueueCommand(command);
    };
    Read(Story(Script(R"(fire("go");)")));
    Start();
    Frame(0.0f);
    // The rest of the page ran in the same pass; then the page changed.
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    ASSERT_NE(story.GetCurrentPage(), nullptr);
    EXPECT_EQ(story.GetCurrentPage()->GetUID(), 12);
}

TEST_F(ScriptAction, TheCaptionIsTheCommentOrTheCode) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse(R"(<Action type="script" string="a = 1;"/>)"));
    vylActExecuteScript action;
    ASSERT_TRUE(action.Load(&xml));
    EXPECT_EQ(action.GetCaption(), "a = 1;");
    ASSERT_TRUE(xml.Parse(R"(<Action type="script" string="a = 1;" comment="Count"/>)"));
    ASSERT_TRUE(action.Load(&xml));
    EXPECT_EQ(action.GetCaption(), "Count");
    // The saved element holds the code and the comment but not the type, which Script above writes
    // by itself.
    qrXML written("Action");
    ASSERT_TRUE(action.Save(&written));
    EXPECT_EQ(written.ToString(), "<Action string=\"a = 1;\" comment=\"Count\"/>\n");
}

} // namespace
