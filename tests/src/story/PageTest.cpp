// Pages: their XML with scenes, main actions, threads, background, flags, handlers and
// transition settings; uids from the story; the snapshot the player takes on entry and
// restores on exit; page events run in the script engine; and the editor's sheets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/transitions/vylTransitionRegistry.h"
#include "story/vylActionRegistry.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

namespace {

using storytest::Parse;

// The tests below check these values one by one, so a change here breaks them. It holds two edge
// cases on purpose: "bell" is a thread with no actions, and the transition gives both "rgb" and
// "color" so that the winner shows.
const char* const kPage = R"(<Page name="Hall" uid="12" disable-save="true" color="#102030" background="sky"
    comment="the hall" OnEnter="Arrive" OnKeyUp="Released">
  <Scene><Layer name="Back"><Group name="Door" uid="3"/></Layer></Scene>
  <Thread name="knock" uid="77"><Action type="t-instant" id="k1"/><Action type="t-instant" id="k2"/></Thread>
  <Thread name="bell"/>
  <Transition type="cross" time="0.5" rgb="#FF0000" color="#00FF00" pause="false"/>
  <Action type="t-instant" id="a1"/>
  <Action type="t-block" id="a2" ticks="2"/>
</Page>)";

// Builds a page from text for each test and reads it back through its getters, its saved XML or
// its property sheet. The destructor body runs before the members go, so the transition registry
// is destroyed while `services` and `dir` still stand.
class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    PageTest() {
        // Without these types the "t-instant" and "t-block" actions in the texts would be dropped
        // on load, as an unknown type is, and the action counts would fail.
        test::RegisterTestActions();
        // The sheet lists the registry's transitions, as in the story application.
        vylTransitionSettings::SetTypeNameSource(&vylTransitionRegistry::InstanceDisplayNames);
    }
    // Runs after each test, so no test inherits a registry that an earlier one filled.
    ~PageTest() override { vylTransitionRegistry::Destroy(); }
    static qrXML Saved(const vylPage& page) {
        qrXML xml("Page");
        page.Save(&xml);
        return xml;
    }
    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
};

// Checks the loaded values first, then saves, loads that text into a second page and saves again.
// The two saved texts are compared with each other and not with kPage, so the fixture's own layout
// does not matter.
TEST_F(PageTest, APageRoundTripsWithEverythingItHolds) {
    vylPage page;
    qrXML xml = Parse(kPage);
    ASSERT_TRUE(page.Load(&xml));
    EXPECT_EQ(page.GetName(), "Hall");
    EXPECT_EQ(page.GetUID(), 12);
    // The attribute is the inverse of the getter: disable-save="true" makes CanSave() false, and
    // CanLoad() is not touched by it.
    EXPECT_FALSE(page.CanSave());
    EXPECT_TRUE(page.CanLoad());
    EXPECT_EQ(page.GetComment(), "the hall");
    EXPECT_TRUE(page.GetBackground().IsCustom());
    EXPECT_EQ(page.GetHandler(vylPage::kOnEnter), "Arrive");
    EXPECT_EQ(page.GetHandler(vylPage::kOnKeyUp), "Released");
    // Only the page's own a1 and a2 count here; k1 and k2 belong to the thread "knock".
    EXPECT_EQ(page.GetActionList().GetCount(), 2);
    ASSERT_EQ(page.GetThreads().size(), 2u);
    EXPECT_EQ(page.FindThread("knock")->GetUID(), 77);
    EXPECT_EQ(page.FindThread("knock")->GetCount(), 2);
    EXPECT_EQ(page.FindThread("knock")->GetPage(), &page);
    EXPECT_EQ(page.FindThread("Knock"), nullptr); // case-sensitive
    ASSERT_NE(page.GetScene().FindObjectByUID(3), nullptr);
    EXPECT_TRUE(page.IsTransitionEnabled());
    const vylTransitionSettings& transition = page.GetTransitionSettings();
    EXPECT_EQ(transition.GetType(), "cross");
    EXPECT_EQ(transition.GetTime(), 0.5f);
    EXPECT_EQ(transition.GetColor(), qrColor(1, 0, 0, 1)); // "rgb" wins over "color"
    // Read from pause="false"; when the attribute is missing the value is true, as the next test
    // shows.
    EXPECT_FALSE(transition.GetWaitToComplete());

    const std::string first = Saved(page).ToString();
    vylPage again;
    qrXML reread = Parse(first);
    ASSERT_TRUE(again.Load(&reread));
    EXPECT_EQ(Saved(again).ToString(), first);
    // Children in order: the scene, the threads, the transition, the actions.
    std::vector<std::string> children;
    qrXML saved = Saved(page);
    if (saved.EnterFirstChild()) {
        do {
            children.push_back(saved.GetName());
        } while (saved.NextElement());
    }
    // Both threads appear, so "bell" is written although it is empty.
    EXPECT_EQ(children,
              (std::vector<std::string>{"Scene", "Thread", "Thread", "Transition", "Action", "Action"}));
}

