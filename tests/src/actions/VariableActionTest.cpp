// The variable actions in a played story: the operator table of "setvar" (component-wise,
// by the length of the value), "$" references, unknown operators, numbers read the same in
// any locale, nothing written outside play, captions of any length; "setswitch" set and
// toggled.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "actions/vylActSetSwitch.h"
#include "actions/vylActSetVariable.h"
#include "core/qrXML.h"
#include "script/ASVariant.h"
#include "story/vylProjectManager.h"

namespace {

using Notes = std::vector<std::string>;

std::string Story(const std::string& actions) {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11">)" + actions +
           R"(<Action type="t-note" id="after"/></Page></Chapter></Story>)";
}

// The parts are pasted in without escaping. A quote in a value would break the element, and the
// "&" operator goes in as a bare ampersand, which qrXML has to accept for the test of that
// operator to work.
std::string SetVar(const std::string& op, const std::string& value, const std::string& variable = "v") {
    return R"(<Action type="setvar" variable=")" + variable + R"(" op=")" + op + R"(" value=")" + value +
           R"("/>)";
}

class VariableActions : public test::StoryFixture {
protected:
    // With false a missing variable is not created, so looking for it cannot hide that an action
    // wrote nothing.
    ASVariant* Variable(const std::string& name) const {
        return vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
    }
    // Plays the actions on a fresh story and gives the text of "v".
    std::string Run(const std::string& actions) {
        // The story before is ended and a new one read, because rows with an empty start rely on
        // finding no "v" left over from the row above.
        player->EndStory();
        Read(Story(actions));
        Start();
        Frame(0.0f);
        EXPECT_EQ(TakeNotes(), Notes{"after"}) << actions;
        const ASVariant* v = Variable("v");
        // "(none)" keeps a variable that was never written apart from one that holds an empty
        // text.
        return v ? v->AsString() : "(none)";
    }
};

TEST_F(VariableActions, OperatorsWorkComponentWiseByTheLengthOfTheValue) {
    struct Case {
        const char* start; // "=" first, unless empty
        const char* op;
        const char* value;
        const char* expected;
    };
    // The length of a value leaves out zeros at its end: "2,0" counts as the single number 2 and
    // divides both parts of 4,4, giving 2,2. "0,2" keeps two parts, so 4 / 0 gives 0 and 4 / 2
    // gives 2. Likewise "*" with "2" scales every part, while "2,3" works part by part and turns
    // 1,1,1 into 2,3,0, shown as "2,3".
    const Case cases[] = {
        {"", "=", "1,2", "1,2"},
        {"1,2", "+", "0,1", "1,3"},
        {"5", "-", "7", "-2"},
        {"1,2,3", "*", "2", "2,4,6"},
        {"1,1,1", "*", "2,3", "2,3"}, // the third component becomes 0 and the
                                      // text drops it
        {"4,4", "/", "0,2", "0,2"},   // a zero divisor gives 0
        {"4,4", "/", "2,0", "2,2"},   // length one: both divided
        {"5", "/", "0", "0"},
        {"4,6,8", "/", "2,2,2", "2,3,4"},
        {"x", "&", "abc", "xabc"},
        {"", "+", "5", "5"},  // a missing variable starts empty
        {"3", "%", "7", "7"}, // not an operator: assigns
        {"3", "", "8", "8"},
    };
    for (const Case& c : cases) {
        // An empty start adds no first action at all, so the operator meets a variable that does
        // not exist, not one that holds an empty text.
        const std::string start = *c.start ? SetVar("=", c.start) : "";
        EXPECT_EQ(Run(start + SetVar(c.op, c.value)), c.expected) << c.start << " " << c.op << " " << c.value;
    }
}

TEST_F(VariableActions, DollarNamesAnotherVariableWhenItExists) {
    EXPECT_EQ(Run(SetVar("=", "7", "gold") + SetVar("=", "$gold")), "7");
    // The reference is replaced by the other variable's value before the operator works: 3 * 2 =
    // 6. The last line shows that an unknown name stays as plain text, dollar sign included.
    EXPECT_EQ(Run(SetVar("=", "2", "gold") + SetVar("=", "3") + SetVar("*", "$gold")), "6");
    EXPECT_EQ(Run(SetVar("=", "$nobody")), "$nobody");
}

