// Waits, labels and the flow actions in a played story: each way of waiting and what ends it
// (time, a click, the held skip key, a video), both forms of the "wait" element, jumps to
// labels within and across the running lists, pages by uid and by code, threads, and the end
// of the story; every failure reported and passed.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "StoryFixture.h"
#include "actions/vylActGoto.h"
#include "actions/vylActWait.h"
#include "core/qrVideoNotifier.h"
#include "core/qrXML.h"
#include "story/vylActionList.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

namespace {

using Notes = std::vector<std::string>;

std::string N(const std::string& id) {
    return "<Action type=\"t-note\" id=\"" + id + "\"/>";
}

std::string OnePage(const std::string& actions, const std::string& threads = "") {
    return "<Story><Chapter name=\"One\"><Page name=\"p1\" uid=\"11\">" + actions + threads +
           "</Page></Chapter></Story>";
}

class Flow : public test::StoryFixture {
protected:
    vylActWait* Wait() const { return dynamic_cast<vylActWait*>(Current()); }
    int Reports(const std::string& line) const {
        int count = 0;
        for (const auto& message : log.messages)
            count += message.first == line;
        return count;
    }
};

TEST_F(Flow, TheWaitElementIsReadInBothFormsAndWrittenInTheCurrentOne) {
    struct Case {
        const char* attributes;
        int mode;
        float time;
        bool skip;
    };
    const Case cases[] = {
        {"", vylActWait::kForever, 0.0f, false},
        {R"(mode="time" time="2" skip="true")", vylActWait::kTimed, 2.0f, true},
        {R"(mode="Time" time="2")", vylActWait::kForever, 2.0f, false},
        {R"(mode="user")", vylActWait::kUntilClick, 0.0f, false},
        {R"(mode="video" skip="1")", vylActWait::kUntilVideoEnds, 0.0f, true},
        {R"(timed="true" time="2" can-skip="true")", vylActWait::kTimed, 2.0f, true},
        {R"(timed="false" skip="true")", vylActWait::kUntilClick, 0.0f, false},
        {R"(timed="true" infinite="true")", vylActWait::kForever, 0.0f, false},
        {R"(infinite="false" mode="video")", vylActWait::kUntilClick, 0.0f, false},
        {R"(mode="time" time="nan")", vylActWait::kTimed, 0.0f, false},
        {R"(timed="true" time="-nan")", vylActWait::kTimed, 0.0f, false},
    };
    for (const Case& c : cases) {
        qrXML xml;
        ASSERT_TRUE(xml.Parse(std::string("<Action type=\"wait\" ") + c.attributes + "/>"));
        vylActWait wait;
        ASSERT_TRUE(wait.Load(&xml));
        EXPECT_EQ(wait.GetMode(), c.mode) << c.attributes;
        EXPECT_FLOAT_EQ(wait.GetTime(), c.time) << c.attributes;
        EXPECT_EQ(wait.CanSkip(), c.skip) << c.attributes;
        EXPECT_TRUE(wait.IsBlocking());
    }
    qrXML older;
    ASSERT_TRUE(older.Parse(R"(<Action type="wait" timed="true" time="2.5" can-skip="true"/>)"));
    vylActWait wait;
    ASSERT_TRUE(wait.Load(&older));
    qrXML written("Action");
    ASSERT_TRUE(wait.Save(&written));
    EXPECT_EQ(written.ToString(), "<Action mode=\"time\" time=\"2.5\" skip=\"true\"/>\n");
    EXPECT_EQ(wait.GetCaption(), "Wait #LINE[2.5 second(s)]#END");
    EXPECT_FALSE(wait.Load(nullptr));
    // Made in the editor: a skippable second.
    vylActWait fresh;
    EXPECT_EQ(fresh.GetMode(), vylActWait::kTimed);
    EXPECT_FLOAT_EQ(fresh.GetTime(), 1.0f);
    EXPECT_TRUE(fresh.CanSkip());
}

TEST_F(Flow, TimedWaitsEndOnTimeOrOnAClickWhenTheyMay) {
    Read(OnePage(R"(<Action type="wait" mode="time" time="2" skip="true"/>)" + N("a") +
                 R"(<Action type="wait" mode="time" time="0.5"/>)" + N("b") +
                 R"(<Action type="wait" mode="time" time="0"/>)" + N("c")));
    Start();
    Frame(0.0f);
    EXPECT_TRUE(player->IsWaiting()); // the held skip key may pass it
    Frame(1.0f);
    Click();
    EXPECT_FALSE(player->IsWaiting());
    Frame(0.0f);
    EXPECT_EQ(TakeNotes(), Notes{"a"});
    // Not skippable: a click does nothing; the time ends it.
    Click();
    Frame(0.3f);
    EXPECT_TRUE(TakeNotes().empty());
    Frame(0.3f);
    EXPECT_EQ(TakeNotes(), Notes{"b"});
    // A time of 0 ends in the frame after it started.
    Frame(0.0f);
    EXPECT_EQ(TakeNotes(), Notes{"c"});
}

// A time that is not a number (a damaged story or saved game) counts as none: restored as the
// current action, the wait and a timed action that waits end in the next frame.
TEST_F(Flow, ATimeThatIsNotANumberEndsInTheNextFrameAlsoWhenRestored) {
    Read(OnePage(R"(<Action type="wait"/>)"));
    for (const char* action : {R"(<Action type="wait" mode="time" time="nan"/>)",
                               R"(<Action type="move" object="nobody" time="nan" wait="true"/>)"}) {
        Start();
        qrXML saved;
        ASSERT_TRUE(saved.Parse(std::string(R"(<Actions><Context index="0"><CurrentAction/><List>)") +
                                action + N("after") + "</List></Context></Actions>"));
        player->GetActionRunner()->Load(&saved);
        ASSERT_NE(Current(), nullptr) << action;
        Frame();
        EXPECT_EQ(TakeNotes(), Notes{"after"}) << action;
        player->EndStory();
    }
}

TEST_F(Flow, ClickWaitsEndOnAClickAndTheHeldSkipKeyPassesOnlyWaitsThatSayItMay) {
    Read(OnePage(R"(<Action type="wait" mode="user"/>)" + N("a") +
                 R"(<Action type="wait" mode="user" skip="true"/>)" + N("b") + R"(<Action type="wait"/>)" +
                 N("never")));
    Start();
    KeyDown(308);
    Frames(5);
    EXPECT_TRUE(TakeNotes().empty()); // no waiting flag: the held key does nothing
    EXPECT_FALSE(player->IsWaiting());
    Click();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"a"});
    Frame(); // the skippable one sets the flag, and the held key passes it
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"b"});
    KeyUp(308);
    // For ever: neither a click nor the step key ends it.
    Click();
    KeyDown(32);
    Frames(3, 100.0f);
    EXPECT_TRUE(TakeNotes().empty());
    EXPECT_NE(Wait(), nullptr);
}

