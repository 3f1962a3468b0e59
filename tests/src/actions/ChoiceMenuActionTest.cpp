// The "menu" action in a played story: its element (eight options at most), the options its
// conditions offer, the default menu style, the chosen option's event, what does not end it,
// buttons drawn without a pressed look answered by the pointer, a restored menu shown again,
// and deleting actions that must not close a menu they did not show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "actions/vylActInteractiveMenu.h"
#include "app/vylApplicationBase.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "scene/objects/qrButton.h"
#include "script/ASVariant.h"
#include "story/vylActionList.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylProjectManager.h"

namespace {

using Notes = std::vector<std::string>;

// The fixture collects the id when the story reaches this action, so a test can tell from
// TakeNotes() how far the story got.
std::string N(const std::string& id) {
    return "<Action type=\"t-note\" id=\"" + id + "\"/>";
}

// Choosing the option sets "route" to the value, which the tests read back. The arguments are
// pasted into the markup unescaped, so anything special in XML has to arrive already escaped, as
// the &gt; in kFails does.
std::string Option(const std::string& phrase, const std::string& value, const std::string& conditions = "") {
    return "<Option phrase=\"" + phrase + "\" action=\"setvar\" variable=\"route\" value=\"" + value + "\">" +
           conditions + "</Option>";
}

// The "after" note follows the actions under test, so it stays unrecorded for as long as a menu
// holds the story. The closing wait gives the story something to stand on once the note has run.
std::string OnePage(const std::string& actions) {
    return "<Story><Chapter name=\"One\"><Page name=\"p1\" uid=\"11\">" + actions + N("after") +
           "<Action type=\"wait\"/></Page></Chapter></Story>";
}

// Both conditions are measured against the gold of 10 that Play() sets: 10 == 10 holds, 10 > 50
// does not.
const char* const kHolds = R"(<Condition type="mem" op="==" variable="gold" value="10"/>)";
const char* const kFails = R"(<Condition type="mem" op="&gt;" variable="gold" value="50"/>)";

// Play() starts a one-page story, and the static helpers then read or answer whatever menu the
// shared manager has open. Since that manager is reached through Instance() and not owned here,
// the destructor has to leave it without a menu for the next test.
class ChoiceMenuAction : public test::StoryFixture {
protected:
    // The checks are EXPECT because a fatal ASSERT cannot be used in a constructor.
    ChoiceMenuAction() {
        EXPECT_TRUE(app.OnInit());
        app.GetCamera()->SetSizeXY(800, 600);
        qrXML catalog;
        // The styles differ in their button: Pill has a pressed look, NoPress only a default and a
        // hover look, OneLook the default alone. "Broken" names a button that this catalog does
        // not define, so building a menu from it fails.
        EXPECT_TRUE(
            catalog.Parse(R"(<Resources><Menu name="Choices"><Buttons size="200,40" button="Pill"/></Menu>)"
                          R"(<Menu name="Broken"><Buttons button="Nothing"/></Menu>)"
                          R"(<Menu name="Flat"><Buttons size="200,40" button="NoPress"/></Menu>)"
                          R"(<Menu name="Plain"><Buttons size="200,40" button="OneLook"/></Menu>)"
                          R"(<Button name="Pill"><Default/><Pressed/></Button>)"
                          R"(<Button name="NoPress"><Default/><Hover/></Button>)"
                          R"(<Button name="OneLook"><Default/></Button></Resources>)"));
        EXPECT_TRUE(qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0));
    }
    // This body runs before app and the base fixture are destroyed, so the story and the menu are
    // taken down while both still exist.
    ~ChoiceMenuAction() override {
        if (player->IsRunning()) player->EndStory();
        vylChoiceMenuManager::Instance()->Close();
    }
    void Play(const std::string& actions) {
        // Lets a test call Play() repeatedly, as the loops over styles and cases do.
        if (player->IsRunning()) player->EndStory();
        // Actions with an empty menu name or "(Default menu style)" get their look from this
        // project attribute.
        Read(OnePage(actions), R"(default-menu-style="Choices")");
        Start();
        // Set after Start() but before the first Frame(), in which the menu action checks its
        // conditions.
        vylProjectManager::Instance()->GetGameMemory().GetVariable("gold", true)->SetString("10");
    }
    static vylChoiceMenuManager* Menus() { return vylChoiceMenuManager::Instance(); }
    // The captions of the open menu's buttons.
    static std::vector<std::string> Buttons() {
        // The list is empty both without an open menu and for a menu without buttons; children of
        // other types are skipped.
        std::vector<std::string> captions;
        if (const qrObject* menu = Menus()->GetOpenMenu())
            for (unsigned i = 0; i < menu->GetChildCount(); ++i)
                if (auto* button = dynamic_cast<qrButton*>(menu->GetChild(i)))
                    captions.push_back(button->GetCaption());
        return captions;
    }
    // Calls the click handler directly, without pointer input. A menu must be open, and the index
    // counts all its children, so it matches a position in Buttons() only while every child is a
    // button.
    static void Choose(unsigned index) {
        vylChoiceMenuManager::OnChoiceClicked(
            dynamic_cast<qrButton*>(Menus()->GetOpenMenu()->GetChild(index)), Menus());
    }
    // Presses and releases the pointer on the middle of the open menu's button.
    static void PressAndRelease(unsigned index) {
        const auto* button = dynamic_cast<const qrButton*>(Menus()->GetOpenMenu()->GetChild(index));
        // A fatal failure leaves only this helper; the calling test carries on.
        ASSERT_NE(button, nullptr);
        qrMatrix world;
        button->GetWorldMatrix(world);
        // The middle in the button's own coordinates: (100, 20) for the 200 by 40 buttons used
        // here.
        const qrVector2 half{button->GetSize().x / 2.0f, button->GetSize().y / 2.0f};
        // The point is multiplied as a row vector, with the translation in the matrix's fourth
        // row. For an unscaled, unrotated button at (300, 200), the middle (100, 20) lands on
        // (400, 220).
        const int x = static_cast<int>(half.x * world._11 + half.y * world._21 + world._41);
        const int y = static_cast<int>(half.x * world._12 + half.y * world._22 + world._42);
        qrInputManager* input = qrInputManager::Instance();
        input->DispatchEvent(qrInputManager::kMouseMove, x, y);
        input->DispatchEvent(qrInputManager::kLeftDown, x, y);
        input->DispatchEvent(qrInputManager::kLeftUp, x, y);
    }
    static std::string Variable(const std::string& name) {
        const ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
        return variable ? variable->AsString() : "<none>";
    }

