// The story structure: reading and writing "Story" with global layers, chapters, screens and
// cast; page uids; successors and destinations; the current page and positions; the stage and
// the stack of open screens.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "core/qrDebug.h"
#include "scene/qrObject.h"
#include "story/vylActor.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"

namespace {

using storytest::Parse;

// The tests count on this shape: the second chapter has neither name nor pages, so the page order
// has a gap to cross; only p4 brings its own uid, so the others show how uids are handed out; p1
// shows both the global layer and one of its own; and the second screen leaves out its transition
// attributes.
const char* const kStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="Clock"/></Layer></Global>
  <Chapter name="One">
    <Page name="p1"><Scene><Layer name="HUD" import="true"/><Layer name="Own"><Group name="Door"/></Layer></Scene></Page>
    <Page name="p2"/>
    <Page name="p3"/>
  </Chapter>
  <Chapter closed="true"/>
  <Chapter name="Three"><Page name="p4" uid="40"/><Page name="p5"/></Chapter>
  <Screens>
    <Screen name="menu" uid="50" exclusive="true" transition="5" transition-time="0.25">
      <Scene><Layer><Group name="Panel"/></Layer></Scene>
      <Action type="t-instant" id="m"/>
    </Screen>
    <Screen name="status" uid="51"/>
  </Screens>
  <Cast><Member id="hero" name="Hero" color="#FF0000"><Group name="HeroSprite" size="10,10"/></Member></Cast>
</Story>)";

// Each test starts with kStory read and no current page. The fixture observes the story only after
// reading it, so events holds nothing from the read itself.
class StoryManagerTest : public ::testing::Test, public qrObserver<vylStoryManager> {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    StoryManagerTest() {
        test::RegisterTestActions();
        qrXML xml = Parse(kStory);
        story.ReadStructure(&xml);
        story.AddObserver(this);
    }
    // The fixture stops observing before the reset, so that no page change made by the reset can
    // call into an object that is being destroyed.
    ~StoryManagerTest() override {
        story.RemoveObserver(this);
        story.Reset();
        qrDebug::Destroy();
    }
    void OnCurrentPageChanging(vylPage* oldPage) override { events.push_back("changing " + Name(oldPage)); }
    void OnCurrentPageChanged(vylPage* newPage) override { events.push_back("changed " + Name(newPage)); }
    static std::string Name(const vylPage* page) { return page ? page->GetName() : "none"; }
    // The chapter must exist, since GetChapter gives null past the last one and the result is used
    // at once.
    vylPage* Page(unsigned chapter, unsigned index) const {
        return story.GetChapter(chapter)->GetPage(index);
    }
    // The cast is unchecked, so only the uid of a screen may be passed. An unknown uid gives null,
    // which stays null through the cast.
    vylScreenPage* Screen(std::int32_t uid) const {
        return static_cast<vylScreenPage*>(story.ResolveDestination(uid));
    }

    // Members are destroyed in reverse order, so the services and the working directory, declared
    // first, outlive the story.
    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    vylStoryManager story;
    std::vector<std::string> events;
};

