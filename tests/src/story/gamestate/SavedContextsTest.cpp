// Saving and loading again and again while a thread plays, played through the story application
// with scripts and the real saved games: the thread played again from the story's update, from
// its own actions or from a button's click takes the context a load restored, so every save is
// written and the runner never runs more than the page's own lists; and games an older player
// saved, with copies of the thread stacked under it, load and save again within them.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <regex>
#include <string>
#include <vector>

#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylActionContext.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace {

// How the thread "Blink" is played again before it ends.
enum class Again { kUpdate, kItself, kButton };

// "Hall" plays "Blink", four waits of a fifth of a second, and waits long itself; `pages` - 1 pages
// follow it. The story's update plays it again every fifth frame, or the thread plays itself
// after its first wait, or the button "Hint" over the middle of the stage plays it. `before` are
// threads of Hall's before Blink.
std::string ThreadStory(Again again, int pages, const std::string& before = "") {
    const std::string wait = R"(<Action type="wait" mode="time" time="0.2"/>)";
    const std::string itself = again == Again::kItself ? R"(<Action type="thread" thread="Blink"/>)" : "";
    const std::string hint =
        again == Again::kButton
            ? R"(<Button name="Hint" position="400,300" pivot="50,20" size="100,40" action="thread" thread="Blink"><Pressed/></Button>)"
            : "";
    std::string story =
        R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main">)" + hint +
        R"(</Layer></Scene>)" + before + R"(<Thread name="Blink">)" + wait + itself + wait + wait + wait +
        R"(</Thread><Action type="thread" thread="Blink"/>
        <Action type="wait" mode="time" time="1000"/><Action type="wait" mode="time" time="1000"/></Page>)";
    for (int page = 2; page <= pages; ++page)
        story += "<Page name=\"P" + std::to_string(page) + "\" uid=\"" + std::to_string(10 + page) +
                 R"("><Action type="wait" mode="time" time="1000"/></Page>)";
    return story + "</Chapter></Story>";
}

const char* const kEveryFifthFrame =
    "uint frames = 0; event Novel.OnUpdate { if (++frames % 5 == 0) Novel.PlayThread('Blink'); }";

class SavedContextsTest : public PlayedStoryFixture {
protected:
    void Play(Again again, int pages) {
        PlayStory(ThreadStory(again, pages), again == Again::kUpdate ? kEveryFifthFrame : "",
                  {.saves = true});
    }
    vylWxGameStateProvider& Provider() const {
        return *dynamic_cast<vylWxGameStateProvider*>(app->GetGameStateManager().GetProvider());
    }
    const std::list<vylActionContext>& Running() const {
        return app->GetStoryPlayer().GetActionRunner()->GetContexts();
    }
    // Whether each context runs one of the page's own lists, none of them twice (no copy).
    ::testing::AssertionResult RunsThePagesOwnLists() const {
        const vylPage* page = Story().GetCurrentPage();
        std::vector<const vylActionList*> lists{&page->GetActionList()};
        for (const auto& thread : page->GetThreads())
            lists.push_back(thread.get());
        for (const vylActionContext& context : Running()) {
            const auto own = std::find(lists.begin(), lists.end(), context.list);
            if (own == lists.end()) return ::testing::AssertionFailure() << "a context runs a copy";
            *own = nullptr;
        }
        return ::testing::AssertionSuccess();
    }
    static void Click() {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
    }
};

