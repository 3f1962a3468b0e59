// The story player without a stage: a story played from its first page to its end by ticks,
// clicks and keys; skipping and its speeds; pages and chapters in order; the deferred commands
// (a ping-pong between two pages included); page changes and the story's end made from inside
// an action; threads started over a wait; and the player leaving the input manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrDebug.h"
#include "input/qrInputManager.h"
#include "story/vylActionRegistry.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylPlayMode.h"
#include "story/vylPlayerSettings.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace {

using storytest::Parse;
using Lines = std::vector<std::string>;

// Adds up the runner's time it is given: "t-timed", blocks for "time" seconds.
class TimedAction : public test::BlockingAction {
public:
    static constexpr const char* kKey = "t-timed";
    bool Load(qrXML* cursor) override {
        time = cursor->ReadFloat("time", 1.0f);
        return test::BlockingAction::Load(cursor);
    }
    void Execute() override { SetDone(false); }
    void Update(float dt) override {
        elapsed += dt;
        if (elapsed >= time) SetDone(true);
    }
    std::string GetKey() const override { return kKey; }
    static inline float elapsed = 0.0f;
    float time = 1.0f;
};

// Runs its hook and then reads itself: what the hook replaced must still be alive.
class SelfReadingHook : public test::HookAction {
public:
    static constexpr const char* kKey = "t-hook-reader";
    void Execute() override {
        test::HookAction::Execute();
        test::Journal().push_back("after " + hook);
    }
    std::string GetKey() const override { return kKey; }
};

const char* const kStory = R"(<Story>
  <Chapter name="One">
    <Page name="p1" uid="11"><Action type="t-block" id="b1" ticks="2"/></Page>
    <Page name="p2" uid="12"/>
  </Chapter>
  <Chapter name="Empty"/>
  <Chapter name="Two">
    <Page name="p3" uid="13"><Action type="t-instant" id="i3"/></Page>
    <Page name="p4" uid="14"><Action type="t-block" id="b4" ticks="1000"/></Page>
  </Chapter>
</Story>)";

// Every page holds the reader until told otherwise.
const char* const kBlockingStory = R"(<Story>
  <Chapter name="One">
    <Page name="p1" uid="11"><Action type="t-block" ticks="1000"/></Page>
    <Page name="p2" uid="12"><Action type="t-block" ticks="1000"/></Page>
  </Chapter>
  <Chapter name="Empty"/>
  <Chapter name="Two">
    <Page name="p3" uid="13"><Action type="t-block" ticks="1000"/></Page>
    <Page name="p4" uid="14"><Action type="t-block" ticks="1000"/></Page>
  </Chapter>
</Story>)";

class StoryPlayerTest : public ::testing::Test, public qrObserver<vylStoryPlayer> {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    StoryPlayerTest() {
        test::RegisterTestActions();
        const qrColor colour;
        vylActionRegistry::Instance()->RegisterAction<TimedAction>("Story", colour, true);
        vylActionRegistry::Instance()->RegisterAction<SelfReadingHook>("Story", colour, true);
        TimedAction::elapsed = 0.0f;
        Read(kStory);
        player->AddObserver(this);
        player->ApplySettings(vylPlayerSettings());
    }
    ~StoryPlayerTest() override {
        if (player) player->RemoveObserver(this);
        player.reset();
        story.Reset();
        qrAudioDeviceRegistry::Destroy();
        qrInputManager::Destroy();
        qrDebug::Destroy();
    }
    void Read(const std::string& text) {
        qrXML xml = Parse(text);
        story.ReadStructure(&xml);
    }

    void OnStoryStarted() override { events.push_back("started"); }
    void OnPageLeaving(vylPage* old) override { events.push_back("leaving " + Name(old)); }
    void OnPageEntered(vylPage* page) override {
        events.push_back("entered " + Name(page));
        if (onEntered) onEntered(page);
    }
    void OnStoryEnded() override { events.push_back("ended"); }
    static std::string Name(const vylPage* page) { return page ? page->GetName() : "none"; }

