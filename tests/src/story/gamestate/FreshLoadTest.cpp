// A load plays on as it does in a player just started, whatever ran before it in this one: the
// screen "S" is the page when the game is saved, an action of its list running; the reader goes
// on to a page that opens S over itself, where that action runs again to its end, then loads.
// What follows the load, frame by frame, is what follows the same load in a story application
// started anew. Played through the story application with scripts and the real saved games.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PlayedStoryFixture.h"
#include "TestActions.h"
#include "input/qrInputManager.h"
#include "scene/qrObject.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylActionContext.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylStoryManager.h"

namespace {

using Lines = std::vector<std::string>;

// "Hall" jumps to the screen "S" (uid 50), which makes it the page; "Yard" waits for the reader's
// orders. S marks "before" and "after" around `action`, then waits for good; "Mover" is what the
// object and transform actions work on, "Line" shows the dialogue.
std::string StoryOf(const std::string& action) {
    return R"(<Story><Chapter name="One">
  <Page name="Hall" uid="11"><Action type="goto" page-uid="50"/></Page>
  <Page name="Yard" uid="12"><Action type="wait" mode="forever"/></Page>
</Chapter><Screens>
  <Screen name="S" uid="50"><Scene><Layer name="Own">
      <Group name="Mover" position="100,100" size="40,40"/>
      <Text name="Line"><Traits><ShowDialogue/></Traits></Text></Layer></Scene>
    <Action type="t-instant" id="before"/>)" +
           action + R"(<Action type="t-instant" id="after"/><Action type="wait" mode="forever"/>
  </Screen>
</Screens></Story>)";
}

struct Kind {
    const char* what;
    const char* action;
    bool click; // it waits for the reader's click
};

