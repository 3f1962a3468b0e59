// What stands on stage, played through the story application with scripts: a close handler
// that destroys what its screen made in a shared layer, screens reopened in the mirror order,
// what the page makes in its shared layer while a screen is open, what a screen's OnExit makes
// there, a shared object a screen destroys, and a jump to a screen that is open; then seeded
// random walks of opens, reopens, closes, page changes, saves and loads, entrances, and objects
// made and destroyed in the shared layer by the page, the screens and their handlers, each step
// checked against a small model of what the layer must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "app/vylApplication.h"
#include "core/qrWeakRef.h"
#include "core/qrXML.h"
#include "platform/win32/TickCount.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/qrObject.h"
#include "story/vylAction.h"
#include "story/vylActionRegistry.h"
#include "story/vylCastManager.h"
#include "story/vylChapter.h"
#include "story/vylGameStateManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"

namespace {

using storytest::Parse;

const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Test">
  <Settings canvas-size="800,600"/>
</Project>)";

// "HUD" is the story's layer, shown by both pages and both screens; each screen has a panel of
// its own. Mira is a member of the cast.
const char* const kStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="Clock" size="10,10"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/><Layer name="Main"/></Scene>
      <Action type="t-block" id="a" ticks="100000"/></Page>
    <Page name="Yard" uid="12"><Scene><Layer name="HUD" import="true"/></Scene>
      <Action type="t-block" id="b" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50"><Scene><Layer name="HUD" import="true"/>
      <Layer name="OwnA"><Group name="PanelA" size="10,10"/></Layer></Scene>
      <Action type="t-block" id="sa" ticks="100000"/></Screen>
    <Screen name="B" uid="51"><Scene><Layer name="HUD" import="true"/>
      <Layer name="OwnB"><Group name="PanelB" size="10,10"/></Layer></Scene>
      <Action type="t-block" id="sb" ticks="100000"/></Screen>
  </Screens>
  <Cast><Member id="mira" name="Mira"><Group name="mira" size="10,10"/></Member></Cast>
</Story>)";

class OnStageTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
    }
    void TearDown() override { app.reset(); }
    // The story played from its first page, with the scripts built.
    void Play(const std::string& scripts, const std::string& structure = kStory) {
        if (app) {
            app.reset();
            InstallEngine();
        }
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        settings.width = 800;
        settings.height = 600;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        // The application registers the story's actions anew.
        test::RegisterTestActions();
        app->SetResolution(800, 600);
        qrXML project = Parse(kProject);
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        qrXML story = Parse(structure);
        Story().ReadStructure(&story);
        Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
        app->FitStageToScreen();
        if (!scripts.empty()) ASSERT_TRUE(BuildScripts({{"story", scripts}}));
        ASSERT_TRUE(app->StartPlay());
    }
    void Frame() {
        win32::AdvanceTickCount(16);
        app->OnUpdate(0.016f);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // A statement, then the frame that carries out the story commands it queued.
    void Step(const std::string& statement) {
        ASSERT_TRUE(engine->ExecuteString(statement))
            << statement << ": " << (messages.empty() ? "" : messages.back().second);
        Frame();
    }
    // An action of the story's run on the current scene (the top screen's, else the page's).
    static void Execute(const std::string& element) {
        qrXML xml = Parse(element);
        std::unique_ptr<vylAction> action(vylActionRegistry::Instance()->Create(
            xml.GetName() == "Action" ? xml.ReadString("type", "") : xml.GetName()));
        ASSERT_NE(action, nullptr) << element;
        ASSERT_TRUE(action->Load(&xml));
        action->Execute();
    }
    vylStoryManager& Story() const { return app->GetStoryManager(); }
    vylSceneLayer& Hud() { return *Story().FindGlobalLayer("HUD"); }
    std::vector<std::string> HudNames() {
        std::vector<std::string> names;
        for (const auto& object : Hud().GetObjects())
            names.push_back(object->GetName());
        return names;
    }
    std::string Screen() {
        return Story().GetCurrentScreen() ? Story().GetCurrentScreen()->GetName() : "<none>";
    }
    bool Playing() { return app->GetStoryPlayer().IsRunning(); }
    // Whether the live object stands in the stage tree, under the page's stage or an open
    // screen's container.
    bool Drawn(const qrObject* live) {
        for (const qrObject* at = live; at; at = at->GetParent())
            if (at == app->GetCamera()) return true;
        return false;
    }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

// A screen makes "x" in "HUD" and closes itself; its OnExit, or the OnDestroy of its panel,
// destroys "x". The screen closes, the layer holds the clock alone and the story goes on.
TEST_F(OnStageTest, AHandlerThatDestroysWhatItsScreenMadeInASharedLayerClosesTheScreen) {
    const char* const handlers[] = {
        "event A.OnExit { Object@ x = Scene.GetObject('x'); if (x !is null) x.Destroy(); }",
        "event PanelA.OnDestroy { Object@ x = Scene.GetObject('x'); if (x !is null) x.Destroy(); }",
        "event x.OnDestroy { sender.Destroy(); }",
    };
    for (const char* handler : handlers) {
        SCOPED_TRACE(handler);
        Play(handler);
        Step("Novel.OpenScreen('A');");
        ASSERT_EQ(Screen(), "A");
        Step("Scene.CreateObjectByType('Group', Scene.GetLayer('HUD')).name = 'x'; Novel.CloseScreen();");
        Frames(2);
        EXPECT_EQ(Screen(), "<none>");
        EXPECT_EQ(HudNames(), std::vector<std::string>{"Clock"});
        EXPECT_TRUE(Playing());
    }
}

// The page shares "HUD" with "A" and "B"; "A" opens "B", which brings Mira into "HUD", makes
// "made" there and brings "A" back on top. While "B" stands after "A" closed it still sees what
// it made; once it closed too, neither stays: the page brings Mira on in its own layer, and the
// next page shows the clock alone.
TEST_F(OnStageTest, WhatAScreenBroughtGoesWithItAfterTheMirrorOrderOfTheReopen) {
    Play("");
    Step("Novel.OpenScreen('A');");
    Step("Novel.OpenScreen('B');");
    ASSERT_EQ(Screen(), "B");
    Execute(R"(<Action type="actor-enter" actor="mira" layer="HUD" location="1"/>)");
    Step("Scene.CreateObjectByType('Group', Scene.GetLayer('HUD')).name = 'made'; Novel.OpenScreen('A');");
    ASSERT_EQ(Screen(), "A");
    Step("Novel.CloseScreen();");
    ASSERT_EQ(Screen(), "B");
    vylObject* made = Story().GetCurrentScreen()->GetScene().FindObject("made");
    for (const vylObject* object : {made, Story().GetCast().GetActorObject("mira")}) {
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(Drawn(object->GetInstance()));
    }
    Step("Novel.CloseScreen();");
    ASSERT_EQ(Screen(), "<none>");
    EXPECT_EQ(HudNames(), std::vector<std::string>{"Clock"});
    EXPECT_EQ(Story().GetCast().GetActorObject("mira"), nullptr);

    Execute(R"(<Action type="actor-enter" actor="mira" layer="Main" location="1"/>)");
    const vylObject* mira = Story().GetCast().GetActorObject("mira");
    ASSERT_NE(mira, nullptr);
    EXPECT_EQ(mira->GetLayer()->GetName(), "Main");
    EXPECT_TRUE(Drawn(mira->GetInstance()));

    Step("Novel.NextPage();");
    ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Yard");
    EXPECT_EQ(HudNames(), std::vector<std::string>{"Clock"});
    EXPECT_EQ(Hud().GetRoot()->GetChildCount(), 1u);
}

// What the page makes in "HUD" while "A" stands over it, through the page's own scene, stays the
// page's: once "A" closed it is found and moved; what A's OnExit makes there goes with A, close
// after close.
TEST_F(OnStageTest, ThePagesObjectsStayItsOwnAndWhatAnOnExitMakesGoesWithTheScreen) {
    Play("int exits = 0;\n"
         "event A.OnExit { for (int i = 0; i < 10; ++i) "
         "Scene.CreateObjectByType('Group', Scene.GetLayer('HUD')).name = 'e' + exits++; }");
    Step("Novel.OpenScreen('A');");
    Step("__Scene@ page = Novel.GetCurrentPage().GetScene(); "
         "page.CreateObjectByType('Group', page.GetLayer('HUD')).name = 'pmade';");
    Step("Novel.CloseScreen();");
    ASSERT_EQ(Screen(), "<none>");
    const vylObject* pmade = Story().GetCurrentScene()->FindObject("pmade");
    ASSERT_NE(pmade, nullptr);
    EXPECT_TRUE(Drawn(pmade->GetInstance()));
    Execute(R"(<Action type="move" object="pmade" time="0" to="300,200"/>)");
    EXPECT_EQ(pmade->GetInstance()->GetPosition(), (qrVector2{300, 200}));
    for (int cycle = 0; cycle < 3; ++cycle) {
        Step("Novel.OpenScreen('A');");
        Step("Novel.CloseScreen();");
        EXPECT_EQ(HudNames(), (std::vector<std::string>{"Clock", "pmade"})) << cycle;
    }
}

// A script on "A" destroys the clock, which the page draws below: the page's picture of it goes
// too.
TEST_F(OnStageTest, ASharedObjectAScreenDestroysLeavesThePageBelowToo) {
    Play("");
    const qrObject* pageRoot = Hud().GetRoot();
    ASSERT_EQ(pageRoot->GetChildCount(), 1u);
    Step("Novel.OpenScreen('A');");
    Step("Scene.GetObject('Clock').Destroy();");
    EXPECT_TRUE(HudNames().empty());
    EXPECT_EQ(pageRoot->GetChildCount(), 0u);
    Step("Novel.CloseScreen();");
    EXPECT_EQ(pageRoot->GetChildCount(), 0u);
}

// A "goto" to the uid of the screen that is open is left out with a line, and the story goes on
// with the screen open over the page.
TEST_F(OnStageTest, AJumpToAScreenThatIsOpenIsReportedAndTheStoryGoesOn) {
    Play("");
    Step("Novel.OpenScreen('A');");
    Execute(R"(<Action type="goto" page-uid="50"/>)");
    Frames(3);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(Story().GetCurrentPage()->GetName(), "Hall");
    EXPECT_EQ(Screen(), "A");
    EXPECT_NE(LogText().find("Story: the screen \"A\" is open: a jump to it is left out"), std::string::npos);
}

// A screen that fades out stands on stage until it is gone: closed and opened again five times in
// one statement, what stands drawn (the page, the open screen and the closed ones still fading)
// stays within the bound, the fading copies making way, with a line, for the one that opens. A
// story's fade of a day takes the editor's longest, a minute.
TEST_F(OnStageTest, ScreensFadingOutCountUntilTheyAreGone) {
    const storytest::LoweredSceneBound bound(10);
    Play("", R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main">
        <Group name="a" size="4,4"/><Group name="b" size="4,4"/></Layer></Scene>
        <Action type="t-block" id="a" ticks="100000"/></Page></Chapter>
      <Screens><Screen name="F" uid="50" transition="5" transition-time="86400"><Scene><Layer name="Own">
        <Group name="f1"/><Group name="f2"/><Group name="f3"/><Group name="f4"/><Group name="f5"/>
        <Group name="f6"/></Layer></Scene></Screen></Screens></Story>)");
    const vylScreenPage* screen = static_cast<vylScreenPage*>(Story().ResolveDestination(50));
    EXPECT_FLOAT_EQ(screen->GetTransitionTime(), 60.0f);
    EXPECT_NE(LogText().find(
                  "Scene: the screen \"F\" comes in and goes out over more than 60 seconds: it takes 60"),
              std::string::npos);
    Step("Novel.OpenScreen('F');");
    std::string cycles;
    for (int i = 0; i < 5; ++i)
        cycles += "Novel.CloseScreen(); Novel.OpenScreen('F'); ";
    Step(cycles);
    ASSERT_EQ(Screen(), "F");
    std::size_t drawn = Story().GetCurrentPage()->GetScene().GetLayer("Main")->GetRoot()->GetChildCount();
    for (const qrObject* root : Story().GetScreenContainer()->GetChildren())
        drawn += root->GetChildCount();
    EXPECT_LE(drawn, 10u);
    EXPECT_EQ(Story().GetTopScreen()->root->GetChildCount(), 6u);
    EXPECT_NE(LogText().find("Scene: the screen \"F\" stops fading out at once: the screen \"F\" would take "
                             "what stands on stage past 10 objects beside it"),
              std::string::npos);
}

// Near the bound, with "F" closed and fading out, what the page brings on stage (a script's
// creates, an actor's entrance) that would not fit beside it ends its fade first, with a line
// naming both: everything asked for is made. A refusal with nothing fading names what stands.
TEST_F(OnStageTest, WhatThePageBringsOnBesideAScreenFadingOutEndsItsFadeFirst) {
    const storytest::LoweredSceneBound bound(10);
    const char* const story =
        R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main">
        <Group name="a" size="4,4"/><Group name="b" size="4,4"/></Layer></Scene>
        <Action type="t-block" id="a" ticks="100000"/></Page></Chapter>
      <Screens><Screen name="F" uid="50" transition="5" transition-time="60"><Scene><Layer name="Own">
        <Group name="f1"/><Group name="f2"/><Group name="f3"/><Group name="f4"/><Group name="f5"/>
        <Group name="f6"/></Layer></Scene></Screen>
        <Screen name="G" uid="51"><Scene><Layer name="Own"/></Scene></Screen></Screens>
      <Cast><Member id="mira" name="Mira"><Group name="mira" size="4,4"><Group name="m1"/><Group name="m2"/>
        <Group name="m3"/><Group name="m4"/></Group></Member></Cast></Story>)";
    struct Row {
        const char* what;
        std::function<void()> bring;
        std::size_t mainHolds; // once brought on
        const char* line;
    };
    const std::vector<Row> rows = {
        {"creates",
         [this] {
             Step("for (int i = 0; i < 6; ++i) Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));");
         },
         8,
         "Scene: the screen \"F\" stops fading out at once: the object \"Group\" would take what stands on "
         "stage past 10 objects beside it"},
        {"an entrance",
         [] { Execute(R"(<Action type="actor-enter" actor="mira" layer="Main" location="1"/>)"); }, 3,
         "Scene: the screen \"F\" stops fading out at once: the object \"Actor: mira\" would take what "
         "stands on stage past 10 objects beside it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Play("", story);
        Step("Novel.OpenScreen('F');");
        Step("Novel.CloseScreen();");
        ASSERT_EQ(Story().GetScreenContainer()->GetChildCount(), 1u); // fading out
        row.bring();
        const qrObject* main = Story().GetCurrentPage()->GetScene().GetLayer("Main")->GetRoot();
        EXPECT_EQ(main->GetChildCount(), row.mainHolds);
        EXPECT_EQ(Story().GetScreenContainer()->GetChildCount(), 0u);
        EXPECT_NE(LogText().find(row.line), std::string::npos);
        Frames(2);
        EXPECT_TRUE(Playing());
    }

    // Nothing fades: the refusal names what stands with the page.
    Play("", story);
    Step("for (int i = 0; i < 9; ++i) Scene.CreateObjectByType('Group', Scene.GetLayer('Main'));");
    EXPECT_NE(
        LogText().find("Scene: the object \"Group\" is not added: the scene would hold more objects than "
                       "it may (10)"),
        std::string::npos);
    Play("", story);
    Step("Novel.OpenScreen('G');");
    Step("__Scene@ page = Novel.GetCurrentPage().GetScene(); "
         "for (int i = 0; i < 9; ++i) page.CreateObjectByType('Group', page.GetLayer('Main'));");
    EXPECT_NE(
        LogText().find("Scene: the object \"Group\" is not added: the scene would hold more objects than "
                       "it may (10, with the page and the screen \"G\" open over it)"),
        std::string::npos);
}

// ---------------------------------------------------------------- the walk

// "A" and "B" show "HUD"; "C" does not, and closes the others as it opens; "D" shows it and
// fades out over a tenth of a second. Each screen's OnExit destroys the object named by
// `exitKill` and makes one named by `exitMake` in "HUD"; the OnDestroy of its panel destroys the
// one named by `destroyKill`.
const char* const kWalkStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="h0" size="4,4"/><Group name="h1" size="4,4"/>
    <Group name="h2" size="4,4"/><Group name="h3" size="4,4"/><Group name="h4" size="4,4"/>
    <Group name="h5" size="4,4"/><Group name="h6" size="4,4"/><Group name="h7" size="4,4"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/><Layer name="Main">
      <Group name="table" size="4,4"/></Layer></Scene><Action type="t-block" id="a" ticks="1000000000"/></Page>
    <Page name="Yard" uid="12"><Scene><Layer name="Grass"/><Layer name="HUD" import="true"/></Scene>
      <Action type="t-block" id="b" ticks="1000000000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50"><Scene><Layer name="HUD" import="true"/>
      <Layer name="OwnA"><Group name="PanelA" size="4,4"/></Layer></Scene></Screen>
    <Screen name="B" uid="51"><Scene><Layer name="OwnB"><Group name="PanelB" size="4,4"/></Layer>
      <Layer name="HUD" import="true"/></Scene></Screen>
    <Screen name="C" uid="52" exclusive="true"><Scene>
      <Layer name="OwnC"><Group name="PanelC" size="4,4"/></Layer></Scene></Screen>
    <Screen name="D" uid="53" transition="5" transition-time="0.1"><Scene><Layer name="HUD" import="true"/>
      <Layer name="OwnD"><Group name="PanelD" size="4,4"/></Layer></Scene></Screen>
  </Screens>
  <Cast><Member id="mira" name="Mira"><Group name="mira" size="4,4"/></Member></Cast>
</Story>)";