TEST_F(VariableActions, NumbersReadTheSameInAnyLocale) {
    // Two spellings are tried because systems name the locale differently, and the first that is
    // found is in force at once. With a decimal comma, "1.5" could be read as 1, and a result
    // written as "1,75" would look like two components.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale here";
    const std::string result = Run(SetVar("=", "1.5") + SetVar("+", "0.25"));
    // The locale belongs to the whole process, so it is put back before the result is checked and
    // before other tests run.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(result, "1.75");
}

TEST_F(VariableActions, NothingIsWrittenOutsidePlayAndAnEmptyNameIsReported) {
    // The story is read but never started, and the actions are executed directly, not by the
    // runner. Both must then leave "v" uncreated.
    Read(Story(""));
    qrXML xml;
    ASSERT_TRUE(xml.Parse(SetVar("=", "1")));
    vylActSetVariable setvar;
    ASSERT_TRUE(setvar.Load(&xml));
    setvar.Execute();
    ASSERT_TRUE(xml.Parse(R"(<Action type="setswitch" variable="v"/>)"));
    vylActSetSwitch setswitch;
    ASSERT_TRUE(setswitch.Load(&xml));
    setswitch.Execute();
    EXPECT_EQ(Variable("v"), nullptr);

    // Run also checks for the "after" note, so this line shows as well that two failing actions do
    // not stop the page.
    Run(SetVar("=", "1", "") + R"(<Action type="setswitch" variable=""/>)");
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0].first, "Error: Action failed (Set game variable): Variable name is undefined");
    EXPECT_EQ(log.messages[1].first, "Error: Action failed (Set switch): Variable name is undefined");
}

TEST_F(VariableActions, CaptionsOfAnyLength) {
    qrXML xml;
    // A name of 1000 letters has to appear whole in the caption, which text put together in a
    // short fixed buffer would not manage.
    const std::string name(1000, 'n');
    ASSERT_TRUE(xml.Parse(SetVar("/", "2", name)));
    vylActSetVariable setvar;
    ASSERT_TRUE(setvar.Load(&xml));
    EXPECT_EQ(setvar.GetCaption(), "Divide #ICON:Variable##LINE[" + name + "]#END by #LINE[2]#END");
    // Both parts are empty here: the missing value reads "(Nothing)", and the missing variable
    // leaves the caption open with "...".
    ASSERT_TRUE(xml.Parse(SetVar("-", "", "")));
    ASSERT_TRUE(setvar.Load(&xml));
    EXPECT_EQ(setvar.GetCaption(), "Subtract #LINE[(Nothing)]#END from variable ...");
    ASSERT_TRUE(xml.Parse(R"(<Action type="setswitch" variable="lamp" value="false"/>)"));
    vylActSetSwitch setswitch;
    ASSERT_TRUE(setswitch.Load(&xml));
    EXPECT_EQ(setswitch.GetCaption(), "#ICON:Variable##LINE[lamp]#END = #LINE[Off]#END");
    // The source has no operator, but Save writes the default "=" with the rest, and leaves the
    // type out.
    qrXML written("Action");
    ASSERT_TRUE(setswitch.Save(&written));
    EXPECT_EQ(written.ToString(), "<Action op=\"=\" variable=\"lamp\" value=\"false\"/>\n");
}

TEST_F(VariableActions, SwitchesAreSetOrToggled) {
    struct Case {
        const char* start;
        // Pasted into the element as it stands; when empty, the action has neither a value nor an
        // operator.
        const char* attributes;
        const char* expected;
    };
    // The start is stored by "setvar" as plain text, so these rows also check how a text is read
    // as a switch: "False" is off, while "0" is on and toggles to "False". In the last row
    // "Toggle" is taken as setting, and with no value given that means on.
    const Case cases[] = {
        {"False", R"(op="toggle")", "True"},
        {"", R"(op="toggle")", "True"}, // missing: off, so on
        {"", "", "True"},               // no value, no operator: on
        {"True", R"(value="false")", "False"},
        {"0", R"(op="toggle")", "False"},   // the text "0" counts as on
        {"True", R"(op="Toggle")", "True"}, // anything but "toggle" sets
    };
    for (const Case& c : cases) {
        const std::string start = *c.start ? SetVar("=", c.start) : "";
        EXPECT_EQ(Run(start + R"(<Action type="setswitch" variable="v" )" + c.attributes + "/>"), c.expected)
            << c.start << " " << c.attributes;
    }
}

} // namespace
