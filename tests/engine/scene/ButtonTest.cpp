// Buttons driven through the input manager: the visual states and what moves between them,
// clicks to a handler or to OnClick, disabled buttons, fallbacks to the default look, the
// first-update rule, and the button's XML.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "app/qrEngineObjectTypes.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrButton.h"
#include "scene/qrObjectTypeRegistry.h"
#include "text/qrTextBase.h"

namespace {

using scenetest::Load;

// Drives buttons with events sent through the shared input manager and checks their state, clicks,
// captions and XML. CountingButton records the virtual calls a button makes and lets a test choose
// the answers to OnClick and IsInteractive. The fixture's button is loaded, placed and updated
// once before each test, because a button ignores the mouse until its first Update. Tests that
// build further buttons share the same manager with it, so their positions decide which button an
// event reaches.
class CountingButton : public qrButton {
public:
    bool OnClick() override {
        ++clicks;
        return clickHandled;
    }
    void OnHover() override { ++hovers; }
    bool IsInteractive() override { return interactive; }
    int clicks = 0;
    int hovers = 0;
    bool clickHandled = true;
    bool interactive = true;
};

// A text object that needs no font, so captions can be checked without a device.
class PlainText : public qrTextBase {
public:
    // Leaves the rectangle untouched, so a caption can be set with no font to measure it.
    void MeasureText(qrRectF& out, const WString& text) override { (void)out, (void)text; }
};

class ButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The type registry outlives a single suite, so the engine types are registered only if no
        // earlier suite in the process has done so.
        if (!qrObjectTypeRegistry::IsRegistered("Button")) RegisterEngineObjectTypes();
        qrObjectTypeRegistry::RegisterType<PlainText>("PlainText");
    }
    void SetUp() override {
        button = std::make_unique<CountingButton>();
        Load(*button, kFourLooks);
        button->SetPositionXY(10, 10);
        // Without this first Update the button would not react to the mouse. With no size in its
        // XML it is 64 by 64, so from position 10,10 it covers 10 to 74 on both axes.
        button->Update(0.0f);
    }
    void TearDown() override {
        // The button goes first, while the input manager it takes its events from still exists.
        button.reset();
        qrInputManager::Destroy();
    }

    // Moves the pointer, then sends the event; true when some listener handled it.
    static bool Send(int code, int x, int y) {
        // The move's own result is dropped; what the caller gets is the answer to the event at
        // code. The move also means that a press or release happens with the pointer already at
        // that point.
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, x, y);
        return qrInputManager::Instance()->DispatchEvent(code, x, y);
    }
    static void Move(int x, int y) {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, x, y);
    }

    // Each look holds one empty group and none has a size, so the button keeps its default size
    // and the looks can be told apart by state.
    static constexpr const char* kFourLooks =
        R"(<Button caption="Go"><Default><Group name="d"/></Default><Hover><Group name="h"/></Hover>
        <Pressed><Group name="p"/></Pressed><Disabled><Group name="x"/></Disabled></Button>)";

    std::unique_ptr<CountingButton> button;
};

// Follows one pointer through entering, leaving, pressing, dragging out and releasing. The state
// checks between the steps matter, since a click depends on the press before it as well as on
// where the release lands.
TEST_F(ButtonTest, StatesFollowThePointerAndAClickNeedsPressAndReleaseInside) {
    EXPECT_EQ(button->GetSize(), (qrVector2{64, 64}));
    EXPECT_EQ(button->GetVisualState(), kButtonDefault);
    Move(20, 20);
    EXPECT_EQ(button->GetVisualState(), kButtonHover);
    EXPECT_EQ(button->hovers, 1);
    Move(25, 25);
    EXPECT_EQ(button->hovers, 1); // once on entering
    EXPECT_TRUE(button->GetAppearance(kButtonHover)->IsVisible());
    EXPECT_FALSE(button->GetAppearance(kButtonDefault)->IsVisible());
    Move(100, 100);
    EXPECT_EQ(button->GetVisualState(), kButtonDefault);

    // The press changes the state but is not reported as handled; it is the release completing the
    // click that returns true.
    EXPECT_FALSE(Send(qrInputManager::kLeftDown, 20, 20));
    EXPECT_EQ(button->GetVisualState(), kButtonPressed);
    Move(100, 100); // dragged out: still pressed
    EXPECT_EQ(button->GetVisualState(), kButtonPressed);
    Move(74, 74); // the edge counts as inside
    // 10 + 64 = 74, so this release lies exactly on the corner and still counts, and the button
    // ends in hover because the pointer is on it.
    EXPECT_TRUE(Send(qrInputManager::kLeftUp, 74, 74));
    EXPECT_EQ(button->clicks, 1);
    EXPECT_EQ(button->GetVisualState(), kButtonHover);
}

