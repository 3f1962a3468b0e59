// A page that is a screen (a jump to a screen's uid made it the page), played through the story
// application with scripts: the orders that open and close screens over it, from scripts, action
// events, a thread it started and its own handler, with and without a fade, keep its actions
// running to where they stop; a screen that shares a page's uid leaves that page's actions alone;
// a game saved while the page is a screen, wherever its actions stood, loads into it with the
// contexts it saved, its own lists, playing on from there; and one that an older player saved
// there, which says nothing of where its actions stood, loads playing them from their start.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "core/qrXML.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/qrObject.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"

namespace {

using Lines = std::vector<std::string>;

// "A" (uid 50) is made the page by a jump to its uid: two actions that wait ten frames each, one
// that runs at once, then its list stops there; its thread "T" waits ten frames. "B" shares the
// uid 60 with the page "Twin" (the story says so in its log).
std::string StoryWith(const std::string& screenA) {
    return R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="Main"><Group name="table" size="4,4"/></Layer></Scene>
      <Action type="t-block" id="hall" ticks="100000"/></Page>
    <Page name="Twin" uid="60"><Action type="t-block" id="twin" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50" )" +
           screenA + R"(><Scene><Layer name="OwnA"><Group name="PanelA" size="4,4"/></Layer></Scene>
      <Action type="t-block" id="a1" ticks="10"/><Action type="t-block" id="a2" ticks="10"/>
      <Action type="t-instant" id="a3"/>
      <Thread name="T"><Action type="t-block" id="t1" ticks="10"/></Thread></Screen>
    <Screen name="B" uid="60"><Scene><Layer name="OwnB"><Group name="PanelB" size="4,4"/></Layer></Scene>
      <Action type="t-block" id="b1" ticks="100000"/></Screen>
  </Screens>
</Story>)";
}

const char* const kJumpToA = R"(<Action type="goto" page-uid="50"/>)";
const char* const kFade = R"(transition="5" transition-time="0.2")";

class PageScreenTest : public PlayedStoryFixture {
protected:
    // The story played from its first page, with the scripts built and saves kept in the
    // scratch folder.
    void Play(const std::string& scripts, const std::string& structure) {
        PlayStory(structure, scripts, {.saves = true});
    }
    // An action element run on the current scene, or a script statement; then the frame that
    // carries out the story commands it queued.
    void Take(const std::string& step) {
        if (step.front() == '<') {
            Execute(step);
            Frame();
        } else {
            Step(step);
        }
    }
    std::string Page() const {
        return Playing() && Story().GetCurrentPage() ? Story().GetCurrentPage()->GetName() : "<none>";
    }
    std::string Screen() const {
        return Story().GetCurrentScreen() ? Story().GetCurrentScreen()->GetName() : "<none>";
    }
    // Whether the live object stands in the stage tree.
    bool Drawn(const qrObject* live) const {
        for (const qrObject* at = live; at; at = at->GetParent())
            if (at == app->GetCamera()) return true;
        return false;
    }
    // What the actions did since the journal was last taken.
    static Lines TakeJournal() {
        Lines taken;
        taken.swap(test::Journal());
        return taken;
    }
    // Forty frames on, `journal` taking what the actions did meanwhile; false, with a failure
    // naming what they did, when the story ended.
    bool PlaysOn(Lines& journal) {
        Frames(40);
        journal = TakeJournal();
        if (Playing()) return true;
        ADD_FAILURE() << "the story ended; the actions did: " << Joined(journal);
        return false;
    }
    // Whether the lines hold the wanted ones in that order, others between them.
    static bool HoldsInOrder(const Lines& lines, const Lines& wanted) {
        auto at = lines.begin();
        for (const std::string& line : wanted) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end()) return false;
            ++at;
        }
        return true;
    }
    // The list each context the runner would save runs, bottom first, and where it stands: the
    // page's own ("A at 1"), a thread of the page's, by name, or a copy.
    Lines Contexts() const {
        Lines contexts;
        const vylPage* page = Story().GetCurrentPage();
        const auto& running = app->GetStoryPlayer().GetActionRunner()->GetContexts();
        for (auto context = running.rbegin(); context != running.rend(); ++context) {
            if (context->screen) continue;
            std::string list = context->list == &page->GetActionList() ? page->GetName() : "a copy";
            for (const auto& thread : page->GetThreads())
                if (context->list == static_cast<const vylActionList*>(thread.get()))
                    list = thread->GetName();
            contexts.push_back(list + " at " + std::to_string(context->index));
        }
        return contexts;
    }
    // The same of the contexts a saved game holds, as it names their lists.
    Lines ContextsSaved(int slot) const {
        Lines contexts;
        qrXML index = *app->GetGameStateManager().GetProvider()->GetStateInfo(slot)->GetDocument();
        const vylPage* page = Story().ResolveDestination(index.ReadInt("page-uid", 0));
        if (!page || !index.EnterChild("Actions") || !index.EnterChild("Context")) return contexts;
        do {
            const std::string kind = index.ReadString("list", "");
            std::string list = kind == "page" ? page->GetName() : "a copy";
            auto thread = page->GetThreads().begin();
            if (kind == "thread" && index.ReadInt("thread", -1) >= 0) {
                std::advance(thread,
                             std::min<std::size_t>(index.ReadInt("thread", 0), page->GetThreads().size()));
                if (thread != page->GetThreads().end()) list = (*thread)->GetName();
            }
            contexts.push_back(list + " at " + std::to_string(index.ReadInt("index", 0)));
        } while (index.NextSibling("Context"));
        return contexts;
    }
    static std::string Joined(const Lines& lines) {
        std::string joined;
        for (const std::string& line : lines)
            joined += line + "; ";
        return joined;
    }
};