TEST_F(PageTest, MissingPartsTakeTheirDefaults) {
    vylPage page;
    // The full page is loaded first, into the same object, so that the bare one must clear what it
    // does not mention. On a fresh page the checks would pass even if Load left old values
    // standing.
    qrXML full = Parse(kPage);
    page.Load(&full);
    qrXML bare = Parse(R"(<Page name="Bare"><Transition/></Page>)");
    page.Load(&bare);
    EXPECT_TRUE(page.CanSave());
    EXPECT_FALSE(page.GetBackground().IsCustom());
    EXPECT_TRUE(page.GetThreads().empty());
    EXPECT_EQ(page.GetActionList().GetCount(), 0);
    EXPECT_EQ(page.GetHandler(vylPage::kOnEnter), "");
    // Read without "time" and colour: 0 and transparent black; a new record has 1.0 and black.
    EXPECT_EQ(page.GetTransitionSettings().GetTime(), 0.0f);
    EXPECT_EQ(page.GetTransitionSettings().GetColor(), qrColor(0, 0, 0, 0));
    EXPECT_TRUE(page.GetTransitionSettings().GetWaitToComplete());
    vylTransitionSettings fresh;
    EXPECT_EQ(fresh.GetTime(), 1.0f);
    EXPECT_EQ(fresh.GetColor(), qrColor(0, 0, 0, 1));

    // Without "Transition" it is off even when it was on; nothing is written for it.
    qrXML none = Parse(R"(<Page name="None"/>)");
    page.Load(&none);
    EXPECT_FALSE(page.IsTransitionEnabled());
    qrXML saved = Saved(page);
    EXPECT_FALSE(saved.EnterChild("Transition"));
    EXPECT_FALSE(saved.HasAttribute("disable-save"));
    EXPECT_FALSE(saved.HasAttribute("comment"));
    EXPECT_FALSE(saved.HasAttribute("OnEnter"));
    // This check comes last because a successful EnterChild moves the cursor into the child, and
    // the attribute checks above must read the page element itself.
    EXPECT_TRUE(saved.EnterChild("Scene")); // always
    EXPECT_FALSE(page.Load(nullptr));
}

// The action of unknown type is skipped without failing the thread, which leaves a count of 1.
// Both threads named "t" stay in the list, but a lookup by name reaches only the first.
TEST_F(PageTest, ThreadsKeepTheActionsThatLoadedAndTheFirstOfTwoNamesWins) {
    vylPage page;
    qrXML xml =
        Parse(R"(<Page><Thread name="t"><Action type="unknown"/><Action type="t-instant" id="x"/></Thread>
                         <Thread name="t" uid="5"/></Page>)");
    page.Load(&xml);
    ASSERT_EQ(page.GetThreads().size(), 2u);
    EXPECT_EQ(page.FindThread("t"), page.GetThreads().front().get());
    EXPECT_EQ(page.FindThread("t")->GetCount(), 1);
    EXPECT_EQ(page.FindThread("nobody"), nullptr);
}

// A page without a uid asks for one when GetUID() is called. The 0 given while there is no story
// is not kept: once a story exists the same page takes 10, repeats 10 on the next call, and moves
// to 11 only through AssignUID().
TEST_F(PageTest, PagesWithoutUidTakeTheStoryCounterOnce) {
    vylPage page;
    EXPECT_EQ(page.GetUID(), 0); // no story to take it from
    // The page is never handed this object; constructing it is enough for the page to find the
    // counter.
    vylStoryManager story;
    story.Reset();
    EXPECT_EQ(page.GetUID(), 10);
    EXPECT_EQ(page.GetUID(), 10);
    page.AssignUID();
    EXPECT_EQ(page.GetUID(), 11);
    EXPECT_EQ(story.PeekNextPageUID(), 12);
}