    vylPage* Page(std::int32_t uid) const { return story.ResolveDestination(uid); }
    void Start(std::int32_t uid = 11) {
        player->StartStory(Page(uid));
        ASSERT_TRUE(player->IsRunning());
    }
    // Frames until the story ends (at most `limit`); the number run.
    int PlayToTheEnd(int limit = 100) {
        int frames = 0;
        while (player->IsRunning() && frames < limit) {
            player->Update(0.1f);
            ++frames;
        }
        return frames;
    }
    static void Dispatch(int code, int a = 0) { qrInputManager::Instance()->DispatchEvent(code, a, 0); }
    static bool Journaled(const std::string& line) {
        const Lines& journal = test::Journal();
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }

    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    vylStoryManager story;
    std::unique_ptr<vylStoryPlayer> player = std::make_unique<vylStoryPlayer>(story);
    Lines events;
    std::function<void(vylPage*)> onEntered;
};

TEST_F(StoryPlayerTest, AStoryPlaysThroughItsPagesAndChaptersToItsEnd) {
    EXPECT_EQ(vylStoryPlayer::Current(), player.get());
    EXPECT_EQ(vylStoryPlayerLink::Current(), player.get());
    Start();
    EXPECT_TRUE(vylPlayMode);
    EXPECT_EQ(story.GetCurrentPage(), Page(11));
    EXPECT_EQ(player->GetNextPage(), Page(12));
    int frames = 0;
    while (story.GetCurrentPage() != Page(14) && frames++ < 100)
        player->Update(0.1f);
    player->Update(0.1f);
    Dispatch(qrInputManager::kLeftUp);
    EXPECT_LT(PlayToTheEnd(), 100);
    EXPECT_FALSE(player->IsRunning());
    EXPECT_FALSE(vylPlayMode);
    // The empty page goes on at the first update after it was entered; the empty chapter is
    // passed over; the last page's actions finish and the story ends.
    EXPECT_EQ(events, (Lines{"started", "leaving p1", "entered p2", "leaving p2", "entered p3", "leaving p3",
                             "entered p4", "ended"}));
    EXPECT_EQ(test::Journal(),
              (Lines{"start b1", "tick b1", "tick b1", "run i3", "start b4", "skip b4", "tick b4"}));
}

