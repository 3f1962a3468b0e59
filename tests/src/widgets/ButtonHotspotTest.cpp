// Story buttons and hotspots in a playing story (the story application on the offscreen device,
// pointer events as the window sends them): which buttons and sliders take input with screens
// open, closing or covered and with the story stopped; the click sound and a click that does
// nothing; a click that changes the page under the clicked button; hotspots entered, left and
// clicked; and both widgets' XML.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "SoundWriter.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "app/vylApplication.h"
#include "assets/qrAssetManager.h"
#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "input/qrInputManager.h"
#include "script/ASVariant.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScreenPage.h"
#include "text/qrSystemText.h"
#include "widgets/vylButton.h"
#include "widgets/vylClickableRegion.h"
#include "widgets/vylSlider.h"

namespace {

using storytest::Parse;

// The canvas has the same size as the resolution set in SetUp, so one window pixel is one stage
// unit and a window point becomes a stage point by adding 400 and 300.
const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Widgets">
  <Settings canvas-size="800,600"/>
</Project>)";

// Window points are relative to the window's centre, which shows the stage's (400, 300). A
// button clicks only from its pressed look.
const char* const kStory = R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="Main">
      <Button name="Go" position="400,300" pivot="50,20" size="100,40" click-sound="blip" action="goto" page-uid="12"><Pressed/></Button>
      <Button name="Quiet" position="100,100" size="50,50" click-sound="blip" hover-sound="blip"><Pressed/></Button>
      <Button name="Count" position="700,500" size="50,50" action="setvar" variable="clicks" op="+" value="1"><Pressed/></Button>
      <Slider name="Volume" position="0,550" variable="volume"><Thumb/></Slider>
      <Hotspot name="Door" position="600,100" size="100,100">
        <OnEnter action="setvar" variable="entered" op="+" value="1"/>
        <OnLeave action="setvar" variable="left" op="+" value="1"/>
        <OnClick action="setvar" variable="knocked" op="+" value="1"/>
      </Hotspot>
    </Layer></Scene><Action type="t-block" ticks="100000"/></Page>
    <Page name="Yard" uid="12"><Action type="t-block" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="Lower" uid="60"><Scene><Layer>
      <Button name="LowerButton" size="10,10" action="setvar" variable="clicks" op="+" value="1"><Pressed/></Button>
    </Layer></Scene></Screen>
    <Screen name="Top" uid="61" transition="5" transition-time="1"><Scene><Layer>
      <Group name="Panel"><Group name="Inner">
        <Button name="Deep" size="10,10" action="setvar" variable="clicks" op="+" value="1"><Pressed/></Button>
      </Group></Group>
      <Button name="Close" position="100,400" size="50,50" action="close-screen"><Pressed/></Button>
    </Layer></Scene></Screen>
  </Screens>
</Story>)";

