// Named object states: loading and saving the "State" elements, switching (with or without a
// transition), the property section and finding the state part of a set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/qrAssetDependencies.h"
#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"
#include "scene/objects/qrStateObject.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// A set stand-in: records what it was asked to show.
class FakeSet : public qrContainer, public qrStateObject {
public:
    // Keeps the pointer rather than a copy, so the type name must outlive the object; the tests
    // pass string literals.
    explicit FakeSet(const char* type = "Set") : type_(type) {}
    const char* GetTypeName() const override { return type_; }
    // Asks both bases as well as its own name, so a set answers to "StateObject" and to the
    // container types whatever name it was given.
    bool IsA(std::string_view type) const override {
        return type == type_ || qrStateObject::IsA(type) || qrContainer::IsA(type);
    }
    // Records one string per call in the form "state:first child", with " animated" added when a
    // transition was asked for: "On" holding "lit" and "glow" becomes "On:lit animated". Entering
    // a child moves the element's read position, so it has to be left again before the state's own
    // name is read. A state without children leaves the part after the colon empty.
    void ApplyState(qrXML* state, bool animate) override {
        std::string first;
        if (state->EnterFirstChild()) {
            first = state->ReadString("name", "");
            state->LeaveChild();
        }
        applied.push_back(state->ReadString("name", "") + ":" + first + (animate ? " animated" : ""));
    }
    std::vector<std::string> applied;

private:
    const char* type_;
};

// No "state" attribute, so loading has to choose a state itself. The nameless state in the middle
// must be dropped without disturbing its neighbours.
const char* const kSetXml = R"(<Set transition="2">
    <State name="Off"><Group name="dark"/></State>
    <State name=""><Group name="ignored"/></State>
    <State name="On"><Group name="lit"/><Group name="glow"/></State>
</Set>)";

// Qualifies the call to reach the state part's Load alone, not the container's. The parsed
// document ends with this function, yet later SetState calls still show its states, so the set
// cannot depend on `xml` staying alive.
bool LoadXml(FakeSet& set, const std::string& text, bool apply) {
    qrXML xml;
    EXPECT_TRUE(xml.Parse(text));
    return set.qrStateObject::Load(&xml, apply);
}

TEST(StateObject, LoadPicksTheFirstStateAndAppliesWithoutTransition) {
    FakeSet set;
    ASSERT_TRUE(LoadXml(set, kSetXml, true));
    EXPECT_EQ(set.GetStateNames(), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(set.GetCurrentState(), "Off");
    EXPECT_EQ(set.GetTransition(), kStateTransitionSlow);
    // Although the set has a slow transition, the entry carries no " animated": the state chosen
    // on loading appears at once.
    EXPECT_EQ(set.applied, std::vector<std::string>{"Off:dark"});
    EXPECT_FALSE(set.HasState(""));

    set.SetState("On", true);
    set.SetState("Missing", false); // kept as the name, nothing shown
    EXPECT_EQ(set.applied, (std::vector<std::string>{"Off:dark", "On:lit animated"}));
    EXPECT_EQ(set.GetCurrentState(), "Missing");
    // A null element is reported as failure and must not be dereferenced.
    EXPECT_FALSE(set.qrStateObject::Load(nullptr, true));
}

// "On" comes twice on purpose: the later element replaces the content of the earlier one but takes
// over its position, so the output starts with "On" holding "lit" and "glow", and "first" is gone.
TEST(StateObject, SaveWritesStatesInTheOrderRead) {
    FakeSet set;
    LoadXml(set, R"(<Set state="On">
        <State name="On"><Group name="first"/></State>
        <State name="Off"><Group name="dark"/></State>
        <State name="On"><Group name="lit"/><Group name="glow"/></State>
    </Set>)",
            false);
    // With `apply` false the state is only remembered by name; ApplyState is not called.
    EXPECT_TRUE(set.applied.empty());
    EXPECT_EQ(set.GetStateNames(), (std::vector<std::string>{"On", "Off"})); // a repeat keeps its place
    qrXML out("Set");
    ASSERT_TRUE(set.qrStateObject::Save(&out));
    // No transition attribute is expected here, since the value is still the default.
    EXPECT_EQ(out.ToString(), "<Set state=\"On\">\n"
                              "\t<State name=\"On\">\n"
                              "\t\t<Group name=\"lit\"/>\n"
                              "\t\t<Group name=\"glow\"/>\n"
                              "\t</State>\n"
                              "\t<State name=\"Off\">\n"
                              "\t\t<Group name=\"dark\"/>\n"
                              "\t</State>\n"
                              "</Set>\n");
    EXPECT_FALSE(set.qrStateObject::Save(nullptr));

    // Saved and loaded again, with the transition when it is not the default.
    set.SetTransition(kStateTransitionNone);
    qrXML again("Set");
    set.qrStateObject::Save(&again);
    FakeSet copy;
    copy.qrStateObject::Load(&again, false);
    EXPECT_EQ(copy.GetTransition(), kStateTransitionNone);
    // Comparing the text of two successive saves checks the current state, the transition and the
    // order of states in one go.
    qrXML third("Set");
    copy.qrStateObject::Save(&third);
    EXPECT_EQ(third.ToString(), again.ToString());
}

