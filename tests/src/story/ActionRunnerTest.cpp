#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "TestActions.h"
#include "core/qrXML.h"
#include "story/vylActionList.h"
#include "story/vylActionRunner.h"

namespace {

using Lines = std::vector<std::string>;

std::string I(const std::string& id) {
    return "<Action type=\"t-instant\" id=\"" + id + "\"/>";
}
std::string B(const std::string& id, int ticks) {
    return "<Action type=\"t-block\" id=\"" + id + "\" ticks=\"" + std::to_string(ticks) + "\"/>";
}
std::string L(const std::string& name) {
    return "<Action type=\"label\" name=\"" + name + "\"/>";
}
std::string H(const std::string& hook) {
    return "<Action type=\"t-hook\" hook=\"" + hook + "\"/>";
}

class ActionRunner : public ::testing::Test {
protected:
    void SetUp() override { test::RegisterTestActions(); }
    void TearDown() override { test::HookAction::Hooks().clear(); }

    static std::unique_ptr<vylActionList> List(const std::string& children) {
        qrXML xml;
        EXPECT_TRUE(xml.Parse("<Page>" + children + "</Page>"));
        auto list = std::make_unique<vylActionList>();
        list->Load(&xml);
        return list;
    }
    // The journal since the last call.
    static Lines Take() {
        Lines lines = test::Journal();
        test::Journal().clear();
        return lines;
    }
    static std::string Saved(const vylActionRunner& runner) {
        qrXML xml("Actions");
        runner.Save(&xml);
        return xml.ToString();
    }
    static void Restore(vylActionRunner& runner, const std::string& text) {
        qrXML xml;
        ASSERT_TRUE(xml.Parse(text));
        runner.Load(&xml);
        EXPECT_EQ(xml.GetName(), "Actions");
    }

    test::ScopedStoryServices services;
    vylActionRunner runner;
};

TEST_F(ActionRunner, InstantActionsRunInOneUpdateAndBlockingOnesAreTicked) {
    auto page = List(I("a") + I("b") + I("c") + B("w", 2) + I("d") + B("e", 1));
    runner.PushContext(page.get(), 7);
    runner.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"run a", "run b", "run c", "start w"}));
    EXPECT_EQ(runner.GetCurrentAction(), page->GetAction(3));
    runner.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"tick w"}));
    runner.Update(0.1f); // done: the next ones start in the same update
    EXPECT_EQ(Take(), (Lines{"tick w", "run d", "start e"}));
    runner.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"tick e"}));
    EXPECT_TRUE(runner.IsEmpty());
    runner.Update(0.1f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ActionRunner, NestedListsHandOverAsTheirLastActionEnds) {
    auto page = List(B("p", 2) + I("after"));
    auto thread = List(I("t"));
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    runner.PushContext(thread.get(), 2);
    // A list ending with an instant action: the one below goes on only at the next update.
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"start p", "run t"}));
    EXPECT_EQ(runner.GetContexts().size(), 1u);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"tick p"}));

    // A list ending with a blocking action: the one below is ticked in the same update.
    auto blockingThread = List(B("bt", 1));
    runner.PushContext(blockingThread.get(), 3);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"start bt"}));
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"tick bt", "tick p", "run after"}));
    EXPECT_TRUE(runner.IsEmpty());

    // An empty list leaves at its first update.
    auto empty = List("");
    runner.PushContext(empty.get(), 4);
    runner.Update(0);
    EXPECT_TRUE(runner.IsEmpty());
}

TEST_F(ActionRunner, SkipReachesTheCurrentActionOrAdvances) {
    auto page = List(B("a", 100) + B("b", 100) + I("c"));
    runner.Skip(false); // nothing runs: nothing happens
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    runner.Skip(false);
    EXPECT_EQ(Take(), (Lines{"start a", "skip a"}));
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"tick a", "start b"}));
    runner.Skip(true); // b is left unfinished
    EXPECT_EQ(runner.GetCurrentAction(), nullptr);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"run c"}));
    EXPECT_TRUE(runner.IsEmpty());
}