const char* const kWalkScripts = R"(
string exitKill = '';
string exitMake = '';
string destroyKill = '';
void Kill(const string &in name) {
    if (name == '') return;
    Object@ found = Scene.GetObject(name);
    if (found !is null) found.Destroy();
}
void Make(const string &in name) {
    SceneLayer@ hud = Scene.GetLayer('HUD');
    if (name == '' || hud is null) return;
    Object@ made = Scene.CreateObjectByType('Group', hud);
    if (made !is null) made.name = name;
}
event A.OnExit { Kill(exitKill); Make(exitMake); }
event B.OnExit { Kill(exitKill); Make(exitMake); }
event C.OnExit { Kill(exitKill); Make(exitMake); }
event D.OnExit { Kill(exitKill); Make(exitMake); }
event PanelA.OnDestroy { Kill(destroyKill); }
event PanelB.OnDestroy { Kill(destroyKill); }
event PanelC.OnDestroy { Kill(destroyKill); }
event PanelD.OnDestroy { Kill(destroyKill); }
)";

// With the page's eight and each screen's, a few screens over it reach the bound: screens are
// built without some of their objects, and scripts are refused some.
constexpr std::size_t kWalkBound = 40;

// One step of a walk. `by` is who acts: 0 the page, else the screen on top.
struct WalkStep {
    enum Kind { kOpen, kClose, kChangePage, kSave, kLoad, kActorEnter, kMake, kDestroy, kWait };
    explicit WalkStep(Kind what, char which = 0) : kind(what), screen(which) {}
    Kind kind;
    char screen = 0;         // kOpen
    char by = 0;             // kMake, kDestroy, kActorEnter
    std::string name;        // kMake: what to name it; kDestroy: what to destroy
    std::string exitKill;    // kClose and kOpen (for what an exclusive screen closes)
    std::string destroyKill; // the same
    std::string exitMake;    // the same