// Every kind of action that runs for a while, and so keeps where it stands in the action: the
// timed ones take three seconds.
const Kind kKinds[] = {
    {"a timed wait", R"(<Action type="wait" mode="time" time="3"/>)", false},
    {"a click wait", R"(<Action type="wait" mode="user"/>)", true},
    {"a move that waits", R"(<Action type="move" object="Mover" to="300,200" time="3" wait="true"/>)", false},
    {"a turn that waits", R"(<Action type="rotate" object="Mover" to="1" time="3" wait="true"/>)", false},
    {"a scaling that waits", R"(<Action type="scale" object="Mover" to="2" time="3" wait="true"/>)", false},
    {"a resizing that waits", R"(<Action type="resize" object="Mover" to="80,60" time="3" wait="true"/>)",
     false},
    {"a transform that waits",
     R"(<Action type="transform" object="Mover" position="10,20" size="50,60" scale="2" rotation="0.5" time="3" wait="true"/>)",
     false},
    {"a fade that waits", R"(<Action type="fade" object="Mover" fade="out" time="3" wait="true"/>)", false},
    {"a colour change that waits",
     R"(<Action type="setcolor" object="Mover" color="#FF0000" fade="true" time="3" wait="true"/>)", false},
    {"a shake that waits", R"(<Action type="shake" object="Mover" magnitude="5" time="3" wait="true"/>)",
     false},
    {"a camera move that waits", R"(<Action type="camera" pan="10,10" zoom="1.5" time="3" wait="true"/>)",
     false},
    {"a camera reset that waits", R"(<Action type="reset-camera" time="3" wait="true"/>)", false},
    {"a camera shake that waits", R"(<Action type="shake-scene" magnitude="5" time="3" wait="true"/>)",
     false},
    {"a line of dialogue", R"(<Action type="say" phrase="Hello."/>)", true},
};

// Frames of a 60th of a second and a little: the fixture's.
constexpr int kFramesASecond = 62;
// When the game is saved: half a second into the action.
constexpr int kSavedAt = 31;
// When the reader clicks after the load, for the actions that wait for one.
constexpr int kClickAt = 100;
// How long the play after a load is followed: past the timed actions' three seconds.
constexpr int kFollowed = 4 * kFramesASecond;

class FreshLoadTest : public PlayedStoryFixture {
protected:
    static void Click() {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
    }
    static Lines TakeJournal() {
        Lines taken;
        taken.swap(test::Journal());
        return taken;
    }
    // The story from its start, the game saved in the slot half a second into S's action.
    void PlayToTheSave(const Kind& kind, int slot) {
        PlayStory(StoryOf(kind.action), "", {.saves = true});
        Frames(kSavedAt);
        ASSERT_EQ(Story().GetCurrentPage()->GetName(), "S");
        ASSERT_EQ(TakeJournal(), Lines{"run before"});
        ASSERT_TRUE(app->GetGameStateManager().SaveState(slot, ""));
    }
    // "Yard" opens S over itself, whose action runs to its end there; S closes.
    void RunSAsAScreen(const Kind& kind) {
        Step("Novel.ChangePage(Novel.GetPage('Yard'));");
        Step("Novel.OpenScreen('S');");
        Frames(kFramesASecond);
        if (kind.click) Click();
        Frames(4 * kFramesASecond);
        const Lines ran = TakeJournal();
        ASSERT_EQ(std::count(ran.begin(), ran.end(), "run after"), 1) << kind.what;
        Step("Novel.CloseScreen();");
        Frames(kFramesASecond);
        ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Yard");
    }
    // What each frame after the load shows: what the actions did, where the runner stands and
    // where the mover and the camera stand.
    Lines FollowTheLoad(const Kind& kind, int slot) {
        TakeJournal();
        EXPECT_TRUE(app->GetGameStateManager().LoadState(slot)) << kind.what;
        Lines frames;
        for (int frame = 1; frame <= kFollowed; ++frame) {
            if (kind.click && frame == kClickAt) Click();
            Frame();
            frames.push_back(std::to_string(frame) + ": " + Describe());
        }
        return frames;
    }
    std::string Describe() const {
        std::string line;
        for (const std::string& done : TakeJournal())
            line += done + "; ";
        const auto& contexts = app->GetStoryPlayer().GetActionRunner()->GetContexts();
        for (const vylActionContext& context : contexts)
            line += "at " + std::to_string(context.index) + (context.current ? " started; " : "; ");
        const vylObject* mover = Story().GetCurrentPage()->GetScene().FindObject("Mover");
        const qrObject* live = mover ? mover->GetInstance() : nullptr;
        if (live)
            line +=
                Numbers(live->GetPosition().x, live->GetPosition().y, live->GetScale(), live->GetRotation());
        if (const qrObject* camera = app->GetCamera())
            line += Numbers(camera->GetPosition().x, camera->GetPosition().y, camera->GetScale(),
                            camera->GetRotation());
        return line;
    }
    static std::string Numbers(float a, float b, float c, float d) {
        char text[96];
        std::snprintf(text, sizeof text, "(%.3f %.3f %.3f %.3f) ", a, b, c, d);
        return text;
    }
    // The frame after the load in which "after" ran; 0 when it never did.
    static int AfterRanAt(const Lines& frames) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].find("run after") != std::string::npos) return static_cast<int>(i) + 1;
        return 0;
    }
};

// The action saved half a second in takes its whole time again after the load, or waits for a
// click, even when S ran it to its end as a screen in between: as it does when nothing ran
// before the load.
TEST_F(FreshLoadTest, AnActionSavedRunningOnAScreenPlayedAsThePageRunsAgainAfterItRanAsAScreen) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        PlayToTheSave(kind, 1);
        RunSAsAScreen(kind);
        if (HasFatalFailure()) return;
        const Lines played = FollowTheLoad(kind, 1);
        const int after = AfterRanAt(played);
        if (kind.click) {
            EXPECT_EQ(after, kClickAt) << played.front();
        } else {
            EXPECT_GE(after, 3 * kFramesASecond - 2) << played.front();
            EXPECT_LE(after, 3 * kFramesASecond + 2) << played.front();
        }
        // The same load in a story application just started, before anything played.
        PlayStory(StoryOf(kind.action), "", {.saves = true});
        const Lines fresh = FollowTheLoad(kind, 1);
        ASSERT_EQ(played.size(), fresh.size());
        const auto differ = std::mismatch(played.begin(), played.end(), fresh.begin());
        if (differ.first != played.end())
            ADD_FAILURE() << "after the load, played: " << *differ.first
                          << "\n  started anew: " << *differ.second;
    }
}

} // namespace
