// What stands on stage, played through the story application with scripts: a close handler
// that destroys what its screen made in a shared layer, screens reopened in the mirror order,
// what the page makes in its shared layer while a screen is open, what a screen's OnExit makes
// there, a shared object a screen destroys, a jump to a screen that is open, fades ended for room
// and freed at once, and a text inside a fading copy that asks for room; then seeded
// random walks of opens, reopens and closes (by scripts, by handlers and by the reader's
// clicks), page changes through page transitions, saves and loads, entrances, and objects made
// and destroyed in two shared layers by the page, the screens and their handlers, each step
// checked against a small model of what the layers must hold and which picture draws each
// object.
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

#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "core/qrWeakRef.h"
#include "input/qrInputManager.h"
#include "scene/qrObject.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"
#include "text/qrLaidOutText.h"
#include "text/qrTextBase.h"

namespace {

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

// The page "Hall" holds two objects; the screen "F" fades in and out over `time` seconds and
// holds six: `first`, then five groups.
std::string FadingScreenStory(const char* time, const char* first) {
    return std::string(R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main">
        <Group name="a" size="4,4"/><Group name="b" size="4,4"/></Layer></Scene>
        <Action type="t-block" id="a" ticks="100000"/></Page></Chapter>
      <Screens><Screen name="F" uid="50" transition="5" transition-time=")") +
           time + R"("><Scene><Layer name="Own">)" + first +
           R"(<Group name="f2"/><Group name="f3"/><Group name="f4"/><Group name="f5"/><Group name="f6"/>
        </Layer></Scene></Screen></Screens></Story>)";
}

class OnStageTest : public PlayedStoryFixture {
protected:
    // The story played from its first page, with the scripts built.
    void Play(const std::string& scripts, const std::string& structure = kStory) {
        PlayStory(structure, scripts);
    }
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
    // Whether the live object stands in the stage tree, under the page's stage or an open
    // screen's container.
    bool Drawn(const qrObject* live) {
        for (const qrObject* at = live; at; at = at->GetParent())
            if (at == app->GetCamera()) return true;
        return false;
    }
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
    Play("", FadingScreenStory("86400", R"(<Group name="f1"/>)"));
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
// naming both: everything asked for is made. What would not fit even then leaves the fade going
// on. A refusal with nothing fading names what stands.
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
        <Group name="m3"/><Group name="m4"/></Group></Member>
        <Member id="crowd" name="Crowd"><Group name="crowd" size="4,4"><Group name="c1"/><Group name="c2"/>
        <Group name="c3"/><Group name="c4"/><Group name="c5"/><Group name="c6"/><Group name="c7"/>
        <Group name="c8"/></Group></Member></Cast></Story>)";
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

    // What would not fit even once the fade ended is refused, and the fade goes on.
    Play("", story);
    Step("Novel.OpenScreen('F');");
    Step("Novel.CloseScreen();");
    Execute(R"(<Action type="actor-enter" actor="crowd" layer="Main" location="1"/>)");
    EXPECT_EQ(Story().GetScreenContainer()->GetChildCount(), 1u);
    EXPECT_EQ(Story().GetCurrentPage()->GetScene().GetLayer("Main")->GetRoot()->GetChildCount(), 2u);
    EXPECT_NE(LogText().find("Scene: the object \"Actor: crowd\" is not added"), std::string::npos)
        << LogText();
    EXPECT_EQ(LogText().find("the object \"Actor: crowd\" would take"), std::string::npos) << LogText();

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

// Near the bound, "F", which holds a text, is closed and opened again forty times in one go (as
// the commands of one statement are carried out): each copy whose fade ends for the room is gone
// at once, and so is what its text laid out, so what stands is the page, the open copy and none
// of the earlier ones, however many the frame closed.
TEST_F(OnStageTest, AFadeEndedForRoomIsFreedAtOnce) {
    const storytest::LoweredSceneBound bound(10);
    Play("", FadingScreenStory("60", R"(<Text name="Note" text="A note on the screen"/>)"));
    auto* screen = static_cast<vylScreenPage*>(Story().ResolveDestination(50));
    Story().OpenScreen(screen);
    const std::size_t laidOut = qrLaidOutText::Total();
    for (int i = 0; i < 40; ++i) {
        const qrWeakRef<qrObject> closed(Story().GetTopScreen()->root);
        Story().CloseTopScreen();
        ASSERT_TRUE(closed); // fading out
        Story().OpenScreen(screen);
        EXPECT_FALSE(closed) << i;
        EXPECT_EQ(qrLaidOutText::Total(), laidOut) << i;
    }
    EXPECT_EQ(Story().GetScreenContainer()->GetChildCount(), 1u);
    Frames(2);
    EXPECT_TRUE(Playing());
}