    std::string Text() const {
        const std::string who = by ? "the top screen" : "the page";
        std::string handlers;
        if (!exitKill.empty() || !destroyKill.empty() || !exitMake.empty())
            handlers = " (OnExit destroys '" + exitKill + "' and makes '" + exitMake +
                       "', OnDestroy destroys '" + destroyKill + "')";
        switch (kind) {
        case kOpen:
            return std::string("open ") + screen + (screen == 'C' ? handlers : "");
        case kClose:
            return "close the top screen" + handlers;
        case kChangePage:
            return "change the page";
        case kSave:
            return "save";
        case kLoad:
            return "load";
        case kActorEnter:
            return "Mira enters HUD";
        case kMake:
            return who + " makes '" + name + "' in HUD";
        case kDestroy:
            return who + " destroys '" + name + "'";
        case kWait:
            return "a tenth of a second";
        }
        return "?";
    }
};

WalkStep Open(char screen) {
    return WalkStep(WalkStep::kOpen, screen);
}
WalkStep Close(const std::string& exitKill = "", const std::string& destroyKill = "",
               const std::string& exitMake = "") {
    WalkStep step(WalkStep::kClose);
    step.exitKill = exitKill;
    step.destroyKill = destroyKill;
    step.exitMake = exitMake;
    return step;
}
WalkStep Make(char by, const std::string& name) {
    WalkStep step(WalkStep::kMake);
    step.by = by;
    step.name = name;
    return step;
}
WalkStep Destroy(char by, const std::string& name) {
    WalkStep step(WalkStep::kDestroy);
    step.by = by;
    step.name = name;
    return step;
}
WalkStep Simple(WalkStep::Kind kind) {
    return WalkStep(kind);
}