// A reader saves and loads again and again while "Blink" is played again before it ends, on a
// story of one page or of twenty: every save is written, and after every load the runner runs
// the page's own lists, which playing the thread again replaces rather than stacks beside.
TEST_F(SavedContextsTest, EverySaveOfAThreadPlayedAgainIsWrittenHoweverOftenItLoads) {
    const struct {
        const char* what;
        Again again;
        int pages;
    } rows[] = {
        {"from the story's update", Again::kUpdate, 1},
        {"from the story's update, of twenty pages", Again::kUpdate, 20},
        {"from its own actions", Again::kItself, 1},
        {"from a button's click, of two pages", Again::kButton, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Play(row.again, row.pages);
        const std::size_t lists = Story().CountActionLists();
        for (int round = 1; round <= 25; ++round) {
            SCOPED_TRACE(round);
            if (row.again == Again::kButton) Click();
            Frames(7);
            ASSERT_TRUE(app->GetGameStateManager().SaveState(1, ""));
            ASSERT_TRUE(app->GetGameStateManager().LoadState(1));
            if (row.again == Again::kButton) Click();
            Frames(3);
            ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Hall");
            EXPECT_LE(Running().size(), lists);
            EXPECT_TRUE(RunsThePagesOwnLists());
        }
        EXPECT_EQ(LogText().find("Unable to save game"), std::string::npos) << LogText();
        EXPECT_TRUE(Playing());
    }
}

// Games the player before this one saved after ten loads, or three, with that many copies of
// "Blink" stacked under it: they load with the page's list and the thread alone, the thread
// where the topmost copy stood, and the next save holds those two, each named.
TEST_F(SavedContextsTest, AGameAnOlderPlayerStackedLoadsWithinThePagesLists) {
    for (const int stacked : {3, 10}) {
        SCOPED_TRACE(stacked);
        Play(Again::kButton, 1);
        Frames(30);
        ASSERT_TRUE(app->GetGameStateManager().SaveState(1, ""));
        qrXML index = *Provider().GetStateInfo(1)->GetDocument();
        ASSERT_TRUE(index.EnterChild("Actions") && index.EnterChild("Context"));
        const std::string page = index.ElementToString();
        ASSERT_TRUE(index.NextSibling("Context"));
        const int at = index.ReadInt("index", -1);
        ASSERT_GT(at, 0);
        const std::string thread = index.ElementToString();
        ASSERT_FALSE(index.NextSibling("Context"));
        index.LeaveChild();
        // The copies below the top stood at the thread's first action when it was played again.
        std::string older = storytest::WithoutListNames(page);
        const std::string copy = storytest::WithoutListNames(thread);
        for (int i = 1; i < stacked; ++i)
            older += std::regex_replace(copy, std::regex(R"(index="[0-9]+")"), R"(index="0")");
        older += copy;
        index.ReplaceWith(storytest::Parse("<Actions>" + older + "</Actions>"));
        index.LeaveChild();
        index.WriteInt("slot", 2);
        std::string why;
        ASSERT_TRUE(vylSaveFile::Write("Save/Older.sav", index, "", "", why)) << why;
        Provider().Scan("Save/", vylProjectManager::Instance()->GetProjectId());

        ASSERT_TRUE(app->GetGameStateManager().LoadState(2));
        ASSERT_EQ(Running().size(), 2u);
        EXPECT_TRUE(RunsThePagesOwnLists());
        EXPECT_EQ(Running().front().list, Story().GetCurrentPage()->FindThread("Blink"));
        EXPECT_EQ(Running().front().index, at);
        Frames(12);
        ASSERT_TRUE(app->GetGameStateManager().SaveState(3, ""));
        qrXML again = *Provider().GetStateInfo(3)->GetDocument();
        ASSERT_TRUE(again.EnterChild("Actions"));
        EXPECT_EQ(again.CountChildren("Context"), 2);
        const std::string saved = again.ElementToString();
        EXPECT_NE(saved.find(R"(list="page")"), std::string::npos) << saved;
        EXPECT_NE(saved.find(R"(list="thread" thread="0")"), std::string::npos) << saved;
        Frames(60);
        EXPECT_TRUE(Playing());
    }
}

// The story changed between the save and the load: a thread "Knock" now stands before "Blink",
// where the save, which names Blink by its place among the page's threads, found it. The load
// restores Blink's context onto Blink, which still holds the actions it saved, where it stood;
// never onto Knock, which plays nothing until it is played.
TEST_F(SavedContextsTest, AThreadAChangedStoryMovedIsFoundByWhatItHolds) {
    const std::string knock = R"(<Thread name="Knock"><Action type="wait" mode="time" time="0.5"/></Thread>)";
    Play(Again::kButton, 1);
    Frames(20);
    ASSERT_TRUE(app->GetGameStateManager().SaveState(1, ""));
    ASSERT_EQ(Running().size(), 2u);
    const int at = Running().front().index;
    ASSERT_GT(at, 0);
    qrXML index = *Provider().GetStateInfo(1)->GetDocument();
    ASSERT_TRUE(index.EnterChild("Actions"));
    ASSERT_NE(index.ElementToString().find(R"(list="thread" thread="0")"), std::string::npos);

    PlayStory(ThreadStory(Again::kButton, 1, knock), "", {.saves = true});
    ASSERT_TRUE(app->GetGameStateManager().LoadState(1));
    const vylPage* hall = Story().GetCurrentPage();
    ASSERT_EQ(Running().size(), 2u);
    EXPECT_EQ(Running().front().list, hall->FindThread("Blink"));
    EXPECT_EQ(Running().front().index, at);
    EXPECT_EQ(Running().back().list, &hall->GetActionList());
    Frames(60);
    EXPECT_TRUE(Playing());
}

} // namespace