TEST_F(Flow, AVideoWaitWithoutAVideoEndsAtOnceAlsoWhenRestoredAndAPassedOneStopsListening) {
    Read(OnePage(R"(<Action type="wait" mode="video" skip="true"/>)" + N("a") + R"(<Action type="wait"/>)"));
    Start();
    Frame();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"a"});
    EXPECT_FALSE(player->IsWaiting());

    // Restored from a saved game: it waits for the video again, and without one it ends.
    const std::size_t watching = qrVideoNotifier::Instance()->GetObserverCount();
    qrXML saved;
    ASSERT_TRUE(saved.Parse(
        R"(<Actions><Context index="0"><CurrentAction/><List><Action type="wait" mode="video" skip="true"/>)"
        R"(<Action type="t-note" id="restored"/></List></Context></Actions>)"));
    player->GetActionRunner()->Load(&saved);
    ASSERT_NE(Wait(), nullptr);
    EXPECT_TRUE(Wait()->IsDone());
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"restored"});
    EXPECT_EQ(qrVideoNotifier::Instance()->GetObserverCount(), watching);
}

TEST_F(Flow, AVideoWaitEndsWithTheVideoOrWhenPassedAndThenNoLongerListens) {
    std::string error;
    ASSERT_TRUE(test::WriteClip("short.mkv", {.frames = 8, .sound = false}, &error)) << error;
    Read(OnePage(
        R"(<Action type="wait" mode="video"/>)" + N("ended") + R"(<Action type="wait" mode="user"/>)" +
        R"(<Action type="wait" mode="video" skip="true"/>)" + N("passed") + R"(<Action type="wait"/>)"));
    const std::size_t watching = qrVideoNotifier::Instance()->GetObserverCount();
    qrVideoPlayer* channel = qrVideoPlayerBank::Instance()->GetChannel(0);
    channel->SetLoop(false);
    ASSERT_TRUE(channel->Load("short.mkv", true));
    Start();
    Frame();
    EXPECT_FALSE(player->IsWaiting()); // no skipping: the held skip key may not pass it
    Click();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TakeNotes().empty() && std::chrono::steady_clock::now() < until) {
        EXPECT_NE(Wait(), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        qrVideoPlayerBank::Instance()->UpdateAll();
        Frame();
    }
    EXPECT_FALSE(channel->IsPlaying());

    // The next one passed by a click while a video plays stops listening for its end.
    ASSERT_TRUE(channel->Load("short.mkv", true));
    Click();
    Frame();
    EXPECT_TRUE(player->IsWaiting());
    EXPECT_EQ(qrVideoNotifier::Instance()->GetObserverCount(), watching + 1);
    Click();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"passed"});
    EXPECT_EQ(qrVideoNotifier::Instance()->GetObserverCount(), watching);
    qrVideoPlayerBank::Instance()->StopAll(true);
}

