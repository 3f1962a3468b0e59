// The "background" and "if" actions in a played story: the page background's new picture and
// custom flag, the old picture fading out behind every layer, the wait, and branches on game
// variables that run one of their two events, including one that leaves the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryFixture.h"
#include "actions/vylActConditional.h"
#include "app/vylApplicationBase.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "scene/objects/qrImage.h"
#include "script/ASVariant.h"
#include "story/vylActionList.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"

namespace {

using Notes = std::vector<std::string>;

// Makes a note action; TakeNotes later returns the ids of those that ran, which is how the tests
// see how far the story got.
std::string N(const std::string& id) {
    return "<Action type=\"t-note\" id=\"" + id + "\"/>";
}

// The first argument is put among the attributes of page one, such as background="sky", and the
// second becomes its actions. Page two is there for a goto to uid 12, and its own note tells the
// two pages apart.
std::string Pages(const std::string& firstPage, const std::string& actions) {
    return "<Story><Chapter name=\"One\"><Page name=\"p1\" uid=\"11\" " + firstPage + ">" + actions +
           N("after") + "<Action type=\"wait\"/></Page><Page name=\"p2\" uid=\"12\">" + N("p2") +
           "<Action type=\"wait\"/></Page></Chapter></Story>";
}

class BackgroundBranch : public test::StoryFixture {
protected:
    BackgroundBranch() {
        // The application is set up first, because the scene root sized on the next line is asked
        // of it. That size is also the one the fading picture must have.
        EXPECT_TRUE(app.OnInit());
        app.GetSceneRoot()->SetSizeXY(800, 600);
        for (const char* name : {"sky", "dusk"}) {
            // Made from a name alone and added as already loaded. The order gives the indices used
            // below: textures[0] is sky and textures[1] is dusk.
            auto* texture = new qrTexture(name);
            qrAssetManager::Instance()->AddLoaded(name, texture);
            textures.push_back(texture);
        }
    }
    // Each case plays a story of its own.
    void Play(const std::string& text) {
        // A test may call this several times on one player, so a story still running is ended
        // before the next is read.
        if (player->IsRunning()) player->EndStory();
        Read(text);
        Start();
    }
    // The reference belongs to the current page, so it must be asked for after Play() and again
    // after a page change.
    vylPageBackground& Background() const { return story.GetCurrentPage()->GetBackground(); }
    qrObject* Camera() const { return app.GetCamera(); }
    // Creates the variable when it does not exist yet. Call it after Play(), as reading a story
    // replaces the game memory.
    static void SetVariable(const std::string& name, const std::string& value) {
        vylProjectManager::Instance()->GetGameMemory().GetVariable(name, true)->SetString(value);
    }
    static std::string Variable(const std::string& name) {
        const ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
        return variable ? variable->AsString() : "<none>";
    }
    static std::string RoundTrip(const std::string& elements) {
        qrXML in;
        EXPECT_TRUE(in.Parse("<Page>" + elements + "</Page>")) << elements;
        vylActionList list;
        list.Load(&in);
        qrXML out("Page");
        list.Save(&out);
        return out.ToString();
    }

    vylApplicationBase app;
    std::vector<qrTexture*> textures;
};

TEST_F(BackgroundBranch, BackgroundElementsKeepTheirWaitPartAndWriteFadeOnlyWhenSet) {
    EXPECT_EQ(RoundTrip(R"(<Action type="background"/>)"),
              "<Page>\n\t<Action type=\"background\" wait=\"false\" time=\"1\" texture=\"\"/>\n</Page>\n");
    // The attributes are given in another order than they are written, which shows that the output
    // order is fixed.
    EXPECT_EQ(
        RoundTrip(R"(<Action type="background" fade="true" texture="sky" time="2" wait="true"/>)"),
        "<Page>\n\t<Action type=\"background\" wait=\"true\" time=\"2\" texture=\"sky\" fade=\"true\"/>\n"
        "</Page>\n");
}

TEST_F(BackgroundBranch, ANewPictureMakesTheBackgroundCustomAndNullOrAMissingNameKeepsTheFlag) {
    struct Case {
        const char* page;
        const char* texture;
        bool custom;
        qrTexture* shown;
    };
    // The rows pair the page's own background with the action's texture. The flag can be turned on
    // by a found picture, but neither null nor an unknown name turns it on or off: a page with sky
    // stays custom after null though it then shows no picture.
    const Case cases[] = {
        {R"(background="sky")", "null", true, nullptr}, // the page's colour alone
        {"", "null", false, nullptr},                   // the default fill
        {"", "dusk", true, textures[1]},
        {"", "nowhere", false, nullptr},
        {R"(background="sky")", "dusk", true, textures[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.texture);
        Play(Pages(c.page, R"(<Action type="background" texture=")" + std::string(c.texture) + "\"/>"));
        Frame();
        EXPECT_EQ(TakeNotes(), Notes{"after"});
        EXPECT_EQ(Background().IsCustom(), c.custom);
        EXPECT_EQ(Background().GetTexture(), c.shown);
    }
}

TEST_F(BackgroundBranch, TheOldPictureFadesOutBehindTheLayersOnlyWhenThereIsOneAndTime) {
    struct Case {
        const char* page;
        const char* time;
        bool fades;
    };
    const Case cases[] = {
        {R"(background="sky")", "1", true},
        {R"(background="sky")", "0", false},
        {"", "1", false}, // nothing to fade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.time);
        Play(Pages(c.page, R"(<Action type="background" texture="dusk" fade="true" time=")" +
                               std::string(c.time) + "\"/>"));
        // Has the page's own picture looked up before the action runs, since the fade needs an old
        // texture to show.
        Background().ResolveTexture();
        // Counted before the action runs, so that one more child means the fading picture and the
        // same number means none.
        const unsigned children = Camera()->GetChildCount();
        Frame();
        EXPECT_EQ(Background().GetTexture(), textures[1]); // changed at once either way
        EXPECT_EQ(TakeNotes(), Notes{"after"});            // no wait
        if (!c.fades) {
            EXPECT_EQ(Camera()->GetChildCount(), children);
            continue;
        }
        ASSERT_EQ(Camera()->GetChildCount(), children + 1);
        // Child 0 is the first of the camera's children, ahead of the layers, which is what puts
        // the old picture behind them. The cast also checks that it is an image.
        auto* picture = dynamic_cast<qrImage*>(Camera()->GetChild(0));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetTexture(), textures[0]);
        EXPECT_EQ(picture->GetSize(), (qrVector2{800, 600}));
        // Only the camera is updated, not the story: five steps of 0.1 are half of the one-second
        // fade, so the opacity is about 0.5.
        for (int i = 0; i < 5; ++i)
            Camera()->Update(0.1f);
        EXPECT_NEAR(picture->GetOpacity(), 0.5f, 0.02f);
        // Six more steps make 1.1 seconds, a little over the fade so that rounding cannot leave it
        // unfinished. The picture has then removed itself, so its pointer must not be used after
        // this.
        for (int i = 0; i < 6; ++i)
            Camera()->Update(0.1f);
        EXPECT_EQ(Camera()->GetChildCount(), children);
    }
}