    // Constructed after the base fixture and before the constructor body that initialises it.
    vylApplicationBase app;
};

TEST_F(ChoiceMenuAction, ElementsHoldEightOptionsAtMostWithTheirEventsAndConditions) {
    std::string options;
    // Nine options, one over the limit; only the second carries a condition, so index 1 is the one
    // checked below.
    for (int i = 1; i <= 9; ++i)
        options += Option("o" + std::to_string(i), std::to_string(i), i == 2 ? kHolds : "");
    qrXML in;
    ASSERT_TRUE(in.Parse("<Page><Action type=\"menu\" menu=\"Choices\">" + options + "</Action></Page>"));
    vylActionList list;
    list.Load(&in);
    auto* menu = dynamic_cast<vylActInteractiveMenu*>(list.GetAction(0));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetOptionCount(), 8);
    // Indices start at zero, so finding "o8" at 7 shows that the surplus option is dropped from
    // the end.
    EXPECT_EQ(menu->GetOption(7).caption, "o8");
    EXPECT_EQ(menu->GetOption(1).condition.GetChildren().size(), 1u);
    qrXML out("Page");
    list.Save(&out);
    const std::string written = out.ToString();
    EXPECT_EQ(written.find("o9"), std::string::npos);
    // The options had no "op" when read, yet saving writes it as "=". The three tabs are the
    // condition's depth below Page, Action and Option.
    EXPECT_NE(
        written.find("<Option phrase=\"o2\" action=\"setvar\" op=\"=\" variable=\"route\" value=\"2\">\n"
                     "\t\t\t<Condition type=\"mem\""),
        std::string::npos)
        << written;

    // A new menu has two empty options in the default style; a missing "menu" is empty.
    vylActInteractiveMenu fresh;
    EXPECT_EQ(fresh.GetStyle(), "(Default menu style)");
    EXPECT_EQ(fresh.GetOptionCount(), 2);
    EXPECT_EQ(fresh.GetBlocking(), 2);
    qrXML bare;
    ASSERT_TRUE(bare.Parse("<Action/>"));
    // Loading replaces what the action held: the two initial options are gone, not kept as
    // defaults.
    ASSERT_TRUE(fresh.Load(&bare));
    EXPECT_EQ(fresh.GetStyle(), "");
    EXPECT_EQ(fresh.GetOptionCount(), 0);
    EXPECT_EQ(fresh.GetCaption(), "");
}