TEST_F(StoryManagerTest, TheStructureIsReadWithItsPartsAndWrittenBackAsRead) {
    ASSERT_EQ(story.GetChapterCount(), 3u);
    EXPECT_EQ(story.GetChapter(3), nullptr);
    EXPECT_EQ(story.GetChapter(1)->GetName(), "");
    EXPECT_TRUE(story.GetChapter(1)->IsClosed());
    // Uids: the counter first grows by the chapter's pages (10 + 3), pages without one take it.
    EXPECT_EQ(Page(0, 0)->GetUID(), 13);
    EXPECT_EQ(Page(0, 1)->GetUID(), 14);
    EXPECT_EQ(Page(0, 2)->GetUID(), 15);
    EXPECT_EQ(Page(2, 0)->GetUID(), 40);
    EXPECT_EQ(Page(2, 1)->GetUID(), 41); // above the uid read before it
    EXPECT_EQ(Page(0, 0)->GetChapter(), story.GetChapter(0));

    vylSceneLayer* hud = story.FindGlobalLayer("HUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->IsShared());
    // The imported layer is the global layer itself and not a copy, so whatever changes it changes
    // it for all pages and screens that import it.
    EXPECT_EQ(Page(0, 0)->GetScene().GetLayer("HUD"), hud);
    ASSERT_EQ(story.GetScreens().size(), 2u);
    vylScreenPage* menu = Screen(50);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetPageKind(), 1);
    EXPECT_TRUE(menu->IsExclusive());
    EXPECT_EQ(menu->GetTransitionType(), 5);
    EXPECT_EQ(menu->GetTransitionTime(), 0.25f);
    EXPECT_EQ(Screen(51)->GetTransitionTime(), 0.0f); // read without "transition-time"
    // The two defaults differ: a screen made in code starts at 0.5, while one read without the
    // attribute gets 0.
    EXPECT_EQ(vylScreenPage().GetTransitionTime(), 0.5f);
    ASSERT_NE(story.GetCast().GetMember("hero"), nullptr);
    EXPECT_EQ(story.GetCast().GetMember("hero")->GetName(), "Hero");

    std::list<vylPage*> pages;
    story.CollectPages(pages);
    // Three pages in the first chapter and two in the third; the two screens are not collected.
    EXPECT_EQ(pages.size(), 5u);

    // The story is written, read into a second manager and written again. Comparing the two
    // written texts, rather than either with kStory, keeps the layout of the literal out of the
    // test.
    qrXML written("Story");
    story.WriteStructure(&written);
    vylStoryManager again;
    qrXML reread = Parse(written.ToString());
    again.ReadStructure(&reread);
    qrXML rewritten("Story");
    again.WriteStructure(&rewritten);
    EXPECT_EQ(rewritten.ToString(), written.ToString());
    EXPECT_EQ(rewritten.GetName(), "Story");
    // Writing leaves the cursor on the root, so the chapters can be entered from here. An open
    // chapter has no "closed" attribute at all; only the second one carries it.
    ASSERT_TRUE(rewritten.EnterChild("Chapter"));
    EXPECT_FALSE(rewritten.HasAttribute("closed"));
    ASSERT_TRUE(rewritten.NextSibling("Chapter"));
    EXPECT_EQ(rewritten.ReadString("closed", ""), "true");
}

TEST_F(StoryManagerTest, TwoPagesGivenOneUidAreReported) {
    qrXML xml =
        Parse(R"(<Story><Chapter><Page name="a" uid="70"/><Page name="b" uid="70"/></Chapter></Story>)");
    story.ReadStructure(&xml);
    EXPECT_NE(test::ReadFile("log.txt").find(
                  "[Warning] Story: the page uid 70 is given to more than one page ('b')"),
              std::string::npos);
    // The clash is reported but both pages stay in the story, and a lookup by the shared uid gives
    // the one read first.
    EXPECT_EQ(story.ResolveDestination(70)->GetName(), "a");
}