// Plays steps through the story application and checks each against the model: every object of
// "HUD" came with the page or with a screen still open; nothing that came with a closed screen
// stays; what a step destroys goes and nothing else does; every object of the layer is drawn on
// stage, the page's found and moved through the page's scene and each open screen's through its
// own; the page's container of the layer holds only the page's pictures; and what stands drawn
// on stage, the page and the open screens, stays within the bound.
class OnStageWalk : public OnStageTest {
protected:
    struct Known {
        qrWeakRef<vylObject> object;
        std::string name;
        char owner;           // 0: the page
        const vylObject* was; // what it was when it came, to be told once it is gone
    };
    // What a step destroys, as it stood before the step.
    using Gone = std::set<const vylObject*>;

    void Begin() {
        Play(kWalkScripts, kWalkStory);
        auto owned = std::make_unique<vylWxGameStateProvider>();
        owned->Scan("Save/", vylProjectManager::Instance()->GetProjectId());
        app->GetGameStateManager().SetProvider(std::move(owned));
        known.clear();
        for (const auto& object : Hud().GetObjects())
            known.push_back(Known{object.get(), object->GetName(), 0, object.get()});
        open.clear();
        page = "Hall";
        saved = false;
    }

    // The next step of a seeded walk, what a reader's story might do in any order, chosen by
    // what stands now: a screen to close when one is open, an object the layer holds to destroy
    // (or one it does not, or none).
    WalkStep Next(std::mt19937& random) {
        const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        const auto anyName = [&]() -> std::string {
            const std::size_t choice = pick(known.size() + 2);
            if (choice < known.size()) return known[choice].object->IsActor() ? "" : known[choice].name;
            return choice == known.size() ? "nothing" : "";
        };
        const std::size_t roll = pick(100);
        WalkStep step(WalkStep::kWait);
        if (roll < 28) {
            step = Open(static_cast<char>('A' + pick(4)));
        } else if (roll < 42 && !open.empty()) {
            step = Close();
        } else if (roll < 44) {
            step = Simple(WalkStep::kChangePage);
        } else if (roll < 48) {
            step = Simple(saved && pick(2) ? WalkStep::kLoad : WalkStep::kSave);
        } else if (roll < 53) {
            step = Simple(WalkStep::kActorEnter);
        } else if (roll < 77) {
            step.kind = WalkStep::kMake;
        } else if (roll < 96) {
            step.kind = WalkStep::kDestroy;
            step.name = anyName();
        }
        if (step.kind == WalkStep::kMake || step.kind == WalkStep::kDestroy)
            step.by = open.empty() || pick(2) ? 0 : 'T';
        if (step.kind == WalkStep::kMake) step.name = (step.by ? "s" : "p") + std::to_string(made++);
        if (step.kind == WalkStep::kClose || step.kind == WalkStep::kOpen) {
            step.exitKill = anyName();
            step.destroyKill = anyName();
            step.exitMake = pick(2) ? "x" + std::to_string(made++) : "";
        }
        return step;
    }