// "F" fades out while the game variable its text shows grows past what the texts may lay out
// beside it: in the next frame the text, refreshing itself inside F's fading copy, asks for the
// room. Ending that fade would free nothing while the frame is inside the copy, so the text is
// refused with a line and keeps its words, the copy fades out to its end, and the story goes on.
TEST_F(OnStageTest, ATextAskingForRoomFromInsideAFadingCopyLeavesItFading) {
    Play("", R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main"/></Scene>
        <Action type="t-block" id="a" ticks="100000"/></Page></Chapter>
      <Screens><Screen name="F" uid="50" transition="5" transition-time="1"><Scene><Layer name="Own">
        <Text name="Note" text="[$note]"/></Layer></Scene></Screen></Screens></Story>)");
    Step("Novel['note'] = 'a';");
    Step("Novel.OpenScreen('F');");
    Step("Novel.CloseScreen();");
    ASSERT_EQ(Story().GetScreenContainer()->GetChildCount(), 1u);
    const qrWeakRef<qrObject> fading(Story().GetScreenContainer()->GetChild(0));
    const qrTextBase* note = nullptr;
    for (std::vector<const qrObject*> toVisit{fading.Get()}; !toVisit.empty() && !note;) {
        const qrObject* at = toVisit.back();
        toVisit.pop_back();
        note = at->GetName() == "Note" ? dynamic_cast<const qrTextBase*>(at) : nullptr;
        toVisit.insert(toVisit.end(), at->GetChildren().begin(), at->GetChildren().end());
    }
    ASSERT_NE(note, nullptr);
    const storytest::LoweredTextBound bound(qrLaidOutText::Total() +
                                            1000 * qrTextBase::MaxBytesPerTextByte());
    Step("Novel['note'] = '" + std::string(2000, 'w') + "';");
    ASSERT_TRUE(fading);
    EXPECT_EQ(note->GetDisplayText(), "a");
    EXPECT_EQ(LogText().find("stops fading out at once"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("Text: \"Note\" is not given a text of 2000 bytes"), std::string::npos)
        << LogText();
    EXPECT_LE(qrLaidOutText::Total(), qrLaidOutText::Limit());
    Frames(70);
    EXPECT_FALSE(fading);
    EXPECT_TRUE(Playing());
}

// ---------------------------------------------------------------- the walk

// The story's two layers, "HUD" and "Bar", are shown by both pages. "A" shows "HUD"; "B" both;
// "C" neither, and closes the others as it opens; "D" shows "HUD" and fades out over a tenth of
// a second; "E" shows "Bar" and slides out over as long. "Hall" comes in through a colour fade,
// "Yard" through a crossfade. Each screen's OnExit destroys the object named by `exitKill`, makes
// one named by `exitMake` in "HUD" and, the first to run, opens the screen named by `exitOpen`;
// the first OnEnter closes the top screen when `enterClose` is set; the OnDestroy of a screen's
// panel destroys the object named by `destroyKill`; a click opens the screen named by
// `clickOpen`, or closes the top one when it names none. A jump to a screen's uid makes it the
// page.
const char* const kWalkStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="h0" size="4,4"/><Group name="h1" size="4,4"/>
    <Group name="h2" size="4,4"/><Group name="h3" size="4,4"/><Group name="h4" size="4,4"/>
    <Group name="h5" size="4,4"/><Group name="h6" size="4,4"/><Group name="h7" size="4,4"/></Layer>
    <Layer name="Bar"><Group name="b0" size="4,4"/><Group name="b1" size="4,4"/>
    <Group name="b2" size="4,4"/><Group name="b3" size="4,4"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/><Layer name="Main">
      <Group name="table" size="4,4"/></Layer><Layer name="Bar" import="true"/></Scene>
      <Transition type="color" time="0.05" pause="false"/>
      <Action type="t-block" id="a" ticks="1000000000"/></Page>
    <Page name="Yard" uid="12"><Scene><Layer name="Grass"/><Layer name="Bar" import="true"/>
      <Layer name="HUD" import="true"/></Scene><Transition type="cross" time="0.05" pause="false"/>
      <Action type="t-block" id="b" ticks="1000000000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50"><Scene><Layer name="HUD" import="true"/>
      <Layer name="OwnA"><Group name="PanelA" size="4,4"/></Layer></Scene></Screen>
    <Screen name="B" uid="51"><Scene><Layer name="OwnB"><Group name="PanelB" size="4,4"/></Layer>
      <Layer name="HUD" import="true"/><Layer name="Bar" import="true"/></Scene></Screen>
    <Screen name="C" uid="52" exclusive="true"><Scene>
      <Layer name="OwnC"><Group name="PanelC" size="4,4"/></Layer></Scene></Screen>
    <Screen name="D" uid="53" transition="5" transition-time="0.1"><Scene><Layer name="HUD" import="true"/>
      <Layer name="OwnD"><Group name="PanelD" size="4,4"/></Layer></Scene></Screen>
    <Screen name="E" uid="54" transition="3" transition-time="0.1"><Scene><Layer name="Bar" import="true"/>
      <Layer name="OwnE"><Group name="PanelE" size="4,4"/></Layer></Scene></Screen>
  </Screens>
  <Cast><Member id="mira" name="Mira"><Group name="mira" size="4,4"/></Member></Cast>
</Story>)";

const char* const kWalkScripts = R"(
string exitKill = '';
string exitMake = '';
string exitOpen = '';
string destroyKill = '';
string clickOpen = '';
bool enterClose = false;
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
void Leaving() {
    Kill(exitKill);
    Make(exitMake);
    if (exitOpen == '') return;
    string opening = exitOpen;
    exitOpen = '';
    Novel.OpenScreen(opening);
}
void Entering() {
    if (!enterClose) return;
    enterClose = false;
    Novel.CloseScreen();
}
event A.OnExit { Leaving(); }
event B.OnExit { Leaving(); }
event C.OnExit { Leaving(); }
event D.OnExit { Leaving(); }
event E.OnExit { Leaving(); }
event A.OnEnter { Entering(); }
event B.OnEnter { Entering(); }
event C.OnEnter { Entering(); }
event D.OnEnter { Entering(); }
event E.OnEnter { Entering(); }
event PanelA.OnDestroy { Kill(destroyKill); }
event PanelB.OnDestroy { Kill(destroyKill); }
event PanelC.OnDestroy { Kill(destroyKill); }
event PanelD.OnDestroy { Kill(destroyKill); }
event PanelE.OnDestroy { Kill(destroyKill); }
event Novel.OnMouseClick { if (clickOpen == '') Novel.CloseScreen(); else Novel.OpenScreen(clickOpen); }
)";

