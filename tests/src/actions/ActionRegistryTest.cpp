// The registry of the 45 story actions: its order, categories and colours, each key's own
// class and names, and the element each action reads and writes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "StoryActions.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "story/vylActionRegistry.h"
#include "story/vylConditionRegistry.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test here gets its own services object.
// The registry is reached through StoryActions() or vylActionRegistry's static methods and is not
// a member of the fixture.
class ActionRegistry : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so qrDebug goes away while services is
    // still alive. Moving this into the destructor of a member or a base class would change that
    // order.
    void TearDown() override { qrDebug::Destroy(); }

    test::ScopedStoryServices services;
};

// Goes from the whole to the single entry: key order, category sizes, the stored info, then
// lookups by key. The rebuild has to stay last, because destroying the registry ends the life of
// everything the earlier steps point into.
TEST_F(ActionRegistry, HoldsTheFortyFiveActionsInOrderByCategory) {
    vylActionRegistry* registry = StoryActions();
    // The vector is compared element by element, so a new action must be added here at the place
    // where it is registered, not at the end or in alphabetical order. For instance "say" comes
    // tenth, after the six audio and three video keys, and "showat" keeps its place in the list
    // although it is hidden from the categories.
    const std::vector<std::string> expected = {
        "playbgm",       "playvocal",  "playsnd",      "stopbgm",      "stopvocal",    "stopsnd",
        "playvideo",     "stopvideo",  "seekvideo",    "say",          "wait",         "actor-enter",
        "actor-leave",   "menu",       "background",   "if",           "goto",         "thread",
        "label",         "goto-label", "exit",         "actor-rename", "change_state", "change_anim",
        "settext",       "showat",     "fade",         "setcolor",     "shake",        "showhide",
        "showhidelayer", "camera",     "reset-camera", "shake-scene",  "transform",    "move",
        "rotate",        "scale",      "resize",       "mirror",       "flip",         "setvar",
        "setswitch",     "input",      "script"};
    EXPECT_EQ(registry->GetKeys(), expected);

    const auto& categories = registry->GetCategories();
    // Together with the seven names looked up below, this count shows that there is no further
    // category. A missing name would make at() throw std::out_of_range, which ends the test there
    // and not just the one check.
    ASSERT_EQ(categories.size(), 7u);
    // The sizes add up to 44, one less than the 45 keys: 6 + 3 + 3 + 8 + 4 + 13 + 7. The one left
    // over is "showat", which is registered but listed in no category. A new visible action raises
    // one of these numbers as well as the key list above; a new hidden one changes only the key
    // list.
    const std::pair<const char*, std::size_t> sizes[] = {{"Audio", 6},    {"Video", 3},     {"Camera", 3},
                                                         {"Objects", 8},  {"Scripting", 4}, {"Story", 13},
                                                         {"Transform", 7}};
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(categories.at(name).size(), size) << name;
    // Front and back check that a category keeps registration order too: "say" is the first Story
    // key in the list above and "actor-rename" the last.
    EXPECT_EQ(categories.at("Story").front(), "say");
    EXPECT_EQ(categories.at("Story").back(), "actor-rename");
    // The size of 8 alone would still pass if "showat" had taken the place of another key, so the
    // loop looks for it by name.
    for (const std::string& key : categories.at("Objects"))
        EXPECT_NE(key, "showat");

    // The pointer refers to an entry that the registry holds, so it is good only until Destroy()
    // further down. The ASSERT guards the reads that follow, which would otherwise dereference
    // null.
    const vylActionInfo* wait = registry->FindInfo("wait");
    ASSERT_NE(wait, nullptr);
    // Channels are stored as fractions of 255, so 189 becomes about 0.741 and 249 about 0.976.
    // Such values have no exact binary form, hence the comparison that allows a small rounding
    // difference.
    EXPECT_FLOAT_EQ(wait->colour.r, 189.0f / 255.0f);
    EXPECT_FLOAT_EQ(wait->colour.g, 189.0f / 255.0f);
    EXPECT_FLOAT_EQ(wait->colour.b, 249.0f / 255.0f);
    // The alpha is 0 here, while "say" below has 1 in all four channels. The registered value is
    // checked as it stands, so giving this colour a full alpha would fail the test.
    EXPECT_FLOAT_EQ(wait->colour.a, 0.0f);
    EXPECT_EQ(registry->FindInfo("say")->colour, qrColor(1, 1, 1, 1));
    EXPECT_EQ(registry->FindInfo("playbgm")->displayName, "Play BGM");
    EXPECT_EQ(registry->FindInfo("input")->description,
              "Show a dialog that asks the player to enter some text");

    // Exact keys only; a hidden action is still made.
    EXPECT_EQ(registry->Create("SAY"), nullptr);
    EXPECT_EQ(registry->Create(""), nullptr);
    // Create hands back a new object that the caller has to delete, which is why the result goes
    // straight into a unique_ptr. Being left out of the categories takes nothing else from the
    // action: it is still built and has its display name.
    std::unique_ptr<vylAction> showat(registry->Create("showat"));
    ASSERT_NE(showat, nullptr);
    EXPECT_EQ(showat->GetDisplayName(), "Show object at ...");

    // A registry made again starts empty; the story's registration fills it the same way.
    vylActionRegistry::Destroy();
    // From here on registry, categories and wait all refer to destroyed objects and must not be
    // used; the lines below fetch the registry again. Exists() has to be asked first, since the
    // Instance() call on the next line creates a new registry.
    EXPECT_FALSE(vylActionRegistry::Exists());
    EXPECT_TRUE(vylActionRegistry::Instance()->GetKeys().empty());
    // The registry already exists at this point, made empty by Instance(), so StoryActions() must
    // fill it on finding it empty and cannot go by its existence alone. The keys have to come out
    // in the same order as the first time.
    EXPECT_EQ(StoryActions()->GetKeys(), expected);
}