    // Plays the steps from the start of the story, the next one each time; the first fault, with
    // the steps that led to it, or empty.
    std::string Walk(std::size_t count, const std::function<WalkStep(std::size_t)>& next) {
        Begin();
        std::ostringstream trail;
        for (std::size_t i = 0; i < count; ++i) {
            skipped = false;
            const WalkStep step = next(i);
            const std::string fault = Take(step);
            trail << "  " << i << ": " << step.Text()
                  << (skipped ? " (nothing to do)"
                              : ", screens open: '" + std::string(open.begin(), open.end()) + "'")
                  << "\n";
            if (!fault.empty())
                return "after step " + std::to_string(i) + ": " + fault + "\nsteps:\n" + trail.str();
            if (::testing::Test::HasFatalFailure()) return "a fatal failure\nsteps:\n" + trail.str();
        }
        return {};
    }
    std::string Walk(const std::vector<WalkStep>& steps) {
        return Walk(steps.size(), [&steps](std::size_t i) { return steps[i]; });
    }
    std::string Walk(std::uint32_t seed, std::size_t count) {
        std::mt19937 random(seed);
        made = 0;
        return Walk(count, [this, &random](std::size_t) { return Next(random); });
    }

    static bool ShowsHud(char screen) { return screen != 'C'; }
    char Top() const { return open.empty() ? 0 : open.back(); }
    // The object of that name the layer holds; null when none.
    const vylObject* InHud(const std::string& name) const {
        for (const Known& k : known)
            if (k.name == name) return k.was;
        return nullptr;
    }
    // Whether the screen's panel stands, so that its OnDestroy handler runs as it closes.
    bool PanelStands(char screen) {
        const vylScreenPage* shown =
            static_cast<vylScreenPage*>(Story().ResolveDestination(50 + screen - 'A'));
        const vylObject* panel =
            shown ? shown->GetScene().FindObject(std::string("Panel") + screen) : nullptr;
        return panel && panel->GetInstance();
    }
    // What the top screen's close destroys besides what came with it.
    void PredictClose(const WalkStep& step, Gone& gone) {
        const char closing = Top();
        if (ShowsHud(closing)) {
            if (PanelStands(closing)) gone.insert(InHud(step.destroyKill));
            gone.insert(InHud(step.exitKill));
        }
        for (const Known& k : known)
            if (k.owner == closing) gone.insert(k.was);
        open.pop_back();
    }
    void SetHandlers(const WalkStep& step) {
        Run("exitKill = '" + step.exitKill + "'; destroyKill = '" + step.destroyKill + "'; exitMake = '" +
            step.exitMake + "';");
    }
    void Run(const std::string& statement) {
        EXPECT_TRUE(engine->ExecuteString(statement))
            << statement << ": " << (messages.empty() ? "" : messages.back().second);
    }
    static std::string Scene(char by) { return by ? "Scene" : "Novel.GetCurrentPage().GetScene()"; }