TEST_F(StoryManagerTest, SuccessorsAndDestinations) {
    // The empty chapter is passed over by the story's order, not by a jump to the next chapter.
    EXPECT_EQ(story.GetNextPage(Page(0, 0)), Page(0, 1));
    EXPECT_EQ(story.GetNextPage(Page(0, 2)), Page(2, 0));
    EXPECT_EQ(story.GetNextPage(Page(2, 1)), nullptr);
    // Screens stand outside the page order, so they have no successor.
    EXPECT_EQ(story.GetNextPage(Screen(50)), nullptr);
    EXPECT_EQ(story.GetNextPage(nullptr), nullptr);

    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kNextPage), nullptr); // no current page
    // From p3, the last page of its chapter, GetNextPage gives p4 as checked above, but kNextPage
    // gives null because it stays inside the current chapter.
    story.SetCurrentPage(Page(0, 2), 0);
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kNoPage), nullptr);
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kNextPage), nullptr);    // the chapter's end
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kNextChapter), nullptr); // chapter two is empty
    story.SetCurrentPage(Page(0, 0), 0);
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kNextPage), Page(0, 1));
    EXPECT_EQ(story.ResolveDestination(14), Page(0, 1));
    EXPECT_EQ(story.ResolveDestination(51), Screen(51));
    EXPECT_EQ(story.ResolveDestination(999), nullptr);

    // The previous page is known to the player and not to the story, so it is asked for in three
    // states: without a player, with a stopped one, and with a running one.
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kPreviousPage), nullptr);
    storytest::TestPlayer player(false);
    player.previous = Page(2, 0);
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kPreviousPage), nullptr); // stopped
    player.running = true;
    EXPECT_EQ(story.ResolveDestination(vylStoryManager::kPreviousPage), Page(2, 0));
}

TEST_F(StoryManagerTest, PositionsNameTheCurrentPageOrScreen) {
    story.SetCurrentPage(Page(2, 1), 0);
    vylStoryPosition position;
    story.GetPosition(position);
    EXPECT_EQ(position.chapterName, "Three");
    EXPECT_EQ(position.pageName, "p5");
    EXPECT_EQ(position.chapterIndex, 2);
    EXPECT_EQ(position.pageIndex, 1);
    EXPECT_FALSE(position.isScreen);

    // Leaving the page first makes SetPosition cause a real change, and clearing the events
    // afterwards keeps only the two that it sends.
    story.SetCurrentPage(nullptr, 0);
    events.clear();
    story.SetPosition(position);
    EXPECT_EQ(story.GetCurrentPage(), Page(2, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"changing none", "changed p5"}));

    story.SetCurrentPage(Screen(51), 0);
    story.GetPosition(position);
    EXPECT_TRUE(position.isScreen);
    // For a screen the position is stored differently: pageIndex holds the screen's uid, 51, and
    // chapterIndex is -1.
    EXPECT_EQ(position.pageIndex, 51);
    EXPECT_EQ(position.chapterIndex, -1);
    story.SetCurrentPage(nullptr, 0);
    story.SetPosition(position);
    EXPECT_EQ(story.GetCurrentPage(), Screen(51));

    // Past the last chapter: no current page, and the observers hear it.
    position = vylStoryPosition();
    position.chapterIndex = 3;
    position.pageIndex = 0;
    events.clear();
    story.SetPosition(position);
    EXPECT_EQ(story.GetCurrentPage(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"changing status", "changed none"}));
    position.chapterIndex = 0;
    // The first chapter has pages 0 to 2, so index 3 is one past its end.
    position.pageIndex = 3;
    story.SetPosition(position);
    EXPECT_EQ(story.GetCurrentPage(), nullptr);
}

TEST_F(StoryManagerTest, LeavingAPageKeepsWhatItsStageChanged) {
    qrObject stage;
    story.SetCurrentPage(Page(0, 0), 0);
    ASSERT_TRUE(story.BuildCurrentStage(&stage));
    EXPECT_EQ(story.GetScreenContainer(), nullptr); // no story plays
    vylScene& scene = Page(0, 0)->GetScene();
    // Only the live object is moved here, not the story object. Leaving the page has to copy the
    // position back before the live object is let go, or the move would be lost.
    scene.FindObject("Door")->GetInstance()->SetPositionXY(5, 6);
    story.SetCurrentPage(Page(0, 1), 0);
    EXPECT_EQ(scene.FindObject("Door"), nullptr); // let go of its live object
    // The object is reached through its layer because FindObject no longer finds it once it has no
    // live object.
    vylObjectTransform transform = scene.GetLayer("Own")->GetObjects()[0]->GetTransform();
    EXPECT_EQ(transform.position, (qrVector2{5, 6}));
    EXPECT_FALSE(story.BuildCurrentStage(nullptr));
}