TEST(StateObject, PropertySectionSwitchesStatesWithTransition) {
    FakeSet set;
    LoadXml(set, kSetXml, true);
    LoadXml(set, kSetXml, true); // loaded twice: each name once
    // Both loads applied a state and left an entry, so the record is emptied before the edits
    // below are checked.
    set.applied.clear();
    qrPropertySheet sheet;
    set.qrStateObject::BuildPropertySheet(&sheet);
    ASSERT_EQ(sheet.GetSections().size(), 1u);
    const auto& properties = sheet.GetSections()[0].properties;
    ASSERT_EQ(properties.size(), 3u);
    // These casts are unchecked and rely on position: the state name is second and the transition
    // third. The size assertion above has to come first.
    auto* name = static_cast<qrPropStringEnum*>(properties[1].get());
    auto* transition = static_cast<qrPropEnum*>(properties[2].get());
    EXPECT_EQ(name->GetLabel(), "State name");
    EXPECT_TRUE(name->IsReadOnly());
    EXPECT_EQ(name->GetChoices(), (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(name->GetString(), "Off");
    EXPECT_EQ(transition->GetChoices(),
              (std::vector<std::string>{"(Default)", "Fast", "Slow", "Slower", "Slowest", "None"}));
    // The value is an index into the choices: 2 is "Slow", matching transition="2" in the XML.
    // Setting 4 further down therefore selects "Slowest".
    EXPECT_EQ(transition->GetInt(), 2);

    name->SetString("Off"); // the current state: nothing happens
    EXPECT_TRUE(set.applied.empty());
    name->SetString("On");
    EXPECT_EQ(set.applied, std::vector<std::string>{"On:lit animated"});
    EXPECT_EQ(set.GetCurrentState(), "On");

    transition->SetInt(4);
    EXPECT_EQ(set.GetTransition(), kStateTransitionSlowest);

    // While notifications are suppressed, editing the property does not reach the set, so the
    // state stays "On".
    sheet.SetSuppressNotifications(true);
    name->SetString("Off");
    EXPECT_EQ(set.GetCurrentState(), "On");
    // Calls the handler directly with a null second argument; there is nothing to compare, it only
    // has to return without crashing.
    qrStateObject::OnStateNameChanged(name, nullptr);
}

// Only "On" is current, but the assets of "Off" must be found too, including those on a group
// nested inside another.
TEST(StateObject, AssetsOfEveryStateAreCollected) {
    FakeSet set;
    LoadXml(set, R"(<Set state="On">
        <State name="On"><Group texture="lit"/></State>
        <State name="Off"><Group><Group texture="dark" shape="round"/></Group></State>
    </Set>)",
            true);
    qrAssetDependencies assets;
    set.qrStateObject::CollectAssets(assets);
    std::vector<std::string> keys;
    for (const auto& entry : assets.GetAssets())
        keys.push_back(entry.first);
    // Keys have the form "Type.name" and are expected in alphabetical order, not in the order met:
    // "lit" comes first in the XML but last here.
    EXPECT_EQ(keys, (std::vector<std::string>{"Shape.round", "Texture.dark", "Texture.lit"}));
}

// The impostor is the same C++ class as the two sets and differs only in its type name, so the
// result depends on that name and not on the class alone.
TEST(StateObject, FromObjectFindsOnlySets) {
    FakeSet set("Set");
    FakeSet canvasSet("CanvasSet");
    FakeSet impostor("SmartCanvas");
    qrContainer group;
    // The state part is the second base and lies at a different address from the object, so the
    // expected pointer is converted explicitly.
    EXPECT_EQ(qrStateObject::FromObject(&set), static_cast<qrStateObject*>(&set));
    EXPECT_EQ(qrStateObject::FromObject(&canvasSet), static_cast<qrStateObject*>(&canvasSet));
    EXPECT_EQ(qrStateObject::FromObject(&impostor), nullptr);
    EXPECT_EQ(qrStateObject::FromObject(&group), nullptr);
    EXPECT_EQ(qrStateObject::FromObject(nullptr), nullptr);
    EXPECT_TRUE(set.IsA("StateObject"));
}

} // namespace