    // Plays one step and checks what it left.
    std::string Take(const WalkStep& step) {
        Gone gone;
        char newOwner = -1; // who may bring objects in this step
        switch (step.kind) {
        case WalkStep::kOpen: {
            // An exclusive screen closes every screen first, itself among them.
            SetHandlers(step);
            if (step.screen == 'C')
                while (!open.empty())
                    PredictClose(step, gone);
            std::erase(open, step.screen);
            open.push_back(step.screen);
            Step(std::string("Novel.OpenScreen('") + step.screen + "');");
            break;
        }
        case WalkStep::kClose:
            if (open.empty()) return Skip();
            SetHandlers(step);
            PredictClose(step, gone);
            Step("Novel.CloseScreen();");
            break;
        case WalkStep::kChangePage:
            page = page == "Hall" ? "Yard" : "Hall";
            CloseAllInModel(gone);
            Step("Novel.ChangePage(Novel.GetPage('" + page + "'));");
            break;
        case WalkStep::kSave:
            Step("Novel.SaveGameState(1);");
            saved = true;
            savedPage = page;
            break;
        case WalkStep::kLoad:
            if (!saved) return Skip();
            CloseAllInModel(gone);
            page = savedPage;
            newOwner = 0;
            Step("Novel.LoadGameState(1);");
            break;
        case WalkStep::kActorEnter:
            newOwner = Top();
            Execute(R"(<Action type="actor-enter" actor="mira" layer="HUD" location="1"/>)");
            Frame();
            break;
        case WalkStep::kMake: {
            const char by = step.by ? Top() : 0;
            if (step.by && !by) return Skip();
            newOwner = by;
            Step("SceneLayer@ hud = " + Scene(by) +
                 ".GetLayer('HUD'); if (hud !is null) { Object@ made = " + Scene(by) +
                 ".CreateObjectByType('Group', hud); if (made !is null) made.name = '" + step.name + "'; }");
            break;
        }
        case WalkStep::kDestroy: {
            const char by = step.by ? Top() : 0;
            if (step.by && !by) return Skip();
            if (!by || ShowsHud(by)) gone.insert(InHud(step.name));
            if (!step.name.empty())
                Step("Object@ found = " + Scene(by) + ".GetObject('" + step.name +
                     "'); if (found !is null) found.Destroy();");
            break;
        }
        case WalkStep::kWait:
            Frames(6);
            break;
        }
        Frame();
        return Check(gone, newOwner);
    }

    std::string Skip() {
        skipped = true;
        return {};
    }

    void CloseAllInModel(Gone& gone) {
        for (const Known& k : known)
            if (k.owner) gone.insert(k.was);
        open.clear();
    }

    std::string Check(const Gone& gone, char newOwner) {
        if (!Playing()) return "the story ended";
        if (Story().GetCurrentPage()->GetName() != page)
            return "the page is " + Story().GetCurrentPage()->GetName();
        std::string stack;
        for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
            stack.insert(stack.begin(), shown.screen->GetName().front());
        if (stack != std::string(open.begin(), open.end())) return "the screens open are '" + stack + "'";

        // What the layer holds against what the model says it must.
        std::vector<Known> now;
        for (const Known& k : known) {
            const vylObject* object = k.object.Get();
            const bool held = object && Hud().IndexOfObject(object) >= 0;
            const bool destroyed = gone.count(k.was) > 0;
            if (destroyed && held)
                return "'" + k.name + "', which came with " +
                       (k.owner ? std::string(1, k.owner) : "the page") + ", stayed in HUD";
            if (!destroyed && !held) return "'" + k.name + "' left HUD";
            if (held) now.push_back(k);
        }
        for (const auto& object : Hud().GetObjects()) {
            const bool listed = std::any_of(
                now.begin(), now.end(), [&object](const Known& k) { return k.object.Get() == object.get(); });
            if (listed) continue;
            const std::string name = object->GetName();
            if (newOwner < 0) return "'" + name + "' stands in HUD, brought by nothing";
            if (newOwner == 0 && (name.front() == 's' || name.front() == 'x'))
                return "'" + name + "' came back to the page's HUD";
            now.push_back(Known{object.get(), name, newOwner, object.get()});
        }
        known = std::move(now);
        return CheckDrawn();
    }