// Runs a whole application without a window: SetUp loads the project and story, makes "Hall" the
// current page and starts play, and the tests then send pointer events or call the widgets
// directly. Frames pass only where a test calls Tick, so a fade stays where it is between two
// ticks.
class ButtonHotspotTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        // A failed ASSERT ends SetUp at once, so the application is not started without a graphics
        // context.
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        qrXML project = Parse(kProject);
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        qrXML story = Parse(kStory);
        app->GetStoryManager().ReadStructure(&story);
        // The start page is chosen before StartPlay, so play begins on "Hall" with its widgets.
        app->GetStoryManager().SetCurrentPage(app->GetStoryManager().ResolveDestination(11), 0);
        app->FitStageToScreen();
        // The sound file has to exist before the catalogue that names it is registered, and the
        // audio device before play starts, because the tests count the streams that clicks begin.
        test::WriteFile("blip.wav", test::SquareWav(2205, 8000));
        qrXML catalog = Parse(R"(<Resources><Audio name="blip" src="blip.wav"/></Resources>)");
        ASSERT_TRUE(app->RegisterResources(&catalog));
        ASSERT_TRUE(SetUpPlayerAudio());
        ASSERT_TRUE(app->StartPlay());
        app->Tick(); // buttons take the mouse from their first update on
    }
    void TearDown() override {
        // The application goes before the audio device it plays through. The graphics context, a
        // member of the fixture, outlives both.
        app.reset();
        qrAudioDeviceRegistry::Destroy();
    }
    vylStoryManager& Story() { return app->GetStoryManager(); }
    // The cast is unchecked, so pass only the uids of screens, 60 and 61; 11 and 12 are ordinary
    // pages.
    vylScreenPage* Screen(std::int32_t uid) {
        return static_cast<vylScreenPage*>(Story().ResolveDestination(uid));
    }
    template <class T = vylButton>
    T* Live(vylPage* page, const std::string& name) {
        // The scene holds the authored object, and the widget that takes part in play is its
        // instance. The result is null when the name is unknown, no instance exists or the
        // instance is of another class, so callers can test for all three at once.
        vylObject* object = page->GetScene().FindObject(name);
        return object ? dynamic_cast<T*>(object->GetInstance()) : nullptr;
    }
    template <class T = vylButton>
    T* OnPage(const std::string& name) {
        vylPage* page = Story().GetCurrentPage();
        return page ? Live<T>(page, name) : nullptr;
    }
    // A button nested in the top screen's objects.
    vylButton* Nested(const std::string& name) {
        // Walks the object tree with its own stack in place of recursion. A screen must be open,
        // since the top screen is used unchecked. The search ends at the first object with the
        // name, and gives null if that is not a button.
        qrObject* root = Story().GetTopScreen()->root;
        std::vector<qrObject*> pending{root};
        while (!pending.empty()) {
            qrObject* object = pending.back();
            pending.pop_back();
            if (object->GetName() == name) return dynamic_cast<vylButton*>(object);
            for (qrObject* child : object->GetChildren())
                pending.push_back(child);
        }
        return nullptr;
    }
    static std::string Variable(const std::string& name) {
        // Passing false keeps the lookup from creating the variable. "(none)" therefore means that
        // no action has ever set it, which an empty value would not show.
        const ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
        return variable ? variable->GetText() : "(none)";
    }
    // Tests compare this with an earlier count and do not rely on a fixed number.
    static unsigned Sounds() { return qrAudioDeviceRegistry::Instance()->GetDevice()->GetStreamCount(); }
    static bool Click(int x, int y) {
        qrInputManager* input = qrInputManager::Instance();
        input->DispatchEvent(qrInputManager::kMouseMove, x, y);
        // The press and release carry 0,0, yet they act where the last move left the pointer. The
        // result is that of the release, the event on which a button clicks.
        input->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
        return input->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
    }
    static bool Move(int x, int y) {
        return qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, x, y);
    }

    // Declared before app so that it is destroyed after it, also when SetUp stops early.
    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(ButtonHotspotTest, OnlyTheTopmostScreenTakesInputAndAClosingScreenNone) {
    vylButton* count = OnPage("Count");
    auto* slider = OnPage<vylSlider>("Volume");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(count->IsInteractive());
    EXPECT_TRUE(slider->IsInteractive());

    Story().OpenScreen(Screen(60));
    vylButton* lower = Live(Screen(60), "LowerButton");
    ASSERT_NE(lower, nullptr);
    EXPECT_FALSE(count->IsInteractive()); // the page behind a screen
    EXPECT_FALSE(slider->IsInteractive());
    // Calling OnClick directly goes past the pointer handling, which shows that the button itself
    // refuses while a screen covers it.
    EXPECT_FALSE(count->OnClick());
    EXPECT_TRUE(lower->IsInteractive());

    Story().OpenScreen(Screen(61));
    vylButton* deep = Nested("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->IsInteractive()); // any depth under the top screen
    EXPECT_FALSE(lower->IsInteractive());
    EXPECT_FALSE(lower->OnClick());
    // None of the refused clicks has run its action, so the variable does not exist yet.
    EXPECT_EQ(Variable("clicks"), "(none)");

    Story().CloseTopScreen(); // fading out for a second
    // The screen has a transition time of one second and no Tick follows the closing, so it is
    // still fading while these checks run.
    EXPECT_FALSE(deep->IsInteractive());
    EXPECT_FALSE(deep->OnClick());
    EXPECT_TRUE(lower->IsInteractive());
    EXPECT_TRUE(lower->OnClick());
    // Exactly one: had any of the refused clicks counted, the number would be higher.
    EXPECT_EQ(Variable("clicks"), "1");

    app->GetStoryPlayer().EndStory();
    // Holds both when the button is gone with the story and when it is still there but refuses the
    // click.
    EXPECT_FALSE(OnPage("Count") && OnPage("Count")->OnClick());
}

TEST_F(ButtonHotspotTest, AScreenClosedOverThePageTakesNoClicksWhileItFades) {
    Story().OpenScreen(Screen(61));
    // The screen's buttons need one update before they take the mouse.
    app->Tick();
    // "Close" lies at the stage's (100..150, 400..450), "Deep" at (0..10, 0..10).
    EXPECT_TRUE(Click(-275, 125));
    // The screen stops being the current one as soon as it begins to close, not when its fade
    // ends.
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    app->Tick();
    // This point is the stage's (5, 5), inside "Deep", and the next click is at (125, 425), inside
    // "Close". Both buttons belong to the fading screen.
    Click(-395, -295);
    Click(-275, 125);
    EXPECT_EQ(Variable("clicks"), "(none)");
    EXPECT_TRUE(OnPage("Count")->IsInteractive()); // the page's own buttons act again
    // The stage's (725, 525), inside "Count", which covers 700..750 by 500..550.
    Click(325, 225);
    EXPECT_EQ(Variable("clicks"), "1");
}

TEST_F(ButtonHotspotTest, AButtonThatDoesNothingStillSoundsAndLeavesTheClickUnhandled) {
    vylButton* quiet = OnPage("Quiet");
    ASSERT_NE(quiet, nullptr);
    const unsigned before = Sounds();
    // "Quiet" has no action, so the click counts as unhandled, but its sound has started all the
    // same.
    EXPECT_FALSE(quiet->OnClick());
    EXPECT_EQ(Sounds(), before + 1);
    quiet->OnHover();
    EXPECT_EQ(Sounds(), before + 2);

    // Outside play: no sound at all.
    app->GetStoryPlayer().EndStory(); // stops the sounds
    // Counted after the story's end, because ending it stops the sounds that were playing.
    const unsigned stopped = Sounds();
    vylButton* again = OnPage("Quiet");
    // The page may no longer have a live button once the story has ended, so the calls are made
    // only if there is one.
    if (again) {
        EXPECT_FALSE(again->OnClick());
        again->OnHover();
    }
    EXPECT_EQ(Sounds(), stopped);
}

TEST_F(ButtonHotspotTest, AClickThatChangesThePageTakesTheButtonAwayUnderItsOwnClick) {
    ASSERT_NE(OnPage("Go"), nullptr);
    const unsigned before = Sounds();
    // Window (0, 0) is the stage's (400, 300), the button's own position. Its pivot of 50,20 is
    // half its size, so it covers 350..450 by 280..320 around that point.
    EXPECT_TRUE(Click(0, 0));
    EXPECT_EQ(Story().GetCurrentPage()->GetName(), "Yard");
    EXPECT_EQ(Sounds(), before + 1);
    // One more frame after the change, with the clicked button's page no longer current.
    app->Tick();
}

TEST_F(ButtonHotspotTest, AHotspotRunsItsEventsAsThePointerComesGoesAndReleases) {
    auto* door = OnPage<vylClickableRegion>("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->IsDrawn()); // loaded during play
    // The caption's face is not installed here: the font falls back to one that is.
    EXPECT_NE(door->GetCaption()->GetFont(), nullptr);
    EXPECT_TRUE(door->GetCaption()->HasFixedSize());
    // Hotspots ignore screens: a screen left open does not block the page's hotspots.
    Story().OpenScreen(Screen(60));
    // The door is at the stage's (600..700, 100..200).
    EXPECT_FALSE(Move(250, -150));
    // The pointer is at (650, 150), inside the door. The enter action has run although the move
    // itself was reported as unhandled.
    EXPECT_EQ(Variable("entered"), "1");
    // Still inside, so moving on must not run the enter action again.
    Move(260, -140);
    EXPECT_EQ(Variable("entered"), "1");
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
    // Unlike the moves, a release over a hotspot with a click action is reported as handled.
    EXPECT_TRUE(qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0));
    EXPECT_EQ(Variable("knocked"), "1");
    // Back to the stage's (400, 300), outside the door, which runs the leave action once.
    Move(0, 0);
    EXPECT_EQ(Variable("left"), "1");
    EXPECT_FALSE(door->IsHovering());
}

// ---------------------------------------------------------------- XML, outside play

class WidgetXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    // The widgets are locals of the tests, so they are gone before the input manager that
    // delivered their events.
    ~WidgetXmlTest() override { qrInputManager::Destroy(); }
    test::ScopedWorkDir dir;
};