// With the page's thirteen and each screen's, a few screens over it reach the bound: screens are
// built without some of their objects, and scripts and entrances are refused some.
constexpr std::size_t kWalkBound = 40;

const char* const kMira = "Actor: mira";

// One step of a walk. `by` is who acts: 0 the page, else the screen on top.
struct WalkStep {
    enum Kind {
        kOpen,
        kClose,
        kClick,
        kChangePage,
        kJump,
        kSave,
        kLoad,
        kActorEnter,
        kMake,
        kDestroy,
        kWait
    };
    explicit WalkStep(Kind what, char which = 0) : kind(what), screen(which) {}
    Kind kind;
    char screen = 0;           // kOpen, kJump; kClick: the screen it opens, 0 for a close
    char by = 0;               // kMake, kDestroy
    std::string layer = "HUD"; // kMake, kActorEnter
    std::string name;          // kMake: what to name it; kDestroy: what to destroy
    // What the handlers do in steps that open or close screens (kOpen, kClose, kClick).
    std::string exitKill;
    std::string destroyKill;
    std::string exitMake;
    char exitOpen = 0;
    bool enterClose = false;

    WalkStep ExitOpens(char which) const {
        WalkStep step = *this;
        step.exitOpen = which;
        return step;
    }
    WalkStep EnterCloses() const {
        WalkStep step = *this;
        step.enterClose = true;
        return step;
    }