TEST_F(BackgroundBranch, AWaitingChangeHoldsTheStoryForItsTime) {
    Play(Pages("", R"(<Action type="background" texture="dusk" wait="true" time="2"/>)"));
    Frame();
    // Nine steps of 0.2 stay under the 2 seconds asked for, and the two after them bring the total
    // to 2.2, past it.
    Frames(9, 0.2f); // 1.8 s
    EXPECT_TRUE(TakeNotes().empty());
    Frames(2, 0.2f);
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

TEST_F(BackgroundBranch, ABranchRunsItsEventWhenEveryConditionHoldsAndElseOtherwise) {
    const std::string is = R"(<Condition type="mem" op="==" variable="route" value="left"/>)";
    // The variable is set to the text "10" below. Compared as text it would sort before "5", so
    // the expected "then" holds only if the two are compared as numbers.
    const std::string gold = R"(<Condition type="mem" op="&gt;" variable="gold" value="5"/>)";
    struct Case {
        std::string conditions;
        const char* expected;
    };
    // In the last row the first condition holds and the second fails, as 10 is not below 5, so one
    // failure is enough for the else event.
    const Case cases[] = {
        {"", "else"}, // no condition never holds
        {is, "then"},
        {is + gold, "then"},
        {is + R"(<Condition type="mem" op="&lt;" variable="gold" value="5"/>)", "else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditions);
        Play(Pages("", R"(<Action type="if">)" + c.conditions +
                           R"(<Event action="setvar" variable="went" value="then"/>)"
                           R"(<Else action="setvar" variable="went" value="else"/></Action>)"));
        // The project read with the story starts a fresh memory.
        SetVariable("route", "left");
        SetVariable("gold", "10");
        Frame();
        EXPECT_EQ(Variable("went"), c.expected);
        EXPECT_EQ(TakeNotes(), Notes{"after"});
    }

    // Without an "Else" a failing branch does nothing; both events are always written.
    const std::string lone =
        R"(<Action type="if"><Event action="setvar" variable="went" value="then"/></Action>)";
    Play(Pages("", lone));
    Frame();
    // The branch has no condition and so fails. The value left by the cases above is gone with the
    // old memory, and the lookup does not create a new one.
    EXPECT_EQ(Variable("went"), "<none>");
    // The missing else is written as the action "nothing", and the setvar event gains its default
    // operator "=".
    EXPECT_EQ(RoundTrip(lone),
              "<Page>\n\t<Action type=\"if\">\n\t\t<Event action=\"setvar\" op=\"=\" "
              "variable=\"went\" value=\"then\"/>\n\t\t<Else action=\"nothing\"/>\n\t</Action>\n"
              "</Page>\n");
}

TEST_F(BackgroundBranch, ABranchThatLeavesThePageStopsItsActionsAtOnce) {
    // Leaving at once is what keeps the note "after" on page one from running: just "p2" is noted.
    Play(Pages("", R"(<Action type="if"><Condition type="mem" op="==" variable="route" value="left"/>)"
                   R"(<Event action="goto" page-uid="12"/></Action>)"));
    SetVariable("route", "left");
    Frame();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"p2"});
    EXPECT_EQ(story.GetCurrentPage()->GetUID(), 12);
}

TEST_F(BackgroundBranch, CaptionsNameTheFirstConditionAndBothEvents) {
    qrXML element;
    ASSERT_TRUE(element.Parse(
        R"(<Action><Condition type="mem" op="1" variable="a"/>)"
        R"(<Condition type="mem" op="1" variable="b"/><Else action="label" label="x"/></Action>)"));
    vylActConditional branch;
    ASSERT_TRUE(branch.Load(&element));
    const std::string caption = branch.GetCaption();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(caption.rfind("If ", 0), 0u);
    // The dots stand for the second condition, which the caption does not spell out.
    EXPECT_NE(caption.find(" ...\nTrue -> "), std::string::npos);
    // Compared with the event's own description, so a change in that wording does not break this
    // test.
    EXPECT_NE(caption.find("\nFalse -> " + branch.GetFalseEvent().Describe()), std::string::npos);
    vylActConditional empty;
    EXPECT_EQ(empty.GetCaption().rfind("If (No condition set)\nTrue -> ", 0), 0u);
}

} // namespace