TEST_F(WidgetXmlTest, AHotspotKeepsItsEventsButNotItsTraitsOrChildren) {
    vylClickableRegion hotspot;
    qrXML xml =
        Parse(R"(<Hotspot name="Door" position="10,20" pivot="1,2" size="30,40" scale="2" rotation="0.5"
        color="#FF0000" opacity="1" visible="false">
        <Traits><alpha start="0" end="1" time="5"/></Traits><Group name="Child"/>
        <OnLeave action="setvar" variable="left"/><OnClick action="goto" page-uid="12"/></Hotspot>)");
    ASSERT_TRUE(hotspot.Load(&xml));
    EXPECT_TRUE(hotspot.IsDrawn()); // no story plays
    // The file asks for opacity 1, but a hotspot keeps its own quarter opacity.
    EXPECT_FLOAT_EQ(hotspot.GetOpacity(), 0.25f);
    ASSERT_NE(hotspot.GetCaption(), nullptr);
    EXPECT_EQ(hotspot.GetCaption()->GetText(), "Door");
    EXPECT_EQ(hotspot.GetCaption()->GetFace(), "MS Sans Serif");
    EXPECT_EQ(hotspot.GetCaption()->GetParent(), &hotspot);
    EXPECT_EQ(hotspot.GetClickEvent().kind, vylActionEvent::kGotoPage);
    // The file has no OnEnter, which leaves an event that does nothing and not a missing one.
    EXPECT_EQ(hotspot.GetEnterEvent().kind, vylActionEvent::kNothing);
    EXPECT_EQ(hotspot.GetLeaveEvent().variableName, "left");
    // The caption follows the name, also when it changes after loading.
    hotspot.SetName("Gate");
    EXPECT_EQ(hotspot.GetCaption()->GetText(), "Gate");

    qrXML saved("Hotspot");
    ASSERT_TRUE(hotspot.Save(&saved, 1));
    EXPECT_EQ(saved.ReadString("name", ""), "Gate");
    EXPECT_EQ(saved.ReadString("position", ""), "10,20");
    EXPECT_EQ(saved.ReadString("pivot", ""), "1,2");
    EXPECT_EQ(saved.ReadString("size", ""), "30,40");
    EXPECT_EQ(saved.ReadString("scale", ""), "2");
    EXPECT_EQ(saved.ReadString("rotation", ""), "0.5");
    EXPECT_EQ(saved.ReadString("visible", ""), "false");
    // The opacity is written as the colour's alpha: 0.25 times 255 is 63.75, cut to 63, or 3F. No
    // separate opacity attribute is written beside it.
    EXPECT_EQ(saved.ReadString("color", ""), "#3FFF0000");
    EXPECT_FALSE(saved.HasAttribute("opacity"));
    std::vector<std::string> children;
    for (bool more = saved.EnterFirstChild(); more; more = saved.NextElement())
        children.push_back(saved.GetName());
    // Returns the cursor to the hotspot element, from which the second hotspot is loaded below.
    saved.LeaveChild();
    // All three events are written, even the enter event that does nothing, whereas the Traits and
    // Group elements from the file are gone.
    EXPECT_EQ(children, (std::vector<std::string>{"OnClick", "OnEnter", "OnLeave"}));

    vylClickableRegion again;
    ASSERT_TRUE(again.Load(&saved));
    EXPECT_EQ(again.GetClickEvent().pageUid, 12);
    EXPECT_EQ(again.GetModifiers().size(), 0u);

    // Before a story plays the pointer only moves the hovering flag.
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 5, 5);
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 9, 19);
    // The hotspot was saved with visible="false" and still notices the pointer.
    EXPECT_TRUE(again.IsHovering());
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
    // The click event names page 12, but without a playing story it is not run and the release
    // stays unhandled.
    EXPECT_FALSE(qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0));
}