TEST_F(ButtonTest, ReleasesThatAreNoClicks) {
    // Released outside after a press inside.
    Send(qrInputManager::kLeftDown, 20, 20);
    // 75 is one past the right edge at 74, so the press is dropped without a click.
    EXPECT_FALSE(Send(qrInputManager::kLeftUp, 75, 20));
    EXPECT_EQ(button->GetVisualState(), kButtonDefault);
    // Pressed outside, released inside.
    Send(qrInputManager::kLeftDown, 5, 5);
    EXPECT_EQ(button->GetVisualState(), kButtonDefault);
    // The move inside Send brings the pointer onto the button first, yet a release without a press
    // begun inside is no click.
    EXPECT_FALSE(Send(qrInputManager::kLeftUp, 20, 20));
    EXPECT_EQ(button->clicks, 0);
    // Not interactive: no hover, no press.
    button->interactive = false;
    Move(30, 30);
    Send(qrInputManager::kLeftDown, 30, 30);
    Send(qrInputManager::kLeftUp, 30, 30);
    EXPECT_EQ(button->clicks, 0);
}

TEST_F(ButtonTest, AClickHandlerTakesTheClickAndMarksItHandled) {
    int calls = 0;
    // The lambda captures nothing, so it converts to a plain function pointer and reaches the
    // counter through the user pointer. That counter must outlive the handler's use.
    button->SetClickHandler([](qrButton* b, void* user) { ++*static_cast<int*>(user), (void)b; }, &calls);
    Send(qrInputManager::kLeftDown, 20, 20);
    EXPECT_TRUE(Send(qrInputManager::kLeftUp, 20, 20));
    EXPECT_EQ(calls, 1);
    // While a handler is set it replaces OnClick, so the counting override is not called.
    EXPECT_EQ(button->clicks, 0);

    // Clearing the handler sends clicks back to OnClick, whose return value then becomes the
    // event's result.
    button->SetClickHandler(nullptr, nullptr);
    button->clickHandled = false;
    Send(qrInputManager::kLeftDown, 20, 20);
    EXPECT_FALSE(Send(qrInputManager::kLeftUp, 20, 20)); // OnClick's answer
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(ButtonTest, ADisabledButtonNeverClicksAndComesBackToDefault) {
    button->SetEnabled(false);
    EXPECT_EQ(button->GetVisualState(), kButtonDisabled);
    Move(20, 20);
    Move(21, 21);
    EXPECT_EQ(button->GetVisualState(), kButtonDisabled);
    EXPECT_EQ(button->hovers, 0); // no hover for a disabled button
    Send(qrInputManager::kLeftDown, 20, 20);
    Send(qrInputManager::kLeftUp, 20, 20);
    EXPECT_EQ(button->clicks, 0);
    // The pointer is still at 20,20 inside the button, but enabling goes to the default state and
    // not to hover.
    button->SetEnabled(true);
    EXPECT_EQ(button->GetVisualState(), kButtonDefault);
}

TEST_F(ButtonTest, InvisibleButtonsStillTakeTheMouseButNotBeforeTheirFirstUpdate) {
    button->SetVisible(false);
    Send(qrInputManager::kLeftDown, 20, 20);
    Send(qrInputManager::kLeftUp, 20, 20);
    EXPECT_EQ(button->clicks, 1);

    // An unplaced button of the default 64 by 64 size also contains 20,20, so the absent Update is
    // what keeps it from clicking, not its position.
    CountingButton fresh;
    Load(fresh, kFourLooks);
    Send(qrInputManager::kLeftDown, 20, 20);
    Send(qrInputManager::kLeftUp, 20, 20);
    EXPECT_EQ(fresh.clicks, 0);
    EXPECT_EQ(fresh.GetVisualState(), kButtonDefault);
}

TEST_F(ButtonTest, StatesWithoutTheirOwnLookShowTheDefaultOne) {
    CountingButton plain;
    Load(plain, R"(<Button size="20,10"><Default><Group name="d"/></Default></Button>)");
    plain.Update(0.0f);
    EXPECT_EQ(plain.GetSize(), (qrVector2{20, 10}));
    // The appearance and its unsized objects fill the button.
    EXPECT_EQ(plain.GetAppearance(kButtonDefault)->GetSize(), (qrVector2{20, 10}));
    EXPECT_EQ(plain.GetAppearance(kButtonDefault)->FindChild("d")->GetSize(), (qrVector2{20, 10}));
    // 5,5 lies inside this button but outside the fixture's one, which starts at 10,10.
    Send(qrInputManager::kLeftDown, 5, 5);
    EXPECT_EQ(plain.GetVisualState(), kButtonPressed);
    // The visual state and the shown state differ here: the button is pressed, while the look
    // drawn is the default one it falls back to.
    EXPECT_EQ(plain.GetShownState(), kButtonDefault);
    EXPECT_TRUE(plain.GetAppearance(kButtonDefault)->IsVisible());
    EXPECT_TRUE(plain.IsPressed());
    // Disabling in the middle of a press replaces the pressed state at once, without waiting for
    // the release.
    plain.SetEnabled(false);
    EXPECT_EQ(plain.GetVisualState(), kButtonDisabled);
    EXPECT_EQ(plain.GetShownState(), kButtonDefault);
    Send(qrInputManager::kLeftUp, 5, 5);
}

// Many buttons are drawn without a pressed look: they click all the same, since the click
// follows the state the button is in, not the look it shows.
TEST_F(ButtonTest, AButtonWithoutAPressedLookStillClicksUnlessDisabled) {
    struct Case {
        const char* looks;
        bool enabled;
        int clicks;
    };
    // The clicks column also gives the expected result of the release: 1 means handled, 0 means
    // nobody took it.
    const Case cases[] = {
        {R"(<Default><Group name="d"/></Default><Hover><Group name="h"/></Hover>)", true, 1},
        {R"(<Default><Group name="d"/></Default>)", true, 1},
        {R"(<Default><Group name="d"/></Default>)", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looks);
        CountingButton plain;
        // At 100,100 the button is clear of the fixture's one, which ends at 74, so the results of
        // Send concern this button alone.
        Load(plain, std::string(R"(<Button position="100,100" size="20,10">)") + c.looks + "</Button>");
        plain.SetEnabled(c.enabled);
        plain.Update(0.0f);
        Move(105, 105);
        // A second move inside the button would count another hover if entering were judged by a
        // change of look.
        Move(106, 106);
        EXPECT_EQ(plain.hovers, c.enabled ? 1 : 0); // once, though no look changes
        Send(qrInputManager::kLeftDown, 106, 106);
        EXPECT_EQ(Send(qrInputManager::kLeftUp, 106, 106), c.clicks == 1);
        EXPECT_EQ(plain.clicks, c.clicks);
    }
}

TEST_F(ButtonTest, SaveWritesEveryLookTheCaptionAndTheEnabledFlag) {
    qrXML xml("Button");
    // Disabled before saving, so the flag has to appear in the XML and the reloaded button has to
    // start in the disabled state.
    button->SetEnabled(false);
    ASSERT_TRUE(button->Save(&xml, 0));
    EXPECT_EQ(xml.ReadString("enabled", ""), "false");
    EXPECT_EQ(xml.ReadString("caption", ""), "Go");
    for (const char* state : {"Default", "Hover", "Pressed", "Disabled"}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(xml.EnterChild(state));
        EXPECT_EQ(xml.CountChildren("Group"), 1);
        // Returns to the Button element; otherwise the next look would be searched for inside this
        // one, and the Load below would start from the wrong element.
        xml.LeaveChild();
    }
    CountingButton again;
    ASSERT_TRUE(again.Load(&xml));
    EXPECT_FALSE(again.IsEnabled());
    EXPECT_EQ(again.GetVisualState(), kButtonDisabled);
    EXPECT_EQ(again.GetCaption(), "Go");
}

TEST_F(ButtonTest, TheCaptionGoesIntoTheFirstDirectTextOfTheLookShown) {
    CountingButton captioned;
    Load(captioned, R"(<Button caption="Start">
        <Default><Group name="g"><PlainText name="nested" text="n"/></Group>
          <PlainText name="t1" text="a"/><PlainText name="t2" text="b"/></Default>
        <Hover><PlainText name="h" text="c"/></Hover></Button>)");
    // Looks among the look's direct children first and then inside the group g. The name must
    // exist in one of the two and belong to a text object, since neither the second lookup nor the
    // cast is checked.
    auto text = [&](qrButtonState state, const char* name) {
        const qrObject* look = captioned.GetAppearance(state);
        const qrObject* found = look->FindChild(name);
        if (!found) found = look->FindChild("g")->FindChild(name);
        return static_cast<const qrTextBase*>(found)->GetText();
    };
    // The first direct text loses its own "a" to the caption, while the second keeps "b".
    EXPECT_EQ(text(kButtonDefault, "t1"), "Start");
    EXPECT_EQ(text(kButtonDefault, "t2"), "b");
    EXPECT_EQ(text(kButtonDefault, "nested"), "n"); // nested texts are not searched
    EXPECT_EQ(text(kButtonHover, "h"), "c");        // only the look shown gets it...

    captioned.SetCaption("Quit");
    EXPECT_EQ(text(kButtonDefault, "t1"), "Quit");
    EXPECT_EQ(text(kButtonHover, "h"), "c");
    captioned.SetVisualState(kButtonHover); // ...and switching writes it into the new one
    EXPECT_EQ(text(kButtonHover, "h"), "Quit");

    CountingButton bare; // no text object at all: the field still holds the caption
    Load(bare, R"(<Button><Default><Group name="d"/></Default></Button>)");
    // With no caption in the XML the field starts as "Button".
    EXPECT_EQ(bare.GetCaption(), "Button");
    bare.SetCaption("Hi");
    EXPECT_EQ(bare.GetCaption(), "Hi");
}

} // namespace