TEST_F(ActionRunner, PushingARunningListRestartsItOnTopAndPopsGoByOwner) {
    auto page = List(B("p", 5));
    auto thread = List(B("t1", 5) + B("t2", 5));
    runner.PushContext(page.get(), 1);
    runner.PushContext(thread.get(), 2);
    runner.Update(0);
    runner.Skip(true);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"start t1", "start t2"}));
    runner.PushContext(page.get(), 3);
    ASSERT_EQ(runner.GetContexts().size(), 2u);
    EXPECT_EQ(runner.GetContexts().front().list, page.get());
    EXPECT_EQ(runner.GetContexts().front().index, 0);
    EXPECT_EQ(runner.GetContexts().back().list, thread.get());

    runner.PopContext(2); // not the top's owner
    EXPECT_EQ(runner.GetContexts().size(), 2u);
    runner.PopContext(3);
    EXPECT_EQ(runner.GetContexts().front().list, thread.get());
    runner.PopContext(-1);
    EXPECT_TRUE(runner.IsEmpty());
    runner.PopContext(-1);
    runner.PushContext(nullptr, 1);
    EXPECT_TRUE(runner.IsEmpty());
}

TEST_F(ActionRunner, LabelsAreFoundFromTheTopDownAndTheFirstOfAListWins) {
    auto page = List(I("p0") + L("x") + I("p2") + L("dup") + I("p4") + L("dup") + B("p6", 9));
    auto thread = List(B("t0", 9) + L("x") + I("t2") + B("t3", 9));
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    Take();
    runner.PushContext(thread.get(), 2);
    runner.Update(0);
    Take();

    EXPECT_FALSE(runner.GotoLabel("X"));
    EXPECT_FALSE(runner.GotoLabel("missing"));
    EXPECT_EQ(runner.GetContexts().size(), 2u);

    EXPECT_TRUE(runner.GotoLabel("x")); // the thread's own label wins
    EXPECT_EQ(runner.GetContexts().size(), 2u);
    EXPECT_EQ(runner.GetContexts().front().index, 1);
    EXPECT_EQ(runner.GetCurrentAction(), nullptr);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"run t2", "start t3"}));

    EXPECT_TRUE(runner.GotoLabel("dup")); // in the page: the thread goes
    ASSERT_EQ(runner.GetContexts().size(), 1u);
    EXPECT_EQ(runner.GetContexts().front().index, 3);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"run p4", "start p6"}));
}

TEST_F(ActionRunner, SavedStateRestoresEveryListWithTheTopActionResumed) {
    auto page = List(I("p0") + B("p1", 9) + I("p2"));
    auto thread = List(I("t0") + B("t1", 4) + I("t2"));
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    runner.PushContext(thread.get(), 2);
    runner.Update(0);
    Take();
    const std::string saved = Saved(runner);

    vylActionRunner restored;
    Restore(restored, saved);
    EXPECT_EQ(Take(), (Lines{"resume t1"}));
    ASSERT_EQ(restored.GetContexts().size(), 2u);
    EXPECT_EQ(restored.GetContexts().front().index, 1);
    EXPECT_EQ(restored.GetContexts().front().owner, 0);
    EXPECT_EQ(restored.GetContexts().back().index, 1);
    EXPECT_EQ(restored.GetContexts().back().current, nullptr);
    for (int i = 0; i < 4; ++i)
        restored.Update(0);
    EXPECT_EQ(Take(), (Lines{"tick t1", "tick t1", "tick t1", "tick t1", "run t2"}));
    restored.Update(0); // the page list goes on from its saved place
    EXPECT_EQ(Take(), (Lines{"start p1"}));
}

TEST_F(ActionRunner, RestoringIsTolerantOfWhatTheFileHolds) {
    vylActionRunner restored;
    Restore(restored, "<Actions>"
                      "<Context index=\"1\"/>" // no list: skipped
                      "<Context index=\"-4\"><List>" +
                          I("a") +
                          "</List></Context>" // index 0
                          "<Context index=\"99\"><CurrentAction left=\"1\"/><List>" +
                          "<Action type=\"nope\"/>" + B("b", 1) + B("c", 1) +
                          "</List></Context>"
                          "</Actions>");
    ASSERT_EQ(restored.GetContexts().size(), 2u);
    EXPECT_EQ(restored.GetContexts().front().index, 1); // placed on the last action
    EXPECT_EQ(restored.GetContexts().back().index, 0);
    EXPECT_EQ(Take(), (Lines{"resume c"}));

    Restore(restored, "<Actions/>");
    EXPECT_TRUE(restored.IsEmpty());
    Restore(restored, "<Actions><Context><List/></Context></Actions>");
    EXPECT_EQ(restored.GetContexts().size(), 1u);
    restored.Update(0);
    EXPECT_TRUE(restored.IsEmpty());
    restored.Load(nullptr);
    EXPECT_TRUE(restored.IsEmpty());
}