TEST_F(PageTest, TheSnapshotTakenOnEntryRestoresThePageOnExit) {
    vylPage page;
    qrXML xml = Parse(kPage);
    page.Load(&xml);
    qrObject stage;
    ASSERT_TRUE(page.GetScene().BuildStage(&stage));
    // The snapshot must be taken before the changes below, since the reload brings back whatever
    // the page held at this moment.
    qrXML snapshot("Save");
    page.Save(&snapshot);

    // Play changes the page: an object moves, another is made, the background changes.
    vylObject* door = page.GetScene().FindObjectByUID(3);
    // This moves the live instance on the stage, and the reload has to undo it along with the
    // added object and the new background.
    door->GetInstance()->SetPositionXY(50, 60);
    auto made = std::make_unique<vylObject>();
    qrXML definition = Parse(R"(<Group name="Made"/>)");
    made->Load(&definition);
    made->CreateInstance(true);
    // The unique_ptr gives the object up in this call, so the test no longer deletes it.
    ASSERT_TRUE(page.GetScene().AddObject(made.release(), true));
    page.GetBackground().SetImage("night", false);

    // The live instances are let go before the reload, and the stage is then built again from the
    // restored definitions.
    page.GetScene().ReleaseInstances();
    ASSERT_TRUE(page.Load(&snapshot));
    // Only "Door" is left; "Made" was not in the snapshot.
    EXPECT_EQ(page.GetScene().GetLayerByIndex(0)->GetObjectCount(), 1u);
    EXPECT_EQ(page.GetBackground().GetTextureName(), "sky");
    ASSERT_TRUE(page.GetScene().BuildStage(&stage));
    // The object is looked up again by uid and not through `door`, which the reload may have
    // replaced. The text gives it no position, so it stands at 0,0 and not at 50,60.
    EXPECT_EQ(page.GetScene().FindObjectByUID(3)->GetInstance()->GetPosition(), (qrVector2{0, 0}));
}

// A sheet shows the page as it was when the sheet was built, so the test builds a new one after
// each change that should add or remove rows. Setting a property writes straight through to the
// page.
TEST_F(PageTest, TheSheetFollowsTheSwitchesAndListsRegisteredTransitions) {
    vylPage page;
    qrXML xml = Parse(kPage);
    page.Load(&xml);
    auto titles = [&](const qrPropertySheet& sheet) {
        std::vector<std::string> names;
        for (const qrPropertySection& section : sheet.GetSections())
            names.push_back(section.title);
        return names;
    };
    // Returns the first property with that label, searching the sections in order, or null when
    // the sheet has no such row.
    auto find = [](const qrPropertySheet& sheet, const std::string& label) -> qrProperty* {
        for (const qrPropertySection& section : sheet.GetSections())
            for (const auto& property : section.properties)
                if (property->GetLabel() == label) return property.get();
        return nullptr;
    };
    qrPropertySheet sheet;
    page.BuildPropertySheet(&sheet);
    EXPECT_EQ(titles(sheet),
              (std::vector<std::string>{"Page", "Settings", "Background", "Transition", "Events"}));
    EXPECT_EQ(find(sheet, "Name")->GetLabelColor(), 0xDDFFDD);
    auto* type = dynamic_cast<qrPropEnum*>(find(sheet, "Type"));
    ASSERT_NE(type, nullptr);
    // Every registered transition by display name.
    ASSERT_EQ(type->GetChoices().size(), 24u);
    EXPECT_EQ(std::vector<std::string>(type->GetChoices().begin(), type->GetChoices().begin() + 4),
              (std::vector<std::string>{"<Select type>", "Brightness", "Color fade", "Crossfade"}));
    // The number is an index into the choices above: 3 is "Crossfade". Index 0 is the "<Select
    // type>" entry, so choosing it below empties the type, while 2 gives "color".
    EXPECT_EQ(type->GetInt(), 3); // "cross"
    EXPECT_EQ(find(sheet, "Color"), nullptr);
    type->SetInt(2);
    EXPECT_EQ(page.GetTransitionSettings().GetType(), "color");
    type->SetInt(0);
    EXPECT_EQ(page.GetTransitionSettings().GetType(), "");

    page.GetTransitionSettings().SetType("gradcolor-n");
    qrPropertySheet colour;
    page.BuildPropertySheet(&colour);
    // The row depends on the type: "cross" had none, "gradcolor-n" has one.
    EXPECT_NE(find(colour, "Color"), nullptr);

    find(colour, "Disable scripts")->SetBool(true);
    qrPropertySheet scriptless;
    page.BuildPropertySheet(&scriptless);
    EXPECT_EQ(titles(scriptless), (std::vector<std::string>{"Page", "Settings", "Background", "Transition"}));
}