// Names reach the user by two routes: the info stored at registration and the virtual getters of a
// live action. This test holds the two together for every key. They can drift apart, as Twin in
// ActionBaseTest.cpp shows, where a class has a kDisplayName of its own but inherits the getter.
// It also catches a class registered under a key that its GetKey() does not return.
TEST_F(ActionRegistry, EveryKeyMakesAnActionOfThatKeyWithTheRegisteredNames) {
    vylActionRegistry* registry = StoryActions();
    for (const std::string& key : registry->GetKeys()) {
        // A fresh object for each key, deleted at the end of the turn, so no state passes from one
        // action to the next. A failed ASSERT leaves the whole test and the remaining keys go
        // unchecked, while a failed EXPECT lets the loop go on.
        std::unique_ptr<vylAction> action(registry->Create(key));
        ASSERT_NE(action, nullptr) << key;
        // Needs no added message, as a failure prints both keys. The checks below add the key
        // because their values alone would not tell which action failed.
        EXPECT_EQ(action->GetKey(), key);
        const vylActionInfo* info = registry->FindInfo(key);
        ASSERT_NE(info, nullptr) << key;
        EXPECT_EQ(action->GetDisplayName(), info->displayName) << key;
        EXPECT_EQ(action->GetDescription(), info->description) << key;
        // Checked before anything has run: even an action that finishes at once, such as the
        // label, may report done only after Execute().
        EXPECT_FALSE(action->IsDone()) << key;
        // A null element must be refused with false in every action's own Load, so an override
        // that reads its attributes before checking the pointer would break here.
        EXPECT_FALSE(action->Load(nullptr)) << key;
    }
}