TEST_F(ActionRunner, AnActionSavedBeforeItStartedIsStartedAfterTheRestore) {
    auto page = List(I("a") + B("w", 9) + L("here") + I("b") + B("c", 9));
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    ASSERT_TRUE(runner.GotoLabel("here"));
    Take();
    vylActionRunner restored;
    Restore(restored, Saved(runner));
    EXPECT_TRUE(Take().empty()); // nothing resumed
    restored.Update(0);
    EXPECT_EQ(Take(), (Lines{"run b", "start c"}));
}

TEST_F(ActionRunner, AnActionThatChangesThePageIsNeverTouchedAgain) {
    // The page's list belongs to the runner (restored from a save): clearing the runner from
    // inside the action deletes the action while it runs.
    auto next = List(I("next0") + B("next1", 9));
    test::HookAction::Hooks()["goto"] = [&] {
        runner.Clear();
        runner.PushContext(next.get(), 2);
    };
    Restore(runner,
            "<Actions><Context index=\"0\"><List>" + H("goto") + I("never") + "</List></Context></Actions>");
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook goto"}));
    ASSERT_EQ(runner.GetContexts().size(), 1u);
    EXPECT_EQ(runner.GetContexts().front().list, next.get());
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"run next0", "start next1"}));

    // Ending the story from inside an action.
    test::HookAction::Hooks()["end"] = [&] { runner.Clear(); };
    auto ending = List(H("end") + I("never"));
    runner.PushContext(ending.get(), 3);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook end"}));
    EXPECT_TRUE(runner.IsEmpty());
}

TEST_F(ActionRunner, AnActionThatPlaysAThreadOrJumpsLetsTheNewPlaceRunNextUpdate) {
    auto page = List(H("thread") + I("after") + L("back") + I("end"));
    auto thread = List(I("t"));
    test::HookAction::Hooks()["thread"] = [&] {
        runner.Advance(); // as the story player plays a thread
        runner.PushContext(thread.get(), 5);
    };
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook thread"}));
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"run t"}));
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"run after", "run end"}));

    auto jumping = List(H("jump") + I("skipped") + L("target") + I("landed"));
    test::HookAction::Hooks()["jump"] = [&] { runner.GotoLabel("target"); };
    runner.PushContext(jumping.get(), 1);
    runner.Update(0);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook jump", "run landed"}));
}

// A branch that opens a screen pushes the screen's list from inside Execute without passing
// itself: once the screen's list is done the page goes on after it (it never reports done).
TEST_F(ActionRunner, AnInstantActionThatPushedAListIsPassedWhenTheListEnds) {
    auto page = List(H("screen") + I("after"));
    auto screen = List(B("s", 1));
    test::HookAction::Hooks()["screen"] = [&] { runner.PushContext(screen.get(), 50); };
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook screen"}));
    runner.Update(0);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"start s", "tick s", "run after"}));
}

// A screen's list stops at its end: neither updates, skips nor advances reach the page under
// it until the screen's owner takes it off, wherever it stands by then; a saved game leaves it
// out.
TEST_F(ActionRunner, AListThatStopsAtItsEndHoldsTheRunnerUntilItsOwnerTakesItOff) {
    auto page = List(H("screen") + B("after", 1000));
    auto screen = List(I("s"));
    auto empty = List("");
    auto thread = List(B("t", 1000));
    screen->SetStopAtEnd(true);
    empty->SetStopAtEnd(true);
    test::HookAction::Hooks()["screen"] = [&] { runner.PushScreenContext(screen.get(), 50); };
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    for (int i = 0; i < 3; ++i) {
        runner.Update(0);
        runner.Skip(false);
        runner.Advance();
    }
    EXPECT_EQ(Take(), (Lines{"hook screen", "run s"}));
    ASSERT_EQ(runner.GetContexts().size(), 2u);
    EXPECT_EQ(runner.GetCurrentAction(), nullptr);

    // A game saved meanwhile loads with its screens closed: the page goes on from where it
    // stood, its branch not run again.
    vylActionRunner restored;
    Restore(restored, Saved(runner));
    ASSERT_EQ(restored.GetContexts().size(), 1u);
    restored.Update(0);
    EXPECT_EQ(Take(), (Lines{"start after"}));

    // A second screen over the first, and a thread over both.
    runner.PushScreenContext(empty.get(), 60);
    runner.Update(0);
    runner.PushContext(thread.get(), 70);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"start t"}));
    runner.RemoveScreenContext(screen.get());
    runner.RemoveScreenContext(empty.get());
    ASSERT_EQ(runner.GetContexts().size(), 2u);
    EXPECT_EQ(runner.GetContexts().front().list, thread.get());
    runner.Skip(false);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"skip t", "tick t", "start after"}));
}