// ---------------------------------------------------------------- page events

class PageScriptTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    // ASSERT_TRUE needs a function that returns void, so the page is filled through a reference. A
    // failed load is reported but only leaves this helper; the calling test goes on.
    void Make(vylPage& page, const std::string& text) {
        qrXML xml = Parse(text);
        ASSERT_TRUE(page.Load(&xml));
    }
};

// The page's OnKeyDown text names "Pressed", so that event runs Pressed.OnKeyDown; the events
// without a handler text bind by the page name, "Hall".
TEST_F(PageScriptTest, EventsBindByHandlerElseByThePageNameAndRunWithTheirArguments) {
    ASSERT_TRUE(BuildScripts({{"pages", R"(
event Hall.OnEnter { log('enter'); }
event Hall.OnExit { log('exit'); }
event Hall.OnMouseClick { log('click ' + mouseButton + ' ' + mouseX + ',' + mouseY); }
event Hall.OnMouseWheel { log('wheel ' + wheelDelta); }
event Pressed.OnKeyDown { log('down ' + KeyName(keyCode)); }
)"}}));
    vylPage page;
    Make(page, R"(<Page name="Hall" OnKeyDown="Pressed"/>)");
    page.FireEvent(1); // nothing before the scripts are prepared
    page.PrepareScripts();
    EXPECT_TRUE(page.IsBound(vylPage::kOnEnter));
    EXPECT_TRUE(page.IsBound(vylPage::kOnMouseClick));
    EXPECT_FALSE(page.IsBound(vylPage::kOnKeyUp));
    // The flags follow the handler texts, not what the page name binds.
    EXPECT_FALSE(page.HasMouseHandlers());
    EXPECT_TRUE(page.HasKeyHandlers());

    page.FireEvent(1);
    // Arguments are stored on the page first and read when the event fires, so each setter must
    // come before its FireEvent. No mouse position is set, hence the 0,0 in the click line.
    page.SetClickButton(3);
    page.FireEvent(8);
    page.SetWheelDelta(-2);
    page.FireEvent(10);
    page.SetKeyDownCode(65);
    page.FireEvent(11);
    page.FireEvent(12); // not bound
    page.FireEvent(13); // not a page event
    page.FireEvent(2);
    // Eight events were fired and five left a line, in firing order: the one before
    // PrepareScripts, the unbound 12 and the unknown 13 ran nothing. Key code 65 comes out as "A".
    EXPECT_EQ(lines, (std::vector<std::string>{"enter", "click 3 0,0", "wheel -2", "down A", "exit"}));
}

TEST_F(PageScriptTest, APageWithScriptsDisabledBindsAndRunsNothing) {
    ASSERT_TRUE(BuildScripts({{"pages", "event Hall.OnEnter { log('enter'); }"}}));
    vylPage page;
    Make(page, R"(<Page name="Hall" disable-scripts="true" OnMouseMove="Moved"/>)");
    page.PrepareScripts();
    EXPECT_EQ(page.GetScriptContext(), nullptr);
    // The OnMouseMove text would set this flag on a page with scripts enabled, but here
    // PrepareScripts does not get as far as updating it.
    EXPECT_FALSE(page.HasMouseHandlers()); // left as it was
    page.FireEvent(1);
    EXPECT_TRUE(lines.empty());

    // Without a build nothing binds either.
    vylPage plain;
    Make(plain, R"(<Page name="Hall"/>)");
    // The build still holds Hall.OnEnter, which this page would bind by its name, so it has to be
    // discarded before the scripts are prepared.
    engine->Discard();
    plain.PrepareScripts();
    EXPECT_EQ(plain.GetScriptContext(), nullptr);
}

} // namespace