TEST_F(ChoiceMenuAction, OptionsWhoseConditionsHoldAreOfferedAndTheChosenOneRuns) {
    // "Secret" has one condition that holds and one that fails, so its absence below shows that
    // all conditions of an option must hold.
    Play(R"(<Action type="say" phrase="Which way?"/><Action type="menu" menu="">)" + Option("Left", "left") +
         Option("Right", "right", kHolds) + Option("Secret", "secret", std::string(kHolds) + kFails) +
         "</Action>");
    Frame();
    Click();
    Click();
    Frame();
    // The paragraph before it is over: the story does not look as if it waited for a click.
    EXPECT_FALSE(player->IsWaiting());
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Left", "Right"}));
    // A click elsewhere and the advance key do not end it.
    Click();
    KeyDown(32); // the step key
    KeyUp(32);
    Frames(3);
    EXPECT_TRUE(TakeNotes().empty());
    ASSERT_NE(Menus()->GetOpenMenu(), nullptr);

    // Index 1 is "Right" among the offered buttons. The variable is set and the menu closed within
    // the click itself; the story moves on only in the next frame.
    Choose(1);
    EXPECT_EQ(Variable("route"), "right");
    EXPECT_EQ(Menus()->GetOpenMenu(), nullptr);
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

// Many authors draw no pressed look: the menu is answered all the same.
TEST_F(ChoiceMenuAction, AMenuOfButtonsWithoutAPressedLookIsAnsweredByAPressAndRelease) {
    for (const char* style : {"Flat", "Plain"}) {
        SCOPED_TRACE(style);
        Play(std::string(R"(<Action type="menu" menu=")") + style + "\">" + Option("Left", "left") +
             Option("Right", "right") + "</Action>");
        Frame();
        ASSERT_EQ(Buttons(), (std::vector<std::string>{"Left", "Right"}));
        app.GetCamera()->Update(0.02f); // the buttons take the mouse once they were updated
        PressAndRelease(1);
        EXPECT_EQ(Variable("route"), "right");
        EXPECT_EQ(Menus()->GetOpenMenu(), nullptr);
        Frame();
        EXPECT_EQ(TakeNotes(), Notes{"after"});
    }
}

TEST_F(ChoiceMenuAction, NothingToOfferIsAnErrorAndAMissingTemplateEndsSilently) {
    struct Case {
        std::string action;
        const char* error;
    };
    // The first case has a style but no option left to offer, the second a style whose button is
    // missing. The third names a style that is not in the catalog, and its null error means that
    // nothing about the action may be logged.
    const Case cases[] = {
        {R"(<Action type="menu" menu="Choices">)" + Option("Never", "x", kFails) + "</Action>",
         "Error: Action failed (Show menu): Failed to create menu from template"},
        {R"(<Action type="menu" menu="Broken">)" + Option("One", "x") + "</Action>",
         "Error: Action failed (Show menu): Failed to create menu from template"},
        {R"(<Action type="menu" menu="Nope">)" + Option("One", "x") + "</Action>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Otherwise an error logged by an earlier case would satisfy or spoil the checks of a
        // later one.
        log.messages.clear();
        Play(c.action);
        Frame();
        EXPECT_EQ(Menus()->GetOpenMenu(), nullptr);
        Frame();
        EXPECT_EQ(TakeNotes(), Notes{"after"});
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error));
        else
            EXPECT_FALSE(log.Contains("Show menu"));
    }
}

TEST_F(ChoiceMenuAction, AMenuOfARestoredGameIsShownAgain) {
    // The raw string needs its own delimiter because the style name ends in a parenthesis followed
    // by a quote, which would close a plain one.
    Play(R"x(<Action type="menu" menu="(Default menu style)">)x" + Option("Stay", "stay") + "</Action>");
    Frame();
    ASSERT_EQ(Buttons(), std::vector<std::string>{"Stay"});
    qrXML saved("Actions");
    player->GetActionRunner()->Save(&saved);
    // With the menu gone, only loading the saved actions can bring it back. The buttons are
    // checked before another frame runs, so the load itself has to show it.
    Menus()->Close();
    player->GetActionRunner()->Load(&saved);
    EXPECT_EQ(Buttons(), std::vector<std::string>{"Stay"});
    Frame();
    EXPECT_TRUE(TakeNotes().empty());
    Choose(0);
    Frame();
    EXPECT_EQ(Variable("route"), "stay");
    EXPECT_EQ(TakeNotes(), Notes{"after"});
}

// Deleting a menu action closes the menu it showed while that menu waits, and no other.
TEST_F(ChoiceMenuAction, DeletedActionsCloseOnlyTheMenuTheyShowed) {
    // Starts a story without a menu of its own; the actions below are executed and deleted by
    // hand, which fixes the order of both.
    Play("");
    qrXML element;
    ASSERT_TRUE(element.Parse("<Action menu=\"Choices\">" + Option("A", "a") + "</Action>"));
    auto first = std::make_unique<vylActInteractiveMenu>();
    auto second = std::make_unique<vylActInteractiveMenu>();
    auto never = std::make_unique<vylActInteractiveMenu>();
    for (auto* action : {first.get(), second.get(), never.get()})
        ASSERT_TRUE(action->Load(&element));

    first->Execute();
    ASSERT_NE(Menus()->GetOpenMenu(), nullptr);
    // It was loaded from the same element as the action whose menu is open, so style and options
    // cannot tell the two apart; only having shown the menu counts.
    never.reset(); // never ran
    EXPECT_NE(Menus()->GetOpenMenu(), nullptr);
    // From here the open menu belongs to the second action, so deleting the first must leave it
    // and deleting the second must close it.
    second->Execute(); // replaces the first one's menu
    first.reset();     // left behind
    EXPECT_NE(Menus()->GetOpenMenu(), nullptr);
    second.reset();
    EXPECT_EQ(Menus()->GetOpenMenu(), nullptr);
}

} // namespace