TEST_F(Flow, LabelsJumpWithinAndAcrossRunningListsAndEmptyOrUnknownOnesAreReported) {
    const std::string threads =
        R"(<Thread name="side"><Action type="t-note" id="side"/><Action type="goto-label" label="end"/>)"
        R"(<Action type="t-note" id="side never"/></Thread>)";
    Read(OnePage(
        R"(<Action type="goto-label" label="skip"/>)" + N("skipped") +
            R"(<Action type="label" name="skip"/>)" + N("a") + R"(<Action type="goto-label" label=""/>)" +
            R"(<Action type="goto-label" label="nowhere"/>)" + R"(<Action type="thread" thread="side"/>)" +
            N("after thread") + R"(<Action type="label" name="end"/>)" + N("end") +
            R"(<Action type="wait" mode="user"/>)",
        threads));
    Start();
    Frames(2);
    EXPECT_EQ(TakeNotes(), Notes{"a"}); // the thread's actions start in the following frame
    EXPECT_EQ(Reports("Error: Action failed (Go to label): Invalid destination"), 2);
    Frames(3);
    // The thread jumps to a label of the page's list: the thread is dropped there.
    EXPECT_EQ(TakeNotes(), (Notes{"side", "end"}));
    EXPECT_EQ(player->GetActionRunner()->GetContexts().size(), 1u);
    EXPECT_NE(Wait(), nullptr);
}

TEST_F(Flow, ThreadsRunBeforeTheRestOfTheirListAndUnknownOnesAreReported) {
    const std::string threads =
        R"(<Thread name="t"><Action type="t-note" id="t1"/><Action type="wait" mode="user"/><Action type="t-note" id="t2"/></Thread>)"
        R"(<Thread name="empty"/>)";
    Read(OnePage(R"(<Action type="thread" thread="empty"/>)" + N("a") +
                     R"(<Action type="thread" thread="t"/>)" + N("b") +
                     R"(<Action type="thread" thread="other"/>)" + N("c") +
                     R"(<Action type="wait" mode="user"/>)",
                 threads));
    Start();
    Frame();
    // A thread without actions plays nothing and the list goes straight on.
    EXPECT_EQ(TakeNotes(), Notes{"a"});
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"t1"});
    Click();
    Frames(3);
    EXPECT_EQ(TakeNotes(), (Notes{"t2", "b", "c"}));
    EXPECT_EQ(Reports("Error: Action failed (Play thread): Thread not found"), 1);
    EXPECT_NE(Wait(), nullptr);
}

// Notes the pages the player enters and the end of the story.
struct PageWatch : qrObserver<vylStoryPlayer> {
    Notes entered;
    bool ended = false;
    void OnPageEntered(vylPage* page) override { entered.push_back(page->GetName()); }
    void OnStoryEnded() override { ended = true; }
};