// Each order, played from the first page, leaves the page it reached with no screen open over
// it, and the page's actions play on to where its list stops, or wait where they were. Opening
// "A" over itself while it is the page is left out with a line, and the page still draws its own
// objects.
TEST_F(PageScreenTest, OrdersOverAPageThatIsAScreenKeepItsActions) {
    struct Order {
        const char* what;
        const char* screenA;
        const char* scripts;
        Lines steps;
        std::string page;
        Lines after;   // what the actions do from the last step on, in order
        bool refusesA; // the open of "A" over itself is left out with a line
    };
    const Order orders[] = {
        {"A opened over itself and closed",
         "",
         "",
         {kJumpToA, "Novel.OpenScreen('A');", "Novel.CloseScreen();"},
         "A",
         {"start a2", "run a3"},
         true},
        {"A, which fades, opened over itself and closed",
         kFade,
         "",
         {kJumpToA, "Novel.OpenScreen('A');", "Novel.CloseScreen();"},
         "A",
         {"start a2", "run a3"},
         true},
        {"action events open A over itself and close the top screen",
         "",
         "",
         {kJumpToA, R"(<Action type="if"><Else action="open-screen" screen="A"/></Action>)",
          R"(<Action type="if"><Else action="close-screen"/></Action>)"},
         "A",
         {"start a2", "run a3"},
         true},
        {"A opened over itself and closed while a thread A started runs",
         kFade,
         "",
         {kJumpToA, "Novel.PlayThread('T');", "Novel.OpenScreen('A');", "Novel.CloseScreen();"},
         "A",
         {"tick t1", "start a2", "run a3"},
         true},
        {"A's OnEnter opens A, then the top screen closes",
         "",
         "event A.OnEnter { Novel.OpenScreen('A'); }",
         {kJumpToA, "Novel.CloseScreen();"},
         "A",
         {"start a2", "run a3"},
         true},
        {"B, which shares Twin's uid, opened over Twin and closed",
         "",
         "",
         {R"(<Action type="goto" page-uid="60"/>)", "Novel.OpenScreen('B');", "Novel.CloseScreen();"},
         "Twin",
         {"tick twin"},
         false},
        {"a page change to Twin while B, which shares its uid, stands open",
         "",
         "",
         {"Novel.OpenScreen('B');", "Novel.ChangePage(Novel.GetPage('Twin'));"},
         "Twin",
         {"start twin", "tick twin"},
         false},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.what);
        Play(order.scripts, StoryWith(order.screenA));
        for (std::size_t i = 0; i + 1 < order.steps.size(); ++i)
            Take(order.steps[i]);
        TakeJournal();
        Take(order.steps.back());
        Lines journal;
        if (!PlaysOn(journal)) continue;
        EXPECT_EQ(Page(), order.page);
        EXPECT_EQ(Screen(), "<none>");
        EXPECT_TRUE(HoldsInOrder(journal, order.after)) << Joined(journal);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "run a3"), order.page == "A" ? 1 : 0);
        const bool refused =
            LogText().find("Story: the screen \"A\" is the page: opening it over itself is left out, and the "
                           "story goes on") != std::string::npos;
        EXPECT_EQ(refused, order.refusesA);
        if (order.page != "A") continue;
        const vylObject* panel = Story().GetCurrentPage()->GetScene().FindObject("PanelA");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(Drawn(panel->GetInstance()));
    }
}