// The page's own list stops at its end when the page is a screen: a save keeps it, says so, and
// it stops there again once loaded, also when it was saved waiting there; a screen opened over
// it with the same owner is left out and leaves it alone as it closes. A context saved without
// the word (as saves were before it) runs off its end, as it did.
TEST_F(ActionRunner, APageThatStopsAtItsEndIsSavedAndRestoredStoppingThere) {
    auto page = List(B("p0", 1000) + I("p1"));
    auto screen = List(B("s", 1000));
    page->SetStopAtEnd(true);
    runner.PushContext(page.get(), 50);
    runner.Update(0);
    runner.PushScreenContext(screen.get(), 50);
    runner.Update(0);
    const std::string saved = Saved(runner);
    qrXML written;
    ASSERT_TRUE(written.Parse(saved));
    EXPECT_EQ(written.CountChildren("Context"), 1);
    ASSERT_TRUE(written.EnterChild("Context"));
    EXPECT_EQ(written.ReadInt("index", -1), 0);
    EXPECT_TRUE(written.ReadBool("stop-at-end", false));
    runner.RemoveScreenContext(page.get());
    runner.RemoveScreenContext(screen.get());
    ASSERT_EQ(runner.GetContexts().size(), 1u);
    EXPECT_EQ(runner.GetContexts().front().list, page.get());

    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "saved before the word" : "saved with it");
        std::string text = saved;
        if (older)
            text.erase(text.find(" stop-at-end=\"true\""), std::string(" stop-at-end=\"true\"").size());
        vylActionRunner restored;
        Restore(restored, text);
        Take();
        restored.Skip(false);
        for (int i = 0; i < 3; ++i)
            restored.Update(0);
        EXPECT_EQ(Take(), (Lines{"skip p0", "tick p0", "run p1"}));
        EXPECT_EQ(restored.IsEmpty(), older);
        if (older) continue;
        // Saved waiting at its end, it waits there again: its last action is over.
        vylActionRunner again;
        Restore(again, Saved(restored));
        for (int i = 0; i < 3; ++i)
            again.Update(0);
        EXPECT_EQ(Take(), Lines{});
        EXPECT_FALSE(again.IsEmpty());
    }
}

TEST_F(ActionRunner, AnActionThatRestoresAGameDoesNotPassTheRestoredAction) {
    auto page = List(I("p0") + B("p1", 2) + I("p2"));
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    const std::string saved = Saved(runner);
    runner.Clear();
    Take();

    test::HookAction::Hooks()["load"] = [&] { Restore(runner, saved); };
    auto loading = List(H("load") + I("never"));
    runner.PushContext(loading.get(), 1);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook load", "resume p1"}));
    runner.Update(0);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"tick p1", "tick p1", "run p2"}));
}

TEST_F(ActionRunner, AListDestroyedWhileRunningLeavesTheStack) {
    auto page = List(B("p", 9));
    auto thread = List(B("t", 9));
    runner.PushContext(page.get(), 1);
    runner.PushContext(thread.get(), 2);
    runner.Update(0);
    thread.reset();
    ASSERT_EQ(runner.GetContexts().size(), 1u);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"start t", "start p"}));

    // Destroyed by the action that runs from it.
    test::HookAction::Hooks()["drop"] = [&] { page.reset(); };
    page = List(H("drop") + I("never"));
    runner.PushContext(page.get(), 1);
    runner.Update(0);
    EXPECT_EQ(Take(), (Lines{"hook drop"}));
    EXPECT_TRUE(runner.IsEmpty());
}

} // namespace