TEST_F(Flow, GotoMovesToPagesByUidAndCodeAndReportsWhatLeadsNowhere) {
    Read(R"(<Story>
      <Chapter name="One">
        <Page name="p1" uid="11"><Action type="goto" page-uid="12" page-name="Two, p3"/><Action type="t-note" id="never"/></Page>
        <Page name="p2" uid="12"><Action type="t-note" id="p2"/><Action type="goto" page-uid="1"/><Action type="t-note" id="p2 end"/>
          <Action type="goto" page-uid="0"/><Action type="goto" page-uid="999"/><Action type="goto" page-uid="2"/></Page>
      </Chapter>
      <Chapter name="Two">
        <Page name="p3" uid="21"><Action type="t-note" id="p3"/><Action type="goto" page-uid="1"/></Page>
        <Page name="p4" uid="22"><Action type="t-note" id="p4"/><Action type="goto" page-uid="2"/><Action type="t-note" id="p4 end"/>
          <Action type="exit"/><Action type="t-note" id="after exit"/></Page>
      </Chapter>
    </Story>)");
    Start();
    PageWatch pages;
    player->AddObserver(&pages);
    Frames(10);
    player->RemoveObserver(&pages);
    // The uid wins over the name; nothing after a goto runs; the next page of a chapter's last
    // page, 0, an unknown uid and the next chapter of the last one lead nowhere.
    EXPECT_EQ(pages.entered, (Notes{"p2", "p3", "p4"}));
    EXPECT_EQ(TakeNotes(), (Notes{"p2", "p2 end", "p3", "p4", "p4 end"}));
    EXPECT_EQ(Reports("Error: Action failed (Go to page): Invalid destination"), 4);
    EXPECT_TRUE(pages.ended);
    EXPECT_FALSE(player->IsRunning());
}

TEST_F(Flow, GotoThePreviousPageGoesBackToWhereTheReaderCameFrom) {
    Read(R"(<Story><Chapter name="One">
        <Page name="p1" uid="11"><Action type="t-note" id="p1"/><Action type="wait" mode="user"/><Action type="goto" page-uid="12"/></Page>
        <Page name="p2" uid="12"><Action type="t-note" id="p2"/><Action type="goto" page-uid="3"/></Page>
      </Chapter></Story>)");
    Start();
    PageWatch pages;
    player->AddObserver(&pages);
    Frames(2);
    EXPECT_EQ(TakeNotes(), Notes{"p1"});
    Click();
    Frames(4);
    player->RemoveObserver(&pages);
    EXPECT_EQ(pages.entered, (Notes{"p2", "p1"}));
    EXPECT_EQ(TakeNotes(), (Notes{"p2", "p1"}));
    EXPECT_NE(Wait(), nullptr);
}

TEST_F(Flow, TheFlowActionsWriteTheirAttributes) {
    const std::string elements =
        R"(<Action type="goto" page-uid="12" page-name="One, p2"/>)"
        R"(<Action type="thread" thread="side"/><Action type="goto-label" label="end"/>)"
        R"(<Action type="exit"/><Action type="label" name="end"/>)"
        R"(<Action type="wait" mode="user" time="0" skip="false"/>)";
    qrXML in;
    ASSERT_TRUE(in.Parse("<Page>" + elements + "</Page>"));
    vylActionList list;
    list.Load(&in);
    qrXML out("Page");
    list.Save(&out);
    qrXML printed;
    ASSERT_TRUE(printed.Parse("<Page>" + elements + "</Page>"));
    EXPECT_EQ(out.ToString(), printed.ToString());
    qrXML bare;
    ASSERT_TRUE(bare.Parse(
        R"(<Page><Action type="goto"/><Action type="thread"/><Action type="goto-label"/></Page>)"));
    list.Load(&bare);
    qrXML defaults("Page");
    list.Save(&defaults);
    EXPECT_EQ(defaults.ToString(),
              "<Page>\n\t<Action type=\"goto\" page-uid=\"0\" page-name=\"\"/>\n"
              "\t<Action type=\"thread\" thread=\"\"/>\n\t<Action type=\"goto-label\" label=\"\"/>\n"
              "</Page>\n");
    EXPECT_EQ(list.GetAction(0)->GetCaption(), "Go to page ...");
    EXPECT_EQ(list.GetAction(1)->GetCaption(), "Play thread ...");
    EXPECT_EQ(list.GetAction(2)->GetCaption(), "Go to label ...");
}

} // namespace