// A game saved while "A" is the page, wherever its actions stand, loads into "A" playing on from
// there, with the screens closed: the runner runs the page's lists it saved, where they stood and
// nothing else, the action saved runs again from its start and the ones after it follow, to where
// the list stops, which the story then waits at as it did before the save.
TEST_F(PageScreenTest, AGameSavedWhileThePageIsAScreenLoadsIntoItPlayingOn) {
    struct Case {
        const char* what;
        Lines steps;
        int framesBeforeSave;
        Lines afterLoad; // what the actions do once the game is loaded
    };
    const Case cases[] = {
        {"while its first action waits", {kJumpToA}, 3, {"resume a1", "tick a1", "start a2", "run a3"}},
        {"while a thread it started waits",
         {kJumpToA, "Novel.PlayThread('T');"},
         3,
         {"resume t1", "tick t1", "start a2", "run a3"}},
        {"while B stands open over it",
         {kJumpToA, "Novel.OpenScreen('B');"},
         3,
         {"resume a1", "tick a1", "start a2", "run a3"}},
        {"stopped at the end of its list", {kJumpToA}, 40, {}},
    };
    // A slot each: the saves of the cases before stay in the folder.
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++slot;
        Play("", StoryWith(""));
        for (const std::string& step : c.steps)
            Take(step);
        Frames(c.framesBeforeSave);
        Take("Novel.SaveGameState(" + std::to_string(slot) + ");");
        ASSERT_TRUE(app->GetGameStateManager().GetProvider()->HasState(slot));
        const Lines saved = ContextsSaved(slot);
        EXPECT_FALSE(saved.empty());
        Frames(2);
        TakeJournal();
        Take("Novel.LoadGameState(" + std::to_string(slot) + ");");
        // The page's own lists as they stood, and nothing under them.
        EXPECT_EQ(Contexts(), saved) << Joined(Contexts()) << " for " << Joined(saved);
        Lines journal;
        if (!PlaysOn(journal)) continue;
        EXPECT_EQ(Page(), "A");
        EXPECT_EQ(Screen(), "<none>");
        if (c.afterLoad.empty()) {
            EXPECT_EQ(journal, Lines{});
        } else {
            EXPECT_TRUE(HoldsInOrder(journal, c.afterLoad)) << Joined(journal);
        }
        EXPECT_LE(std::count(journal.begin(), journal.end(), "run a3"), 1);
        // What the screen was doing stays behind (it ticks in the frame that loads, before the load).
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "resume b1"), 0);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "start b1"), 0);
        // It waits at the end of its list as before the save, until the reader goes elsewhere.
        Frames(10);
        EXPECT_EQ(TakeJournal(), Lines{});
        Take("Novel.ChangePage(Novel.GetPage('Hall'));");
        Frames(1);
        EXPECT_EQ(Page(), "Hall");
        EXPECT_EQ(TakeJournal(), Lines{"start hall"});
    }
}