TEST_F(WidgetXmlTest, AButtonWritesItsSoundsAlwaysAndItsClickEvent) {
    vylButton button;
    EXPECT_EQ(button.GetClickEvent().name, "When clicked");
    // A button has a single event, so its action stands in attributes of the element itself and
    // not in a child as with a hotspot.
    qrXML xml = Parse(
        R"(<Button name="Go" caption="Go on" click-sound="blip" action="open-screen" screen="Options"/>)");
    ASSERT_TRUE(button.Load(&xml));
    EXPECT_EQ(button.GetClickSound(), "blip");
    EXPECT_EQ(button.GetHoverSound(), "");
    EXPECT_EQ(button.GetCaption(), "Go on");
    EXPECT_EQ(button.GetClickEvent().screenName, "Options");
    qrXML saved("Button");
    ASSERT_TRUE(button.Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("click-sound", "?"), "blip");
    // The fallback is "?", so an empty result proves that the attribute was written although no
    // hover sound is set.
    EXPECT_EQ(saved.ReadString("hover-sound", "?"), "");
    EXPECT_EQ(saved.ReadString("action", ""), "open-screen");
    EXPECT_EQ(saved.ReadString("screen", ""), "Options");
    // The "Default" look is written even though the loaded file had none.
    EXPECT_TRUE(saved.EnterChild("Default"));
}

} // namespace