    // Whether the live object stands on stage: under the page's stage, not under a screen's
    // container that is no longer open.
    bool OnStage(const qrObject* live) const {
        if (!live) return false;
        const qrObject* screens = Story().GetScreenContainer();
        const qrObject* below = live;
        for (const qrObject* at = live->GetParent(); at; below = at, at = at->GetParent()) {
            if (at != screens) continue;
            const auto& opened = Story().OnStage().GetOpenScreens();
            return std::any_of(opened.begin(), opened.end(),
                               [below](const vylOpenScreen& o) { return o.root == below; });
        }
        for (const qrObject* at = live; at; at = at->GetParent())
            if (at == app->GetCamera()) return true;
        return false;
    }

    std::string CheckDrawn() {
        const vylScene& pageScene = Story().GetCurrentPage()->GetScene();
        for (const Known& k : known) {
            const vylObject* object = k.object.Get();
            if (!OnStage(object->GetInstance())) return "'" + k.name + "' is not drawn";
            if (object->IsActor()) continue;
            const vylScene* scene = &pageScene;
            if (k.owner) {
                if (!ShowsHud(k.owner)) continue;
                scene =
                    &static_cast<vylScreenPage*>(Story().ResolveDestination(50 + k.owner - 'A'))->GetScene();
            }
            if (scene->FindObject(k.name) != object)
                return "'" + k.name + "' is not found by " + (k.owner ? std::string(1, k.owner) : "the page");
        }
        // The page's container of the layer holds the page's pictures alone.
        const vylScene::PageDrawing pageDrawing = Story().PageDrawings();
        std::set<const qrObject*> pictures;
        for (const auto& object : Hud().GetObjects()) {
            qrObject* live = object->GetInstance();
            if (pageDrawing && !pageDrawing(*object, live)) continue;
            pictures.insert(live);
        }
        const qrObject* hudRoot = pageScene.GetLayer("HUD")->GetRoot();
        for (const qrObject* child : hudRoot->GetChildren())
            if (!pictures.count(child))
                return "the page's HUD draws '" + child->GetName() + "', which it does not hold";
        // What stands drawn: the page's layers, the open screens and those still fading out.
        std::size_t drawn = 0;
        for (unsigned l = 0; l < pageScene.GetLayerCount(); ++l)
            drawn += pageScene.GetLayerByIndex(l)->GetRoot()->GetChildCount();
        for (const qrObject* root : Story().GetScreenContainer()->GetChildren())
            drawn += root->GetChildCount();
        if (drawn > kWalkBound) return std::to_string(drawn) + " objects stand on stage";
        return {};
    }

    std::vector<Known> known;
    std::vector<char> open; // the top last
    std::string page;
    bool saved = false;
    std::string savedPage;
    bool skipped = false;
    int made = 0; // names given so far
};

// The faults found by reading, and a screen that fades out, as fixed walks.
TEST_F(OnStageWalk, FixedOrdersKeepTheModel) {
    const storytest::LoweredSceneBound bound(kWalkBound);
    const std::vector<std::vector<WalkStep>> rows = {
        // A close handler destroys what its screen made in the shared layer.
        {Open('A'), Make('T', "sA0"), Close("sA0")},
        {Open('A'), Make('T', "sA0"), Close("", "sA0")},
        // The mirror order of the reopen.
        {Open('A'), Open('B'), Simple(WalkStep::kActorEnter), Make('T', "sB0"), Open('A'), Close(), Close(),
         Simple(WalkStep::kActorEnter), Simple(WalkStep::kChangePage)},
        // The page makes in its layer while a screen stands over it.
        {Open('A'), Make(0, "p0"), Close(), Destroy(0, "p0")},
        // An OnExit makes in the shared layer, close after close.
        {Open('A'), Close("", "", "x0"), Open('A'), Close("", "", "x1"), Open('D'), Close("", "", "x2")},
        // A screen destroys what the page draws below.
        {Open('A'), Destroy('T', "h3"), Close(), Open('D'), Destroy('T', "h4"), Close()},
        // A screen that fades out, opened again while it still fades, under another.
        {Open('D'), Make('T', "sD0"), Close(), Open('D'), Open('A'), Open('D'), Close("sD0"), Close(),
         Simple(WalkStep::kWait), Open('D'), Simple(WalkStep::kSave), Close(), Simple(WalkStep::kLoad)},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Walk(rows[i]), "") << "row " << i;
}

// Seeded walks; a failing seed prints the steps that reproduce it.
TEST_F(OnStageWalk, RandomOrdersKeepTheModel) {
    const storytest::LoweredSceneBound bound(kWalkBound);
    constexpr std::uint32_t kSeeds = 40;
    constexpr int kStepsEach = 150;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const std::string fault = Walk(seed, kStepsEach);
        ASSERT_EQ(fault, "") << "seed " << seed;
    }
}

} // namespace