class ScreenStackTest : public StoryManagerTest {
protected:
    // The player and the stage are members, so both exist before this body runs. With a player
    // running, building the stage also creates the container that screens open into; without one,
    // as in the test above, it stays null.
    ScreenStackTest() {
        story.SetCurrentPage(Page(0, 0), 0);
        story.BuildCurrentStage(&stage);
    }
    // Screens are closed here, while the stage and the player are still alive; both are destroyed
    // before the base fixture resets the story.
    ~ScreenStackTest() override { story.CloseAllScreens(); }
    storytest::TestPlayer player;
    qrObject stage;
};

TEST_F(ScreenStackTest, ScreensOpenOverThePageAndCloseTopFirst) {
    ASSERT_NE(story.GetScreenContainer(), nullptr);
    vylProjectManager::Instance(); // canvas 0 x 0 without a project
    vylScreenPage* status = Screen(51);
    story.OpenScreen(status);
    EXPECT_EQ(story.GetCurrentScreen(), status);
    // The current scene follows the top screen, and goes back to the page's scene once no screen
    // is open, as the last check shows.
    EXPECT_EQ(story.GetCurrentScene(), &status->GetScene());
    const vylOpenScreen* top = story.GetTopScreen();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->screen, status);
    EXPECT_EQ(top->root->GetParent(), story.GetScreenContainer());
    // The open screen has one context in the runner, and the count shows whether opening it again
    // started its actions twice.
    EXPECT_EQ(player.runner.GetContexts().size(), 1u);
    story.OpenScreen(status); // already current: nothing
    EXPECT_EQ(player.runner.GetContexts().size(), 1u);

    EXPECT_EQ(story.CloseTopScreen(), status);
    EXPECT_EQ(story.GetCurrentScreen(), nullptr);
    EXPECT_EQ(story.GetScreenContainer()->GetChildCount(), 0u); // no animation: deleted at once
    EXPECT_TRUE(player.runner.IsEmpty());
    EXPECT_EQ(story.CloseTopScreen(), nullptr);
    EXPECT_EQ(story.GetCurrentScene(), &Page(0, 0)->GetScene());
}

// A story object has one live object: a screen showing a layer the page shares with it draws
// the layer's objects itself while it is open, and gives them back to the page's pictures as it
// closes, or as every screen closes, so that the page's objects are still found and scripted.
TEST_F(ScreenStackTest, AScreenShowingThePagesSharedLayerGivesItsObjectsBackAsItCloses) {
    qrXML xml = Parse(R"(<Story>
  <Global><Layer name="HUD"><Group name="Clock"/></Layer></Global>
  <Chapter name="One"><Page name="p1"><Scene><Layer name="HUD" import="true"/></Scene></Page></Chapter>
  <Screens>
    <Screen name="a" uid="60"><Scene><Layer name="HUD" import="true"/></Scene></Screen>
    <Screen name="b" uid="61"><Scene><Layer name="HUD" import="true"/></Scene></Screen>
  </Screens></Story>)");
    story.ReadStructure(&xml);
    story.SetCurrentPage(Page(0, 0), 0);
    ASSERT_TRUE(story.BuildCurrentStage(&stage));
    // What draws the scene's clock, if the scene finds it.
    const auto clock = [](const vylScene& scene) -> const qrObject* {
        // A scene finds the object only while it has a live object of its own to show, so null
        // here means that another scene holds the clock.
        const vylObject* object = scene.FindObject("Clock");
        return object ? object->GetInstance() : nullptr;
    };
    const vylScene& page = Page(0, 0)->GetScene();
    const qrObject* drawn = clock(page);
    ASSERT_NE(drawn, nullptr);
    // The order matters: CloseAllScreens also drops the screen container, after which OpenScreen
    // opens nothing, so the pass that uses it has to come last.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every screen closed" : "the screens closed one by one");
        story.OpenScreen(Screen(60));
        ASSERT_NE(clock(Screen(60)->GetScene()), nullptr);
        EXPECT_EQ(clock(Screen(60)->GetScene())->GetParent(), story.GetTopScreen()->root); // drawn on it
        // The second screen takes the clock from the first. Closing one by one hands it back in
        // steps, from 61 to 60 and then to the page, while closing all returns it to the page
        // directly.
        story.OpenScreen(Screen(61));
        ASSERT_NE(clock(Screen(61)->GetScene()), nullptr);
        EXPECT_EQ(clock(Screen(61)->GetScene())->GetParent(), story.GetTopScreen()->root);
        if (all) {
            story.CloseAllScreens();
        } else {
            story.CloseTopScreen();
            ASSERT_NE(clock(Screen(60)->GetScene()), nullptr);
            EXPECT_EQ(clock(Screen(60)->GetScene())->GetParent(), story.GetTopScreen()->root);
            story.CloseTopScreen();
        }
        // The same pointer as at the start: the page's own picture was kept while the screens were
        // open, and not built anew.
        EXPECT_EQ(clock(page), drawn);
    }
}