    std::string Text() const {
        const std::string who = by ? "the top screen" : "the page";
        switch (kind) {
        case kOpen:
            return std::string("open ") + screen + Handlers();
        case kClose:
            return "close the top screen" + Handlers();
        case kClick:
            return (screen ? std::string("a click opens ") + screen : "a click closes the top screen") +
                   Handlers();
        case kChangePage:
            return "change the page";
        case kJump:
            return std::string("jump to ") + screen;
        case kSave:
            return "save";
        case kLoad:
            return "load";
        case kActorEnter:
            return "Mira enters " + layer;
        case kMake:
            return who + " makes '" + name + "' in " + layer;
        case kDestroy:
            return who + " destroys '" + name + "'";
        case kWait:
            return "a tenth of a second";
        }
        return "?";
    }
    std::string Handlers() const {
        std::string said;
        const auto say = [&said](const std::string& what) { said += (said.empty() ? " (" : ", ") + what; };
        if (!exitKill.empty()) say("OnExit destroys '" + exitKill + "'");
        if (!exitMake.empty()) say("OnExit makes '" + exitMake + "'");
        if (exitOpen) say(std::string("OnExit opens ") + exitOpen);
        if (enterClose) say("OnEnter closes the top screen");
        if (!destroyKill.empty()) say("OnDestroy destroys '" + destroyKill + "'");
        return said.empty() ? said : said + ")";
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
// A click whose handler opens the screen, or closes the top one for 0.
WalkStep Click(char screen) {
    return WalkStep(WalkStep::kClick, screen);
}
WalkStep Make(char by, const std::string& name, const std::string& layer = "HUD") {
    WalkStep step(WalkStep::kMake);
    step.by = by;
    step.name = name;
    step.layer = layer;
    return step;
}
WalkStep Destroy(char by, const std::string& name) {
    WalkStep step(WalkStep::kDestroy);
    step.by = by;
    step.name = name;
    return step;
}
// A "goto" to the screen's uid.
WalkStep Jump(char screen) {
    return WalkStep(WalkStep::kJump, screen);
}
WalkStep Enter(const std::string& layer) {
    WalkStep step(WalkStep::kActorEnter);
    step.layer = layer;
    return step;
}
WalkStep Simple(WalkStep::Kind kind) {
    return WalkStep(kind);
}

// Plays steps through the story application and checks each against the model. Every object of
// "HUD" and "Bar" came with the page or with a screen still open, and only as the step said (what
// a script made, Mira entering, what a load brought back); nothing that came with a closed
// screen stays; what a step destroys goes and nothing else does. Mira's entrance lands in the
// layer it names (else the first layer of the scene she enters) unless the bound refuses her, as
// a script's object does, exactly when it would pass the bound; the cast lists her while she
// stands, and not once she left. Every object is drawn on stage, the page's found and moved
// through the page's scene and each open screen's through its own; each object of a shared
// layer draws with the picture of the topmost member that shows the layer and keeps one (the
// top open screen that shows it, else the page); the page's containers of the layers hold only
// the page's pictures; the open screens are drawn in the order they stand; a screen opening is
// built with all the objects that fit beside what stands, those still going out making way; and
// what stands drawn on stage, the page, the open screens and those still going out, stays within
// the bound. Objects of a layer that neither the page (a screen a jump made the page may show
// none) nor an open screen shows need not be drawn.
class OnStageWalk : public OnStageTest {
protected:
    // An object of the walk's layers: the two shared ones, and Mira in a screen's own layer.
    struct Known {
        qrWeakRef<vylObject> object;
        std::string name;
        char owner; // 0: the page
        std::string layer;
        const vylObject* was; // what it was when it came, to be told once it is gone
    };
    // What a step destroys, as it stood before the step.
    using Gone = std::set<const vylObject*>;
    // What a step may bring into a layer: what must come (it fits beside what stands on stage),
    // what the bound refuses, and what may come (a load's).
    struct Arrival {
        enum Expect { kMust, kRefused, kMay };
        std::string name;
        std::string layer;
        char owner;
        Expect expect;
    };
    // What the screen handlers of a step do, as far as the model has played them.
    struct Handlers {
        std::string exitKill;
        std::string destroyKill;
        char exitOpen = 0;
        bool enterClose = false;
    };

    void Begin() {
        PlayStory(kWalkStory, kWalkScripts, {.saves = true});
        known.clear();
        for (const char* layer : {"HUD", "Bar"})
            for (const auto& object : Story().FindGlobalLayer(layer)->GetObjects())
                known.push_back(Known{object.get(), object->GetName(), 0, layer, object.get()});
        open.clear();
        page = "Hall";
        saved = false;
        mira = nullptr;
    }

    // The next step of a seeded walk, what a reader's story might do in any order, chosen by
    // what stands now: a screen to close when one is open, an object the layers hold to destroy
    // (or one they do not, or none).
    WalkStep Next(std::mt19937& random) {
        const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        const auto anyName = [&]() -> std::string {
            const std::size_t choice = pick(known.size() + 2);
            if (choice < known.size()) return known[choice].object->IsActor() ? "" : known[choice].name;
            return choice == known.size() ? "nothing" : "";
        };
        const auto anyScreen = [&pick] { return static_cast<char>('A' + pick(5)); };
        const auto anyLayer = [&pick] { return std::string(pick(2) ? "HUD" : "Bar"); };
        const std::size_t roll = pick(100);
        WalkStep step(WalkStep::kWait);
        if (roll < 25) {
            step = Open(anyScreen());
        } else if (roll < 37 && !open.empty()) {
            step = Close();
        } else if (roll < 40) {
            step = Click(pick(2) ? anyScreen() : 0);
        } else if (roll < 42) {
            step = Simple(WalkStep::kChangePage);
        } else if (roll < 44) {
            step = Jump(anyScreen());
        } else if (roll < 48) {
            step = Simple(saved && pick(2) ? WalkStep::kLoad : WalkStep::kSave);
        } else if (roll < 53) {
            step = Enter(anyLayer());
        } else if (roll < 76) {
            step.kind = WalkStep::kMake;
        } else if (roll < 95) {
            step.kind = WalkStep::kDestroy;
            step.name = anyName();
        }
        if (step.kind == WalkStep::kMake || step.kind == WalkStep::kDestroy)
            step.by = open.empty() || pick(2) ? 0 : 'T';
        if (step.kind == WalkStep::kMake) {
            step.name = (step.by ? "s" : "p") + std::to_string(made++);
            step.layer = anyLayer();
        }
        if (step.kind == WalkStep::kClose || step.kind == WalkStep::kOpen || step.kind == WalkStep::kClick) {
            step.exitKill = anyName();
            step.destroyKill = anyName();
            step.exitMake = pick(2) ? "x" + std::to_string(made++) : "";
            step.exitOpen = pick(5) ? 0 : anyScreen();
            step.enterClose = pick(6) == 0;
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

    // Whether the screen shows the layer.
    static bool ScreenShows(char screen, const std::string& layer) {
        if (layer == "HUD") return screen == 'A' || screen == 'B' || screen == 'D';
        if (layer == "Bar") return screen == 'B' || screen == 'E';
        return layer == std::string("Own") + screen;
    }
    // The screen a jump to its uid made the page; 0 when the page is one of the story's pages.
    char PageScreen() const { return page.size() == 1 ? page.front() : 0; }
    // Whether the member (0: the page, else an open screen) shows the layer; the story's pages
    // show both shared layers.
    bool Shows(char member, const std::string& layer) const {
        if (member) return ScreenShows(member, layer);
        return PageScreen() ? ScreenShows(PageScreen(), layer) : layer == "HUD" || layer == "Bar";
    }
    // The layer of a scene an actor joins when it shows none of the name she gives: its first.
    std::string FirstLayer(char member) const {
        const char screen = member ? member : PageScreen();
        switch (screen) {
        case 'A':
        case 'D':
            return "HUD";
        case 'E':
            return "Bar";
        default:
            return std::string("Own") + screen;
        }
    }
    // What scripts made: the walk names it "p", "s" or "x" and a number.
    static bool MadeByScript(const std::string& name) {
        return !name.empty() && std::string("psx").find(name.front()) != std::string::npos;
    }
    char Top() const { return open.empty() ? 0 : open.back(); }
    vylScreenPage* ScreenOf(char screen) const {
        return static_cast<vylScreenPage*>(Story().ResolveDestination(50 + screen - 'A'));
    }
    const vylScene& PageScene() const { return Story().GetCurrentPage()->GetScene(); }
    // The story layer the known object stands in: a shared one, or a screen's own.
    const vylSceneLayer* LayerOf(const Known& k) const {
        if (k.layer == "HUD" || k.layer == "Bar") return Story().FindGlobalLayer(k.layer);
        return ScreenOf(k.layer.back())->GetScene().GetLayer(k.layer);
    }
    // Whether the page or an open screen shows the layer, so that its objects are drawn.
    bool Shown(const std::string& layer) const {
        return Shows(0, layer) ||
               std::any_of(open.begin(), open.end(), [&](char screen) { return Shows(screen, layer); });
    }
    // The container an open screen is drawn in; null when it is not open.
    const qrObject* RootOf(char screen) const {
        for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
            if (shown.screen->GetName().front() == screen) return shown.root;
        return nullptr;
    }
    // The object of that name the member finds in the layers it shows, as a script's
    // GetObject would; null when none.
    const Known* Find(const std::string& name, char member) const {
        for (const Known& k : known)
            if (k.name == name && Shows(member, k.layer)) return &k;
        return nullptr;
    }
    // Whether the screen's panel stands, so that its OnDestroy handler runs as it closes.
    bool PanelStands(char screen) const {
        const vylObject* panel = ScreenOf(screen)->GetScene().FindObject(std::string("Panel") + screen);
        return panel && panel->GetInstance();
    }
    // The objects of the scene's layers, each of the walk's objects one scene object.
    static std::size_t ObjectsOf(const vylScene& scene) {
        std::size_t count = 0;
        for (unsigned l = 0; l < scene.GetLayerCount(); ++l)
            count += scene.GetLayerByIndex(l)->GetObjects().size();
        return count;
    }
    // What stands in the containers of closed screens still going out.
    std::size_t Going() const {
        std::set<const qrObject*> roots;
        for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
            roots.insert(shown.root);
        std::size_t count = 0;
        for (const qrObject* root : Story().GetScreenContainer()->GetChildren())
            if (!roots.count(root)) count += root->GetChildCount();
        return count;
    }
    // What stands on stage as the bound counts it: the objects of every scene on stage, the page
    // and each open screen, each with the shared layers it lists, and what stands in the
    // containers of closed screens still going out.
    std::size_t Standing() const {
        std::size_t count = ObjectsOf(PageScene()) + Going();
        for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
            count += ObjectsOf(shown.screen->GetScene());
        return count;
    }
    // How many objects the screen, opening afresh over the screens that stand, is built with:
    // all that fit beside what stands on stage, the screens still going out making way first
    // when its objects would not fit beside them. False when it does not open so.
    bool Built(char screen, std::size_t& objects, bool& endsGoing) const {
        if (std::find(open.begin(), open.end(), screen) != open.end() || screen == PageScreen()) return false;
        if (screen == 'C' && !open.empty()) return false;
        objects = ObjectsOf(ScreenOf(screen)->GetScene());
        const std::size_t standing = Standing(), going = Going();
        std::size_t room = standing < kWalkBound ? kWalkBound - standing : 0;
        endsGoing = objects > room && going > 0;
        if (endsGoing) room = standing - going < kWalkBound ? kWalkBound - (standing - going) : 0;
        objects = std::min(objects, room);
        return true;
    }
    // Whether one object more comes on stage, the closed screens still going out making way
    // first when it would not fit beside them, or the bound refuses it.
    Arrival::Expect Fits(bool& endsGoing) const {
        const std::size_t standing = Standing(), going = Going();
        endsGoing = standing >= kWalkBound && going > 0;
        return standing - (endsGoing ? going : 0) < kWalkBound ? Arrival::kMust : Arrival::kRefused;
    }

    void SetHandlers(const WalkStep& step) {
        Run("exitKill = '" + step.exitKill + "'; destroyKill = '" + step.destroyKill + "'; exitMake = '" +
            step.exitMake + "'; exitOpen = '" + (step.exitOpen ? std::string(1, step.exitOpen) : "") +
            "'; enterClose = " + (step.enterClose ? "true" : "false") + "; clickOpen = '" +
            (step.kind == WalkStep::kClick && step.screen ? std::string(1, step.screen) : "") + "';");
        handlers = Handlers{step.exitKill, step.destroyKill, step.exitOpen, step.enterClose};
    }
    void Run(const std::string& statement) {
        EXPECT_TRUE(engine->ExecuteString(statement))
            << statement << ": " << (messages.empty() ? "" : messages.back().second);
    }
    static std::string Scene(char by) { return by ? "Scene" : "Novel.GetCurrentPage().GetScene()"; }

    // The screen commands queued (0 closes the top screen, else the screen opens) played frame by
    // frame, each frame's in the model first, and then those its handlers queued in the next.
    // A screen opening alone in its frame is checked as it was built, before anything else
    // comes into it: the first such fault, or empty.
    std::string Settle(std::vector<char> commands, Gone& gone) {
        for (int frame = 0; frame < 4 && !commands.empty(); ++frame) {
            later.clear();
            std::size_t objects = 0;
            bool endsGoing = false;
            const char alone = commands.size() == 1 ? commands.front() : 0;
            const bool built = alone && Built(alone, objects, endsGoing);
            for (const char command : commands)
                if (command)
                    PredictOpen(command, gone);
                else
                    PredictClose(gone);
            Frame();
            commands = later;
            const qrObject* root = built ? RootOf(alone) : nullptr;
            if (root && root->GetChildCount() != objects)
                return std::string(1, alone) + " was built with " + std::to_string(root->GetChildCount()) +
                       " objects, not " + std::to_string(objects);
            if (root && endsGoing && Going() > 0)
                return "the screens going out stayed beside " + std::string(1, alone);
        }
        return {};
    }
    // Opening the current screen, or the screen that is the page, does nothing; an exclusive
    // screen closes every screen first, itself among them; only a screen that was not open runs
    // its OnEnter.
    void PredictOpen(char screen, Gone& gone) {
        if (Top() == screen || screen == PageScreen()) return;
        if (screen == 'C')
            while (!open.empty())
                PredictClose(gone);
        const bool reopened = std::find(open.begin(), open.end(), screen) != open.end();
        std::erase(open, screen);
        open.push_back(screen);
        if (reopened || !handlers.enterClose) return;
        handlers.enterClose = false;
        later.push_back(0);
    }
    // What the top screen's close destroys besides what came with it.
    void PredictClose(Gone& gone) {
        const char closing = Top();
        if (!closing) return;
        if (PanelStands(closing))
            if (const Known* k = Find(handlers.destroyKill, closing)) gone.insert(k->was);
        if (const Known* k = Find(handlers.exitKill, closing)) gone.insert(k->was);
        for (const Known& k : known)
            if (k.owner == closing) gone.insert(k.was);
        open.pop_back();
        if (!handlers.exitOpen) return;
        later.push_back(handlers.exitOpen);
        handlers.exitOpen = 0;
    }
    // The page is left: every screen closes with what came with it, and the page's own layers
    // are as the story wrote them again (a screen's that a jump made the page).
    void CloseAllInModel(Gone& gone) {
        for (const Known& k : known)
            if (k.owner || (k.layer != "HUD" && k.layer != "Bar")) gone.insert(k.was);
        open.clear();
        // Leaving the page, the cast lets go of its actors.
        mira = nullptr;
        // The handlers the page runs as it goes (a screen's that is the page) do nothing.
        SetHandlers(WalkStep(WalkStep::kWait));
    }

    // Plays one step and checks what it left.
    std::string Take(const WalkStep& step) {
        Gone gone;
        std::vector<Arrival> arrivals;
        bool loaded = false;
        bool endsGoing = false;
        std::string settled;
        switch (step.kind) {
        case WalkStep::kOpen:
            SetHandlers(step);
            Run(std::string("Novel.OpenScreen('") + step.screen + "');");
            settled = Settle({step.screen}, gone);
            break;
        case WalkStep::kClose:
            if (open.empty()) return Skip();
            SetHandlers(step);
            Run("Novel.CloseScreen();");
            settled = Settle({0}, gone);
            break;
        case WalkStep::kClick:
            SetHandlers(step);
            qrInputManager::Instance()->DispatchEvent(qrInputManager::kRightDown, 0, 0);
            qrInputManager::Instance()->DispatchEvent(qrInputManager::kRightUp, 0, 0);
            settled = Settle({step.screen}, gone);
            break;
        case WalkStep::kChangePage:
            page = page == "Hall" ? "Yard" : "Hall";
            CloseAllInModel(gone);
            Step("Novel.ChangePage(Novel.GetPage('" + page + "'));");
            break;
        case WalkStep::kJump:
            // A jump to a screen that is open is left out.
            if (std::find(open.begin(), open.end(), step.screen) == open.end()) {
                CloseAllInModel(gone);
                page = std::string(1, step.screen);
            }
            Execute(R"(<Action type="goto" page-uid=")" + std::to_string(50 + step.screen - 'A') + R"("/>)");
            Frame();
            break;
        case WalkStep::kSave:
            savedObjects.clear();
            // What scripts made while the story plays is not written.
            for (const Known& k : known)
                if (!k.owner && !MadeByScript(k.name) && Shows(0, k.layer))
                    savedObjects.push_back(Arrival{k.name, k.layer, 0, Arrival::kMay});
            savedMira = Owner(mira) == 0 ? mira : nullptr;
            savedPage = page;
            saved = true;
            Step("Novel.SaveGameState(1);");
            break;
        case WalkStep::kLoad:
            if (!saved) return Skip();
            // A game saved on a screen a jump made the page is refused while that screen is open.
            if (savedPage.size() == 1 &&
                std::find(open.begin(), open.end(), savedPage.front()) != open.end()) {
                Step("Novel.LoadGameState(1);");
                break;
            }
            CloseAllInModel(gone);
            page = savedPage;
            arrivals = savedObjects;
            // The cast lists again the actor the page held.
            mira = savedMira;
            loaded = true;
            Step("Novel.LoadGameState(1);");
            break;
        case WalkStep::kActorEnter:
            // An actor on stage stays where she stands.
            if (!mira) {
                const char top = Top();
                arrivals.push_back(Arrival{kMira, Shows(top, step.layer) ? step.layer : FirstLayer(top), top,
                                           Fits(endsGoing)});
            }
            Execute(R"(<Action type="actor-enter" actor="mira" layer=")" + step.layer +
                    R"(" location="1"/>)");
            Frame();
            break;
        case WalkStep::kMake: {
            const char by = step.by ? Top() : 0;
            if (step.by && !by) return Skip();
            if (Shows(by, step.layer))
                arrivals.push_back(Arrival{step.name, step.layer, by, Fits(endsGoing)});
            Step("SceneLayer@ layer = " + Scene(by) + ".GetLayer('" + step.layer +
                 "'); if (layer !is null) { Object@ made = " + Scene(by) +
                 ".CreateObjectByType('Group', layer); if (made !is null) made.name = '" + step.name +
                 "'; }");
            break;
        }
        case WalkStep::kDestroy: {
            const char by = step.by ? Top() : 0;
            if (step.by && !by) return Skip();
            if (const Known* k = Find(step.name, by)) gone.insert(k->was);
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
        if (!settled.empty()) return settled;
        std::string fault = Check(gone, arrivals);
        if (fault.empty() && loaded) fault = CheckLoaded();
        if (fault.empty() && endsGoing && Going() > 0)
            fault = "the screens going out stayed beside what came";
        return fault;
    }

    std::string Skip() {
        skipped = true;
        return {};
    }
    // Who the object came with: 0 for the page, -1 when it is not known.
    char Owner(const vylObject* object) const {
        for (const Known& k : known)
            if (k.was == object) return k.owner;
        return -1;
    }

    std::string Check(const Gone& gone, std::vector<Arrival> arrivals) {
        if (!Playing()) return "the story ended";
        if (Story().GetCurrentPage()->GetName() != page)
            return "the page is " + Story().GetCurrentPage()->GetName();
        std::string stack;
        for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
            stack.insert(stack.begin(), shown.screen->GetName().front());
        if (stack != std::string(open.begin(), open.end())) return "the screens open are '" + stack + "'";

        // What the layers hold against what the model says they must.
        std::vector<Known> now;
        for (const Known& k : known) {
            const vylObject* object = k.object.Get();
            const vylSceneLayer* layer = LayerOf(k);
            const bool held = object && layer && layer->IndexOfObject(object) >= 0;
            const bool destroyed = gone.count(k.was) > 0;
            if (destroyed && held)
                return "'" + k.name + "', which came with " +
                       (k.owner ? std::string(1, k.owner) : "the page") + ", stayed in " + k.layer;
            if (!destroyed && !held) return "'" + k.name + "' left " + k.layer;
            if (held)
                now.push_back(k);
            else if (k.was == mira)
                mira = nullptr;
        }
        const auto arrive = [&](vylObject& object, const std::string& layer) -> std::string {
            const bool listed = std::any_of(now.begin(), now.end(),
                                            [&object](const Known& k) { return k.object.Get() == &object; });
            if (listed) return {};
            const std::string name = object.GetName();
            const auto arrival = std::find_if(arrivals.begin(), arrivals.end(), [&](const Arrival& a) {
                return a.name == name && a.layer == layer;
            });
            if (arrival == arrivals.end())
                return "'" + name + "' stands in " + layer + ", brought by nothing";
            if (arrival->expect == Arrival::kRefused)
                return "'" + name + "' came into " + layer + " past the bound";
            now.push_back(Known{&object, name, arrival->owner, layer, &object});
            if (name == kMira && object.IsActor()) mira = &object;
            arrivals.erase(arrival);
            return {};
        };
        for (const char* layer : {"HUD", "Bar"})
            for (const auto& object : Story().FindGlobalLayer(layer)->GetObjects())
                if (std::string fault = arrive(*object, layer); !fault.empty()) return fault;
        // An actor joins a screen's own layer when it shows none of the name she gives (the
        // screen's that is the page too).
        std::vector<char> screens = open;
        if (PageScreen()) screens.push_back(PageScreen());
        for (const char screen : screens) {
            const std::string own = std::string("Own") + screen;
            for (const auto& object : ScreenOf(screen)->GetScene().GetLayer(own)->GetObjects())
                if (object->IsActor())
                    if (std::string fault = arrive(*object, own); !fault.empty()) return fault;
        }
        for (const Arrival& arrival : arrivals)
            if (arrival.expect == Arrival::kMust)
                return "'" + arrival.name + "' did not come into " + arrival.layer;
        known = std::move(now);

        // The cast lists Mira while she stands, and no one else.
        const vylObject* listed = Story().GetCast().GetActorObject("mira");
        if (listed != mira)
            return std::string("the cast lists ") + (listed ? "a Mira" : "no Mira") + " where " +
                   (mira ? "one stands" : "none stands");
        return CheckDrawn();
    }

    // After a load: what the page held when saved is back, as far as the bound lets it.
    std::string CheckLoaded() {
        std::size_t missing = 0;
        std::string first;
        for (const Arrival& kept : savedObjects) {
            const bool back = std::any_of(known.begin(), known.end(), [&kept](const Known& k) {
                return k.name == kept.name && k.layer == kept.layer && !k.owner;
            });
            if (back) continue;
            if (first.empty()) first = kept.name;
            ++missing;
        }
        if (missing > 0 && Standing() + missing <= kWalkBound)
            return "'" + first + "', which the page held when saved, did not come back";
        return {};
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
    // Who keeps the live object: an open screen, a screen going out, the page, or nothing on
    // stage.
    std::string KeeperOf(const qrObject* live) const {
        for (const qrObject* at = live; at; at = at->GetParent()) {
            for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
                if (shown.root == at) return shown.screen->GetName();
            if (at == Story().GetScreenContainer()) return "a screen going out";
            if (at == app->GetCamera()) return "the page";
        }
        return "nothing on stage";
    }
    // The member's pictures of the object: those of its name in the page's container of the
    // layer, or in the open screen's container.
    std::vector<const qrObject*> PicturesOf(char member, const Known& k) const {
        const qrObject* container = member ? RootOf(member) : PageScene().GetLayer(k.layer)->GetRoot();
        std::vector<const qrObject*> pictures;
        for (const qrObject* child : container->GetChildren())
            if (child->GetName() == k.name) pictures.push_back(child);
        return pictures;
    }
    // An object of a shared layer draws with the picture of the topmost member that shows the
    // layer and keeps one: the open screens from the top, then the page. Pictures are told by
    // name: a Mira the cast let go of as the page changed stays with her name beside the next
    // one, and neither is checked while both stand.
    std::string CheckTopDrawing(const Known& k) const {
        const bool named = std::count_if(known.begin(), known.end(),
                                         [&k](const Known& other) { return other.name == k.name; }) == 1;
        if (!named) return {};
        const qrObject* live = k.object->GetInstance();
        std::vector<char> members(open.rbegin(), open.rend());
        members.push_back(0);
        for (const char member : members) {
            if (!Shows(member, k.layer)) continue;
            const std::vector<const qrObject*> pictures = PicturesOf(member, k);
            if (pictures.empty()) continue;
            if (std::find(pictures.begin(), pictures.end(), live) != pictures.end()) return {};
            return "'" + k.name + "' draws with the picture " + KeeperOf(live) + " keeps, below " +
                   (member ? std::string(1, member) : "the page") + "'s";
        }
        return {};
    }

    std::string CheckDrawn() {
        const vylScene& pageScene = PageScene();
        for (const Known& k : known) {
            const vylObject* object = k.object.Get();
            if (!Shown(k.layer)) continue;
            if (!OnStage(object->GetInstance())) return "'" + k.name + "' is not drawn";
            if (k.layer != "HUD" && k.layer != "Bar") continue;
            if (std::string fault = CheckTopDrawing(k); !fault.empty()) return fault;
            if (object->IsActor() || !Shows(k.owner, k.layer)) continue;
            const vylScene* scene = k.owner ? &ScreenOf(k.owner)->GetScene() : &pageScene;
            if (scene->FindObject(k.name) != object)
                return "'" + k.name + "' is not found by " + (k.owner ? std::string(1, k.owner) : "the page");
        }
        // The page's containers of the layers hold the page's pictures alone.
        const vylScene::PageDrawing pageDrawing = Story().PageDrawings();
        for (const char* name : {"HUD", "Bar"}) {
            if (!Shows(0, name)) continue;
            std::set<const qrObject*> pictures;
            for (const auto& object : Story().FindGlobalLayer(name)->GetObjects()) {
                qrObject* live = object->GetInstance();
                if (pageDrawing && !pageDrawing(*object, live)) continue;
                pictures.insert(live);
            }
            for (const qrObject* child : pageScene.GetLayer(name)->GetRoot()->GetChildren())
                if (!pictures.count(child))
                    return "the page's " + std::string(name) + " draws '" + child->GetName() +
                           "', which it does not hold";
        }
        // The open screens are drawn in the order they stand, the top one last.
        std::vector<const qrObject*> stacked;
        for (const vylOpenScreen& shown : Story().OnStage().GetOpenScreens())
            stacked.insert(stacked.begin(), shown.root);
        std::vector<const qrObject*> drawnInOrder;
        for (const qrObject* root : Story().GetScreenContainer()->GetChildren())
            if (std::find(stacked.begin(), stacked.end(), root) != stacked.end())
                drawnInOrder.push_back(root);
        if (drawnInOrder != stacked) return "the open screens are drawn out of their order";
        // What stands drawn: the page's layers, the open screens and those still going out.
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
    Handlers handlers;
    std::vector<char> later; // the screen commands the handlers queued for the next frame
    // The Mira the cast lists, which stands on stage; null when none.
    const vylObject* mira = nullptr;
    bool saved = false;
    std::string savedPage;
    std::vector<Arrival> savedObjects; // what the page held
    const vylObject* savedMira = nullptr;
    bool skipped = false;
    int made = 0; // names given so far
};

// The faults found by reading, and steps of the walk that find faults planted in the stage, as
// fixed walks.
TEST_F(OnStageWalk, FixedOrdersKeepTheModel) {
    const storytest::LoweredSceneBound bound(kWalkBound);
    const std::vector<std::vector<WalkStep>> rows = {
        // A close handler destroys what its screen made in the shared layer.
        {Open('A'), Make('T', "sA0"), Close("sA0")},
        {Open('A'), Make('T', "sA0"), Close("", "sA0")},
        // The mirror order of the reopen.
        {Open('A'), Open('B'), Enter("HUD"), Make('T', "sB0"), Open('A'), Close(), Close(), Enter("HUD"),
         Simple(WalkStep::kChangePage)},
        // The page makes in its layer while a screen stands over it.
        {Open('A'), Make(0, "p0"), Close(), Destroy(0, "p0")},
        // An OnExit makes in the shared layer, close after close.
        {Open('A'), Close("", "", "x0"), Open('A'), Close("", "", "x1"), Open('D'), Close("", "", "x2")},
        // A screen destroys what the page draws below.
        {Open('A'), Destroy('T', "h3"), Close(), Open('D'), Destroy('T', "h4"), Close()},
        // A screen that fades out, opened again while it still fades, under another.
        {Open('D'), Make('T', "sD0"), Close(), Open('D'), Open('A'), Open('D'), Close("sD0"), Close(),
         Simple(WalkStep::kWait), Open('D'), Simple(WalkStep::kSave), Close(), Simple(WalkStep::kLoad)},
        // An actor who came with a screen leaves the cast with it, and comes on again.
        {Open('A'), Enter("HUD"), Close(), Enter("HUD")},
        // The topmost screen that shows a layer draws its objects, as screens open, come back on
        // top and close.
        {Open('A'), Open('B'), Open('D'), Close(), Open('A'), Open('E'), Close(), Close()},
        // A screen going out counts until it is gone: the one opening beside it ends it.
        {Open('D'), Close(), Open('B'), Open('A')},
        // The second layer, and an actor who names a layer the screen does not show.
        {Open('E'), Make('T', "sE0", "Bar"), Enter("HUD"), Close(), Simple(WalkStep::kWait), Enter("Bar"),
         Open('C'), Make(0, "p1", "Bar"), Close()},
        {Open('C'), Enter("Bar"), Open('A'), Close(), Close(), Enter("HUD")},
        // Screens opened and closed by handlers and clicks.
        {Open('A'), Close().ExitOpens('E'), Click('D').EnterCloses(), Click('B'), Open('C').ExitOpens('A'),
         Click(0), Open('B').ExitOpens('D').EnterCloses()},
        // Page transitions, and a save and load across them.
        {Make(0, "p2", "Bar"), Enter("Bar"), Simple(WalkStep::kSave), Simple(WalkStep::kChangePage),
         Destroy(0, "p2"), Open('B'), Simple(WalkStep::kChangePage), Simple(WalkStep::kLoad), Enter("HUD")},
        // Jumps make a screen the page: screens open over it, it is not opened over itself, and a
        // save made on it loads into it.
        {Jump('A'), Open('B'), Make(0, "p3"), Enter("Bar"), Open('A'), Close(), Simple(WalkStep::kSave),
         Jump('C'), Enter("HUD"), Open('A'), Close(), Simple(WalkStep::kLoad), Jump('E'), Jump('E'),
         Open('A'), Simple(WalkStep::kLoad), Jump('A'), Close(), Simple(WalkStep::kChangePage)},
        // What comes on stage beside a screen still going out, past the bound with it, ends its
        // going first.
        {Open('B'), Open('A'), Open('D'), Close(), Make(0, "p4")},
        {Open('B'), Open('A'), Open('D'), Close(), Enter("HUD")},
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