// What a player before this one saved from what the current one saves: no names of the page's
// lists, and the contexts of lists that stop at their end, which it left out (a page's own list,
// when the page is a screen), or every context, as a game saved once its page's list was over
// holds none. As slot `to`.
void WriteAsAnOlderPlayer(vylWxGameStateProvider& provider, int from, int to, bool keepsNone) {
    qrXML index = *provider.GetStateInfo(from)->GetDocument();
    index.WriteInt("slot", to);
    ASSERT_TRUE(index.EnterChild("Actions"));
    std::string kept;
    if (!keepsNone && index.EnterChild("Context")) {
        do {
            if (!index.ReadBool("stop-at-end", false)) kept += index.ElementToString();
        } while (index.NextSibling("Context"));
        index.LeaveChild();
    }
    index.ReplaceWith(storytest::Parse("<Actions>" + storytest::WithoutListNames(kept) + "</Actions>"));
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Older" + std::to_string(to) + ".sav", index, "", "", why)) << why;
    provider.Scan("Save/", vylProjectManager::Instance()->GetProjectId());
}

// A game that the player before this one saved while "A" was the page holds nothing of the page's
// own list: it loads into "A" with its actions played from their start, under a thread the save
// holds, to where the list stops, which the story waits at, and log.txt says so. A game saved
// on an ordinary page once its list was over holds no actions either, and goes on to the next
// page as before.
TEST_F(PageScreenTest, AGameAnOlderPlayerSavedWhileThePageWasAScreenPlaysItsActionsFromTheirStart) {
    struct Case {
        const char* what;
        Lines steps;
        bool keepsNone;
        std::string page;
        Lines afterLoad; // what the actions do once the game is loaded
    };
    const Case cases[] = {
        {"while its first action waited",
         {kJumpToA},
         false,
         "A",
         {"start a1", "tick a1", "start a2", "run a3"}},
        {"while a thread it started waited",
         {kJumpToA, "Novel.PlayThread('T');"},
         false,
         "A",
         {"resume t1", "tick t1", "start a1", "tick a1", "start a2", "run a3"}},
        {"while B stood open over it",
         {kJumpToA, "Novel.OpenScreen('B');"},
         false,
         "A",
         {"start a1", "tick a1", "start a2", "run a3"}},
        {"on Hall, its list over", {}, true, "Twin", {"start twin"}},
    };
    int slot = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++slot;
        Play("", StoryWith(""));
        auto* provider = dynamic_cast<vylWxGameStateProvider*>(app->GetGameStateManager().GetProvider());
        ASSERT_NE(provider, nullptr);
        for (const std::string& step : c.steps)
            Take(step);
        Frames(3);
        Take("Novel.SaveGameState(1);");
        WriteAsAnOlderPlayer(*provider, 1, slot, c.keepsNone);
        ASSERT_TRUE(provider->HasState(slot));
        Take("Novel.ChangePage(Novel.GetPage('Hall'));");
        TakeJournal();
        Take("Novel.LoadGameState(" + std::to_string(slot) + ");");
        Lines journal;
        if (!PlaysOn(journal)) continue;
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(Screen(), "<none>");
        EXPECT_TRUE(HoldsInOrder(journal, c.afterLoad)) << Joined(journal);
        EXPECT_LE(std::count(journal.begin(), journal.end(), "start a1"), 1);
        const bool said = LogText().find("Save/Older" + std::to_string(slot) +
                                         ".sav does not say where the actions of its page, the screen \"A\", "
                                         "stood: they play from their start") != std::string::npos;
        EXPECT_EQ(said, c.page == "A");
        if (c.page != "A") continue;
        // It waits at the end of its list, until the reader goes elsewhere.
        Frames(10);
        EXPECT_EQ(TakeJournal(), Lines{});
        Take("Novel.ChangePage(Novel.GetPage('Hall'));");
        EXPECT_EQ(Page(), "Hall");
    }
}

} // namespace