TEST_F(ScreenStackTest, ACoveredScreenComesBackToTheTopWithoutBeingBuiltAgain) {
    // Two plain screens, built into their own roots.
    qrXML xml = Parse(R"(<Story><Screens>
        <Screen name="a" uid="60"><Scene><Layer><Group name="A"/></Layer></Scene></Screen>
        <Screen name="b" uid="61"><Scene><Layer><Group name="B"/></Layer></Scene></Screen>
        <Screen name="x" uid="62" exclusive="true"/></Screens></Story>)");
    story.ReadStructure(&xml);
    // Reading the new structure dropped the page the fixture had made current, so there is nothing
    // to build and the container has to be created by hand.
    EXPECT_FALSE(story.BuildCurrentStage(&stage)); // no current page
    story.CreateScreenContainer(&stage);
    vylScreenPage* a = Screen(60);
    vylScreenPage* b = Screen(61);
    story.OpenScreen(a);
    story.OpenScreen(b);
    // Kept to compare later: if the screen were built again, its object would get a different live
    // object.
    qrObject* liveA = a->GetScene().FindObject("A")->GetInstance();
    // Later children are drawn above earlier ones, so index 1 of two is the top screen, here b.
    EXPECT_EQ(story.GetScreenContainer()->GetChild(1),
              b->GetScene().FindObject("B")->GetInstance()->GetParent());
    story.OpenScreen(a);
    EXPECT_EQ(story.GetCurrentScreen(), a);
    EXPECT_EQ(a->GetScene().FindObject("A")->GetInstance(), liveA);         // not built again
    EXPECT_EQ(story.GetScreenContainer()->GetChild(1), liveA->GetParent()); // drawn on top
    // The screen's actions run on top again (the runner keeps one context per list).
    ASSERT_EQ(player.runner.GetContexts().size(), 2u);
    EXPECT_EQ(player.runner.GetContexts().front().owner, 60);

    // An exclusive screen closes every other first.
    story.OpenScreen(Screen(62));
    // Only the exclusive screen's root is left, and the objects of both closed screens have let go
    // of their live objects.
    EXPECT_EQ(story.GetScreenContainer()->GetChildCount(), 1u);
    EXPECT_EQ(a->GetScene().FindObject("A"), nullptr);
    EXPECT_EQ(b->GetScene().FindObject("B"), nullptr);

    // Closing everything at once leaves no object holding a deleted live object.
    story.OpenScreen(a);
    story.CloseAllScreens();
    // The container goes together with the screens. The fixture's destructor closes all screens
    // once more, so that call must also work with nothing open.
    EXPECT_EQ(story.GetScreenContainer(), nullptr);
    EXPECT_EQ(a->GetScene().FindObject("A"), nullptr);
    story.OpenScreen(b); // no container: nothing opens
    EXPECT_EQ(story.GetCurrentScreen(), nullptr);
}

} // namespace