// Each action reads its element, takes the run mode the element asks for, and writes it back:
// its own attributes in its own order, the defaults of what the element leaves out, nothing of
// what the action does not keep. Every key has a row; the indentation of written children is
// left out of the comparison.
TEST_F(ActionRegistry, EveryActionWritesBackTheElementItReads) {
    // One row of the round trip. Most keys have a row with attributes and a bare one, such as
    // <Action type="playbgm"/>, that shows the defaults. Defaults belong to the single action and
    // can't be carried over from a similar one: an absent volume is 1 for "playbgm" but 0 for
    // "playvideo", and an absent time is 1 for "fade", 0.5 for "actor-enter" and 0 for "showat".
    struct Case {
        // Parsed as it stands, and not always in the form that Save writes. The "wait" rows also
        // take timed, infinite and can-skip: timed="true" with time="2" becomes mode="time",
        // timed="false" with infinite="true" becomes mode="forever", and can-skip="true" wins over
        // skip="false". Odd values are brought into range: time="nan" becomes 0, max-length="-3"
        // becomes 0, op="bogus" becomes "=", and to="90d" is read as 90.
        const char* in;
        // Attributes that depend on another are left out when that one is off. With slide="false"
        // an "actor-enter" drops distance and dir, "setswitch" drops value when op is "toggle",
        // and "say" without a vocal drops volume and balance. Some values change their form: the
        // colour #FFC8A0B8 comes back as #C8A0B8, without its first two digits.
        const char* out;
        // What GetBlocking() returns once the element is loaded. The rows expect 2 for "say" and
        // "menu", 1 for "wait" and for actions that keep wait="true", and 0 for the others. An
        // action that does not keep the attribute stays at 0 even when the element has it, as
        // "mirror" with wait="true" shows.
        int blocking;
    };
    // Attribute order in the second string is the order in which that action's Save writes, and it
    // differs between close relatives: "move" puts to and smooth before wait and time, "rotate"
    // puts them after. Changing the order of writes in a Save therefore means changing its rows
    // here. Rows with children, such as "menu" and "if", are written on one line without space
    // between the elements, to match the text after the clean-up below. A bare "if" gains an Event
    // and an Else with action="nothing".
    const Case cases[] = {
        {R"(<Action type="playbgm" name="dusk" volume="0.5" loop="false" fade="false"/>)",
         R"(<Action type="playbgm" name="dusk" volume="0.5" loop="false" fade="false"/>)", 0},
        {R"(<Action type="playbgm"/>)",
         R"(<Action type="playbgm" name="" volume="1" loop="true" fade="true"/>)", 0},
        {R"(<Action type="playvocal" name="wren-hello" volume="0.9" balance="0.4" loop="true"/>)",
         R"(<Action type="playvocal" name="wren-hello" volume="0.9" balance="0.4"/>)", 0},
        {R"(<Action type="playvocal"/>)", R"(<Action type="playvocal" name="" volume="1" balance="0"/>)", 0},
        {R"(<Action type="playsnd" name="chime" volume="0.6" loop="true" balance="0.6"/>)",
         R"(<Action type="playsnd" name="chime" volume="0.6" loop="true" balance="0.6"/>)", 0},
        {R"(<Action type="playsnd"/>)",
         R"(<Action type="playsnd" name="" volume="1" loop="false" balance="0"/>)", 0},
        {R"(<Action type="stopbgm" fade="1.5"/>)", R"(<Action type="stopbgm" fade="1.5"/>)", 0},
        {R"(<Action type="stopbgm"/>)", R"(<Action type="stopbgm" fade="0"/>)", 0},
        {R"(<Action type="stopvocal" name="line"/>)", R"(<Action type="stopvocal"/>)", 0},
        {R"(<Action type="stopsnd" name="chime"/>)", R"(<Action type="stopsnd"/>)", 0},
        {R"(<Action type="playvideo" filename="intro.ogv" volume="0.7" loop="false"/>)",
         R"(<Action type="playvideo" filename="intro.ogv" volume="0.7" loop="false"/>)", 0},
        {R"(<Action type="playvideo"/>)", R"(<Action type="playvideo" filename="" volume="0" loop="true"/>)",
         0},
        {R"(<Action type="stopvideo" filename="intro.ogv"/>)", R"(<Action type="stopvideo"/>)", 0},
        {R"(<Action type="seekvideo" min="1" sec="2" ms="300"/>)",
         R"(<Action type="seekvideo" min="1" sec="2" ms="300"/>)", 0},
        {R"(<Action type="seekvideo"/>)", R"(<Action type="seekvideo" min="0" sec="0" ms="0"/>)", 0},
        {R"(<Action type="say" who="mira" phrase="Hello" portrait-state="smile" portrait-auto="true" actor-state="happy" vocal="v1" volume="0.5" balance="-0.5" append="true" newline="false"/>)",
         R"(<Action type="say" who="mira" phrase="Hello" portrait-state="smile" portrait-auto="true" actor-state="happy" vocal="v1" volume="0.5" balance="-0.5" append="true" newline="false"/>)",
         2},
        {R"(<Action type="say" who="" phrase="Dusk" volume="0.5" balance="1" portrait-auto="false" newline="true"/>)",
         R"(<Action type="say" who="" phrase="Dusk"/>)", 2},
        {R"(<Action type="say"/>)", R"(<Action type="say" who="" phrase=""/>)", 2},
        {R"(<Action type="wait" mode="time" time="2.5" skip="true"/>)",
         R"(<Action type="wait" mode="time" time="2.5" skip="true"/>)", 1},
        {R"(<Action type="wait" mode="video" time="nan"/>)",
         R"(<Action type="wait" mode="video" time="0" skip="false"/>)", 1},
        {R"(<Action type="wait" timed="true" time="2" can-skip="true" skip="false"/>)",
         R"(<Action type="wait" mode="time" time="2" skip="true"/>)", 1},
        {R"(<Action type="wait" timed="false" infinite="true"/>)",
         R"(<Action type="wait" mode="forever" time="0" skip="false"/>)", 1},
        {R"(<Action type="wait"/>)", R"(<Action type="wait" mode="forever" time="0" skip="false"/>)", 1},
        {R"(<Action type="actor-enter" actor="mira" layer="Characters" top="true" location="1" fade="true" slide="true" distance="120" dir="0" wait="true" time="0.8" state=""/>)",
         R"(<Action type="actor-enter" actor="mira" layer="Characters" top="true" location="1" fade="true" slide="true" distance="120" dir="0" wait="true" time="0.8" state=""/>)",
         1},
        {R"(<Action type="actor-enter" state="angry" mirror="true" dir="1" slide="false" distance="3" custom="10,20" location="4" layer="" top="true" actor="anna" fade="false" time="2" wait="true" object="door"/>)",
         R"(<Action type="actor-enter" actor="anna" location="4" custom="10,20" wait="true" time="2" mirror="true" state="angry"/>)",
         1},
        {R"(<Action type="actor-enter"/>)",
         R"(<Action type="actor-enter" actor="" location="0" wait="false" time="0.5" state=""/>)", 0},
        {R"(<Action type="actor-leave" actor="stranger" fade="true" slide="true" distance="200" dir="1" wait="false" time="1"/>)",
         R"(<Action type="actor-leave" actor="stranger" fade="true" slide="true" distance="200" dir="1" wait="false" time="1"/>)",
         0},
        {R"(<Action type="actor-leave" actor="mira" fade="false" slide="false" distance="5" dir="2" wait="true" time="0.6"/>)",
         R"(<Action type="actor-leave" actor="mira" wait="true" time="0.6"/>)", 1},
        {R"(<Action type="actor-leave"/>)",
         R"(<Action type="actor-leave" actor="" wait="false" time="0.5"/>)", 0},
        {R"(<Action type="menu" menu="choices"><Option phrase="Follow the river" action="setvar" op="=" variable="route" value="river"/><Option phrase="Climb the hill path" action="label" label="hill"><Condition type="mem" op="==" variable="route" value="river"/></Option></Action>)",
         R"(<Action type="menu" menu="choices"><Option phrase="Follow the river" action="setvar" op="=" variable="route" value="river"/><Option phrase="Climb the hill path" action="label" label="hill"><Condition type="mem" op="==" variable="route" value="river"/></Option></Action>)",
         2},
        {R"(<Action type="menu"/>)", R"(<Action type="menu" menu=""/>)", 2},
        {R"(<Action type="background" wait="true" time="1.5" texture="sky-night" fade="true"/>)",
         R"(<Action type="background" wait="true" time="1.5" texture="sky-night" fade="true"/>)", 1},
        {R"(<Action type="background"/>)", R"(<Action type="background" wait="false" time="1" texture=""/>)",
         0},
        {R"(<Action type="if"><Condition type="mem" op="==" variable="route" value="river"/><Event action="label" label="river"/><Else action="label" label="hill"/></Action>)",
         R"(<Action type="if"><Condition type="mem" op="==" variable="route" value="river"/><Event action="label" label="river"/><Else action="label" label="hill"/></Action>)",
         0},
        {R"(<Action type="if"/>)",
         R"(<Action type="if"><Event action="nothing"/><Else action="nothing"/></Action>)", 0},
        {R"(<Action type="goto" page-uid="12" page-name="The lantern"/>)",
         R"(<Action type="goto" page-uid="12" page-name="The lantern"/>)", 0},
        {R"(<Action type="goto"/>)", R"(<Action type="goto" page-uid="0" page-name=""/>)", 0},
        {R"(<Action type="thread" thread="clock"/>)", R"(<Action type="thread" thread="clock"/>)", 0},
        {R"(<Action type="thread"/>)", R"(<Action type="thread" thread=""/>)", 0},
        {R"(<Action type="label" name="hill"/>)", R"(<Action type="label" name="hill"/>)", 0},
        {R"(<Action type="label"/>)", R"(<Action type="label" name=""/>)", 0},
        {R"(<Action type="goto-label" label="onward"/>)", R"(<Action type="goto-label" label="onward"/>)", 0},
        {R"(<Action type="goto-label"/>)", R"(<Action type="goto-label" label=""/>)", 0},
        {R"(<Action type="exit" now="true"/>)", R"(<Action type="exit"/>)", 0},
        {R"(<Action type="actor-rename" actor="stranger" name="Wren"/>)",
         R"(<Action type="actor-rename" actor="stranger" name="Wren"/>)", 0},
        {R"(<Action type="actor-rename"/>)", R"(<Action type="actor-rename" actor="" name=""/>)", 0},
        {R"(<Action type="change_state" object="lantern" state="2" desc="lit" wait="true" time="3"/>)",
         R"(<Action type="change_state" object="lantern" state="2" desc="lit"/>)", 0},
        {R"(<Action type="change_state"/>)", R"(<Action type="change_state" object="" state="0" desc=""/>)",
         0},
        {R"(<Action type="change_anim" object="door" sequence="open" wait="true" time="2"/>)",
         R"(<Action type="change_anim" object="door" sequence="open"/>)", 0},
        {R"(<Action type="change_anim"/>)", R"(<Action type="change_anim" object="" sequence=""/>)", 0},
        {R"(<Action type="settext" object="sign" phrase="Open" wait="true" time="2"/>)",
         R"(<Action type="settext" object="sign" phrase="Open"/>)", 0},
        {R"(<Action type="settext"/>)", R"(<Action type="settext" object="" phrase=""/>)", 0},
        {R"(<Action type="showat" object="mira" wait="true" time="1" at="3" mirror="true"/>)",
         R"(<Action type="showat" object="mira" wait="true" time="1" at="3" mirror="true"/>)", 1},
        {R"(<Action type="showat"/>)",
         R"(<Action type="showat" object="" wait="false" time="0" at="0" mirror="false"/>)", 0},
        {R"(<Action type="fade" object="mira" fade="in" slide="1" distance="120" time="1" wait="true"/>)",
         R"(<Action type="fade" object="mira" wait="true" time="1" fade="in" slide="1" distance="120"/>)", 1},
        {R"(<Action type="fade" object="mira" fade="out" slide="0" distance="5"/>)",
         R"(<Action type="fade" object="mira" wait="false" time="1" fade="out"/>)", 0},
        {R"(<Action type="fade"/>)", R"(<Action type="fade" object="" wait="false" time="1" fade="out"/>)",
         0},
        {R"(<Action type="setcolor" object="hills" color="#FFC8A0B8" fade="true" time="3"/>)",
         R"(<Action type="setcolor" object="hills" wait="false" time="3" color="#C8A0B8" fade="true"/>)", 0},
        {R"(<Action type="setcolor" object="hills" color="#102030" fade="false" wait="true"/>)",
         R"(<Action type="setcolor" object="hills" wait="true" time="1" color="#102030"/>)", 1},
        {R"(<Action type="setcolor"/>)",
         R"(<Action type="setcolor" object="" wait="false" time="1" color="#FFFFFF"/>)", 0},
        {R"(<Action type="shake" object="lantern" magnitude="4" mode="1" time="0.5" wait="true"/>)",
         R"(<Action type="shake" object="lantern" wait="true" time="0.5" magnitude="4" mode="1"/>)", 1},
        {R"(<Action type="shake"/>)",
         R"(<Action type="shake" object="" wait="false" time="1" magnitude="0" mode="0"/>)", 0},
        {R"(<Action type="showhide" object="door" show="true" wait="true" time="2"/>)",
         R"(<Action type="showhide" object="door" wait="true" time="2" show="true"/>)", 1},
        {R"(<Action type="showhide"/>)",
         R"(<Action type="showhide" object="" wait="false" time="0" show="false"/>)", 0},
        {R"(<Action type="showhidelayer" layer="Purse" show="true" fade="true" time="0.6" wait="true"/>)",
         R"(<Action type="showhidelayer" layer="Purse" show="true" fade="true" wait="true" time="0.6"/>)", 1},
        {R"(<Action type="showhidelayer" layer="Purse" show="false" fade="false"/>)",
         R"(<Action type="showhidelayer" layer="Purse" show="false" wait="false" time="0.5"/>)", 0},
        {R"(<Action type="showhidelayer"/>)",
         R"(<Action type="showhidelayer" layer="" show="false" wait="false" time="0.5"/>)", 0},
        {R"(<Action type="camera" object="cam" layer="Landscape" pan="140,-80" zoom="1.6" rotation="0.5" smooth="false" time="1.5" wait="false"/>)",
         R"(<Action type="camera" pan="140,-80" rotation="0.5" zoom="1.6" smooth="false" layer="Landscape" wait="false" time="1.5"/>)",
         0},
        {R"(<Action type="camera"/>)",
         R"(<Action type="camera" pan="0,0" rotation="0" zoom="0" smooth="false" wait="false" time="1"/>)",
         0},
        {R"(<Action type="reset-camera" layer="Landscape" smooth="true" time="1" wait="false"/>)",
         R"(<Action type="reset-camera" wait="false" time="1" smooth="true" layer="Landscape"/>)", 0},
        {R"(<Action type="reset-camera"/>)",
         R"(<Action type="reset-camera" wait="false" time="0" smooth="false"/>)", 0},
        {R"(<Action type="shake-scene" magnitude="3" mode="2" time="2" wait="true"/>)",
         R"(<Action type="shake-scene" wait="true" time="2" magnitude="3" mode="2"/>)", 1},
        {R"(<Action type="shake-scene"/>)",
         R"(<Action type="shake-scene" wait="false" time="1" magnitude="0" mode="0"/>)", 0},
        {R"(<Action type="transform" object="door" position="5,6" size="7,8" scale="3" rotation="1" smooth="true" time="2" wait="false"/>)",
         R"(<Action type="transform" object="door" wait="false" time="2" position="5,6" rotation="1" size="7,8" scale="3" smooth="true"/>)",
         0},
        {R"(<Action type="transform"/>)",
         R"(<Action type="transform" object="" wait="false" time="1" position="0,0" rotation="0" size="0,0" scale="0" smooth="false"/>)",
         0},
        {R"(<Action type="move" object="mira" to="120,150" smooth="true" time="1" wait="true"/>)",
         R"(<Action type="move" object="mira" to="120,150" smooth="true" wait="true" time="1"/>)", 1},
        {R"(<Action type="move"/>)",
         R"(<Action type="move" object="" to="0,0" smooth="false" wait="false" time="1"/>)", 0},
        {R"(<Action type="rotate" object="door" to="90d" smooth="true" time="2" wait="false"/>)",
         R"(<Action type="rotate" object="door" wait="false" time="2" to="90" smooth="true"/>)", 0},
        {R"(<Action type="rotate"/>)",
         R"(<Action type="rotate" object="" wait="false" time="1" to="0" smooth="false"/>)", 0},
        {R"(<Action type="scale" object="door" to="2" smooth="true" time="0.5" wait="true"/>)",
         R"(<Action type="scale" object="door" wait="true" time="0.5" to="2" smooth="true"/>)", 1},
        {R"(<Action type="scale"/>)",
         R"(<Action type="scale" object="" wait="false" time="1" to="0" smooth="false"/>)", 0},
        {R"(<Action type="resize" object="door" to="10,20" position="1,2" smooth="true" time="1" wait="true"/>)",
         R"(<Action type="resize" object="door" wait="true" time="1" to="10,20" position="1,2" smooth="true"/>)",
         1},
        {R"(<Action type="resize"/>)",
         R"(<Action type="resize" object="" wait="false" time="1" to="0,0" position="0,0" smooth="false"/>)",
         0},
        {R"(<Action type="mirror" object="mira" wait="true" time="2"/>)",
         R"(<Action type="mirror" object="mira"/>)", 0},
        {R"(<Action type="mirror"/>)", R"(<Action type="mirror" object=""/>)", 0},
        {R"(<Action type="flip" object="mira" wait="true" time="2"/>)",
         R"(<Action type="flip" object="mira"/>)", 0},
        {R"(<Action type="flip"/>)", R"(<Action type="flip" object=""/>)", 0},
        {R"(<Action type="setvar" variable="gold" op="+" value="5"/>)",
         R"(<Action type="setvar" op="+" variable="gold" value="5"/>)", 0},
        {R"(<Action type="setvar" variable="gold" op="bogus" value="5"/>)",
         R"(<Action type="setvar" op="=" variable="gold" value="5"/>)", 0},
        {R"(<Action type="setvar"/>)", R"(<Action type="setvar" op="=" variable="" value=""/>)", 0},
        {R"(<Action type="setswitch" op="toggle" variable="lamp" value="false"/>)",
         R"(<Action type="setswitch" op="toggle" variable="lamp"/>)", 0},
        {R"(<Action type="setswitch" op="=" variable="lamp" value="false"/>)",
         R"(<Action type="setswitch" op="=" variable="lamp" value="false"/>)", 0},
        {R"(<Action type="setswitch"/>)", R"(<Action type="setswitch" op="=" variable="" value="true"/>)", 0},
        {R"(<Action type="input" variable="hero" message="What is your name?" default="traveller" max-length="24" allow-empty="true" actor="mira"/>)",
         R"(<Action type="input" variable="hero" message="What is your name?" default="traveller" allow-empty="true" max-length="24"/>)",
         0},
        {R"(<Action type="input" variable="hero" output="actor" actor="mira" max-length="-3"/>)",
         R"(<Action type="input" variable="hero" message="" default="" allow-empty="false" max-length="0" actor="mira" output="actor"/>)",
         0},
        {R"(<Action type="input"/>)",
         R"(<Action type="input" variable="" message="" default="" allow-empty="false" max-length="0"/>)", 0},
        {R"(<Action type="script" string="double arc = TWOPI;" comment="Between two steps"/>)",
         R"(<Action type="script" string="double arc = TWOPI;" comment="Between two steps"/>)", 0},
        {R"(<Action type="script"/>)", R"(<Action type="script" string="" comment=""/>)", 0},
    };
    vylActionRegistry* registry = StoryActions();
    // Collects the keys that the rows really built, for the check after the loop. Being a set, it
    // counts a key once however many rows it has.
    std::set<std::string> covered;
    // Each turn goes from text to element to action and back to text. The input is added to every
    // message, because the line number in a failure is the same for all rows.
    for (const Case& c : cases) {
        qrXML in;
        ASSERT_TRUE(in.Parse(c.in)) << c.in;
        // A row without a type would give the empty key, for which Create returns null, so the
        // ASSERT below reports a mistyped row before the action is used.
        std::unique_ptr<vylAction> action(registry->Create(in.ReadString("type", "")));
        ASSERT_NE(action, nullptr) << c.in;
        // Takes the key from the built action and not from the row's text, so a row counts only
        // for the class it has really made.
        covered.insert(action->GetKey());
        ASSERT_TRUE(action->Load(&in)) << c.in;
        // Has to follow Load, which takes the mode from the element: the same "actor-leave" gives
        // 1 with wait="true" and 0 with wait="false".
        EXPECT_EQ(action->GetBlocking(), c.blocking) << c.in;
        // A separate element for the output. Saving into the parsed one would leave its old
        // attributes in place and hide those that the action is meant to drop.
        qrXML out("Action");
        // Written here because Save leaves it to the caller; the base class, for one, adds nothing
        // to an element. It has to come before Save, since type is the first attribute in every
        // expected string.
        out.WriteString("type", action->GetKey());
        ASSERT_TRUE(action->Save(&out)) << c.in;
        std::string written = out.ToString();
        // ToString() ends its text with a newline and puts children on indented lines of their
        // own, so both characters are removed to get the single line used in the table. They would
        // vanish from inside attribute values as well, which means that a row cannot test a value
        // containing a raw tab or newline. Spaces stay and are compared.
        std::erase_if(written, [](char ch) { return ch == '\n' || ch == '\t'; });
        // Compares text and not parsed values, so the spelling of numbers counts too: a volume of
        // 1 has to be written as "1" and not as "1.0".
        EXPECT_EQ(written, c.out) << c.in;
    }
    const std::vector<std::string>& keys = registry->GetKeys();
    // Fails when an action has been registered without a row in the table, which makes the row a
    // required part of adding an action. Building a set from the keys drops their order, which the
    // first test already checks.
    EXPECT_EQ(covered, std::set<std::string>(keys.begin(), keys.end()));
}

} // namespace