TEST_F(StoryPlayerTest, TheLastPageEndsTheStoryAndTheStructureComesBack) {
    Start(13);
    Page(13)->SetName("renamed");
    Page(14)->SetName("renamed too");
    player->GotoPage(Page(14), true);
    player->Update(0.1f);
    player->GetActionRunner()->Skip(true);
    PlayToTheEnd();
    EXPECT_FALSE(player->IsRunning());
    EXPECT_EQ(events.back(), "ended");
    EXPECT_EQ(story.GetCurrentPage(), nullptr);
    ASSERT_NE(Page(13), nullptr);
    EXPECT_EQ(Page(13)->GetName(), "p3");
    EXPECT_EQ(Page(14)->GetName(), "p4");
    EXPECT_EQ(player->GetGraveyard().GetCount(), 0u);

    // Nothing more after the end.
    events.clear();
    player->GotoPage(Page(12), true);
    player->EndStory();
    player->Update(0.1f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(story.GetCurrentPage(), nullptr);
}

TEST_F(StoryPlayerTest, APageEnteredAgainStartsAsItDidTheFirstTime) {
    Start(11);
    Page(12)->SetName("changed while current?");
    player->GotoPage(Page(12), true);
    Page(12)->SetName("changed while current");
    player->GotoPage(Page(11), false);
    EXPECT_EQ(Page(12)->GetName(), "changed while current?");
    EXPECT_EQ(player->GetPreviousPage(), Page(12));
}

TEST_F(StoryPlayerTest, ClicksAndTheStepKeyAskTheCurrentActionToGoOn) {
    Read(R"(<Story><Chapter><Page name="p" uid="11"><Action type="t-block" id="b" ticks="1000"/>
            <Action type="t-block" id="c" ticks="1000"/><Action type="t-block" id="d" ticks="1000"/></Page>
            </Chapter></Story>)");
    Start();
    player->Update(0.1f);
    ASSERT_TRUE(Journaled("start b"));
    Dispatch(qrInputManager::kRightUp);
    Dispatch(qrInputManager::kMiddleUp);
    EXPECT_FALSE(Journaled("skip b"));
    Dispatch(qrInputManager::kLeftUp);
    EXPECT_TRUE(Journaled("skip b")); // at once, not in the next update
    player->Update(0.1f);
    ASSERT_TRUE(Journaled("start c"));
    Dispatch(qrInputManager::kKeyDown, 32);
    EXPECT_TRUE(Journaled("skip c"));
    player->Update(0.1f);
    ASSERT_TRUE(Journaled("start d"));

    // With skipping switched off the keys are only keys; the mouse still skips.
    vylPlayerSettings settings;
    settings.enableSkipping = false;
    player->ApplySettings(settings);
    Dispatch(qrInputManager::kKeyDown, 32);
    Dispatch(qrInputManager::kKeyDown, 308);
    EXPECT_FALSE(Journaled("skip d"));
    EXPECT_FLOAT_EQ(player->GetSpeed(), 1.0f);
    EXPECT_FALSE(player->IsSkipHeld());
}

TEST_F(StoryPlayerTest, HeldKeysSetTheRunnersSpeedUntilReleasedOrThePageChanges) {
    Read(R"(<Story><Chapter><Page name="p" uid="11"><Action type="t-timed" time="100"/></Page>
            <Page name="q" uid="12"><Action type="t-timed" time="100"/></Page></Chapter></Story>)");
    Start();
    player->Update(0.5f);
    Dispatch(qrInputManager::kKeyDown, 308);
    EXPECT_TRUE(player->IsSkipHeld());
    player->Update(0.5f);
    EXPECT_FLOAT_EQ(TimedAction::elapsed, 4.0f); // the default skip speed, 8
    Dispatch(qrInputManager::kKeyUp, 308);
    player->Update(0.5f);
    EXPECT_FLOAT_EQ(TimedAction::elapsed, 4.5f);
    Dispatch(qrInputManager::kKeyDown, vylStoryPlayer::kSlowKey);
    player->Update(0.5f);
    EXPECT_FLOAT_EQ(TimedAction::elapsed, 4.55f);
    Dispatch(qrInputManager::kKeyUp, vylStoryPlayer::kSlowKey);
    EXPECT_FLOAT_EQ(player->GetSpeed(), 1.0f);

    // A page change goes back to 1 while the key is still held.
    Dispatch(qrInputManager::kKeyDown, 308);
    player->GotoPage(Page(12), true);
    EXPECT_FLOAT_EQ(player->GetSpeed(), 1.0f);
    Dispatch(qrInputManager::kKeyUp, 308);

    // The skip speed as the project gives it: 0 freezes the runner's time, a negative one is 0.
    struct Case {
        std::int32_t setting;
        float speed;
    };
    for (const Case c : {Case{3, 3.0f}, Case{0, 0.0f}, Case{-5, 0.0f}}) {
        vylPlayerSettings settings;
        settings.skipSpeed = c.setting;
        player->ApplySettings(settings);
        Dispatch(qrInputManager::kKeyDown, 308);
        EXPECT_FLOAT_EQ(player->GetSpeed(), c.speed) << c.setting;
        Dispatch(qrInputManager::kKeyUp, 308);
    }
}

TEST_F(StoryPlayerTest, AWaitingActionIsPassedEveryFrameWhileTheSkipKeyIsHeld) {
    Read(R"(<Story><Chapter><Page name="p" uid="11"><Action type="t-block" id="w1" ticks="1000"/>
            <Action type="t-block" id="w2" ticks="1000"/></Page></Chapter></Story>)");
    Start();
    player->Update(0.1f);
    Dispatch(qrInputManager::kKeyDown, 308);
    player->Update(0.1f);
    EXPECT_FALSE(Journaled("skip w1")); // not waiting: the held key only speeds up
    player->SetWaiting(true);
    player->Update(0.1f);
    EXPECT_TRUE(Journaled("skip w1"));
    player->SetWaiting(false); // as a real action does when it completes
    player->Update(0.1f);
    ASSERT_TRUE(Journaled("start w2"));
    EXPECT_FALSE(Journaled("skip w2"));
    Dispatch(qrInputManager::kKeyUp, 308);
    player->SetWaiting(true);
    player->Update(0.1f);
    EXPECT_FALSE(Journaled("skip w2"));
    // A page change clears the flag.
    player->GotoPage(Page(11), false);
    EXPECT_FALSE(player->IsWaiting());
}

TEST_F(StoryPlayerTest, DeferredCommandsRunAtTheEndOfTheUpdate) {
    Read(kBlockingStory);
    struct Case {
        vylStoryCommand command;
        std::int32_t from;
        const char* landsOn; // "ended" when the story ends
    };
    const Case cases[] = {
        {{vylStoryCommand::kChangePage, "", vylStoryManager::kNextPage}, 11, "p2"},
        // The last page of a chapter goes on to the next chapter with pages.
        {{vylStoryCommand::kChangePage, "", vylStoryManager::kNextPage}, 12, "p3"},
        {{vylStoryCommand::kChangePage, "", vylStoryManager::kNextPage}, 14, "ended"},
        {{vylStoryCommand::kChangePage, "", vylStoryManager::kNextChapter}, 11, "ended"}, // an empty chapter
        {{vylStoryCommand::kChangePage, "", 14}, 11, "p4"},
        {{vylStoryCommand::kChangePage, "", 999}, 11, "ended"},
        {{vylStoryCommand::kExit, "", 0}, 11, "ended"},
        {{42, "", 0}, 14, "p4"},
    };
    for (const Case& c : cases) {
        events.clear();
        Start(14);
        if (c.from != 14) player->GotoPage(Page(c.from), true);
        player->QueueCommand(c.command);
        EXPECT_EQ(player->GetCommands().size(), 1u);
        EXPECT_EQ(events.back(), c.from == 14 ? "started" : "entered " + Name(Page(c.from)));
        player->Update(0.0f);
        const std::string landed = player->IsRunning() ? Name(story.GetCurrentPage()) : "ended";
        EXPECT_EQ(landed, c.landsOn) << c.command.kind << " " << c.command.value << " from " << c.from;
        EXPECT_TRUE(player->GetCommands().empty());
        player->EndStory();
    }
}

TEST_F(StoryPlayerTest, CommandsRunInOrderAndNothingRunsAfterTheEnd) {
    Read(kBlockingStory);
    Start(11);
    // Twice the next page in one frame moves two pages.
    player->QueueCommand({vylStoryCommand::kChangePage, "", vylStoryManager::kNextPage});
    player->QueueCommand({vylStoryCommand::kChangePage, "", vylStoryManager::kNextPage});
    player->Update(0.0f);
    EXPECT_EQ(story.GetCurrentPage(), Page(13));

    events.clear();
    player->QueueCommand({vylStoryCommand::kExit, "", 0});
    player->QueueCommand({vylStoryCommand::kChangePage, "", 12});
    player->Update(0.0f);
    EXPECT_EQ(events, (Lines{"ended"}));
    EXPECT_TRUE(player->GetCommands().empty());
}

// Two pages that send the reader to each other as soon as they are entered: one change a frame,
// and every frame ends.
TEST_F(StoryPlayerTest, TwoPagesSendingTheReaderToEachOtherChangeOncePerFrame) {
    Read(kBlockingStory);
    Start(11);
    onEntered = [this](vylPage* page) {
        const std::int32_t other = page->GetUID() == 11 ? 12 : 11;
        player->QueueCommand({vylStoryCommand::kChangePage, "", other});
    };
    player->QueueCommand({vylStoryCommand::kChangePage, "", 12});
    for (int frame = 0; frame < 6; ++frame) {
        events.clear();
        player->Update(0.0f);
        EXPECT_EQ(events, (Lines{"leaving " + std::string(frame % 2 ? "p2" : "p1"),
                                 "entered " + std::string(frame % 2 ? "p1" : "p2")}))
            << frame;
        EXPECT_EQ(player->GetCommands().size(), 1u);
    }
}

// An action whose Execute changes the page, restores its own page or ends the story goes on
// reading itself afterwards: what the change replaced lives until the frame is over (checked by
// AddressSanitizer).
TEST_F(StoryPlayerTest, ChangesMadeFromInsideAnActionLeaveItAliveUntilTheFrameEnds) {
    Read(R"(<Story><Chapter>
        <Page name="a" uid="11"><Action type="t-hook-reader" hook="away"/></Page>
        <Page name="b" uid="12"><Action type="t-hook-reader" hook="again"/></Page>
        <Page name="c" uid="13"><Action type="t-hook-reader" hook="end"/></Page>
        </Chapter></Story>)");
    test::HookAction::Hooks()["away"] = [this] { player->GotoPage(Page(12), true); };
    test::HookAction::Hooks()["again"] = [this] { player->GotoPage(Page(12), true); };
    test::HookAction::Hooks()["end"] = [this] { player->EndStory(); };
    Start(11);
    player->Update(0.0f);
    EXPECT_EQ(story.GetCurrentPage(), Page(12));
    EXPECT_EQ(player->GetGraveyard().GetCount(), 0u);
    player->Update(0.0f); // b enters itself again
    EXPECT_EQ(story.GetCurrentPage(), Page(12));
    player->GotoPage(Page(13), true);
    player->Update(0.0f);
    EXPECT_FALSE(player->IsRunning());
    EXPECT_EQ(test::Journal(),
              (Lines{"hook away", "after away", "hook again", "after again", "hook end", "after end"}));
}

TEST_F(StoryPlayerTest, AThreadStartedOverAWaitPassesOnlyTheWait) {
    Read(R"(<Story><Chapter><Page name="p" uid="11">
        <Action type="t-block" id="wait" ticks="1000"/><Action type="t-instant" id="after"/>
        <Action type="t-block" id="hold" ticks="1000"/>
        <Thread name="side"><Action type="t-instant" id="t1"/><Action type="t-instant" id="t2"/></Thread>
        </Page></Chapter></Story>)");
    Start();
    EXPECT_FALSE(player->PlayThread(nullptr));
    player->Update(0.1f);
    player->SetWaiting(true);
    ASSERT_TRUE(player->PlayThread(Page(11)->FindThread("side")));
    EXPECT_FALSE(player->IsWaiting());
    for (int frame = 0; frame < 4; ++frame)
        player->Update(0.1f);
    const Lines& journal = test::Journal();
    ASSERT_GE(journal.size(), 5u);
    EXPECT_EQ(Lines(journal.begin(), journal.begin() + 5),
              (Lines{"start wait", "run t1", "run t2", "run after", "start hold"}));

    // A thread without actions, or no story: nothing.
    vylPageThread empty(Page(11));
    EXPECT_FALSE(player->PlayThread(&empty));
    player->EndStory();
    EXPECT_FALSE(player->PlayThread(Page(11)->FindThread("side")));
}

TEST_F(StoryPlayerTest, LabelsAreFoundInTheRunningLists) {
    Read(R"(<Story><Chapter><Page name="p" uid="11">
        <Action type="t-block" id="first" ticks="1000"/><Action type="t-instant" id="skipped"/>
        <Action type="label" name="there"/><Action type="t-block" id="landed" ticks="1000"/>
        </Page></Chapter></Story>)");
    Start();
    player->Update(0.1f);
    EXPECT_FALSE(player->GotoLabel(""));
    EXPECT_FALSE(player->GotoLabel("nowhere"));
    EXPECT_TRUE(player->GotoLabel("there"));
    player->Update(0.1f);
    EXPECT_TRUE(Journaled("start landed"));
    EXPECT_FALSE(Journaled("run skipped"));
}

TEST_F(StoryPlayerTest, APlayerGoneFromTheInputManagerHearsNothing) {
    Start();
    player->RemoveObserver(this);
    player.reset();
    EXPECT_EQ(vylStoryPlayerLink::Current(), nullptr);
    // Under AddressSanitizer a call into the deleted player would fail here.
    for (const int code : {qrInputManager::kLeftDown, qrInputManager::kLeftUp, qrInputManager::kMouseMove,
                           qrInputManager::kKeyDown, qrInputManager::kKeyUp})
        Dispatch(code, 32);
}

} // namespace
