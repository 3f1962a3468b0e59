// Traits: registration by key with the catalogue, the animated traits' keys (short keys kept,
// built-in modifiers not displaced), traits the player cannot run yet kept whole, the phase and
// curve of the animated traits, and the story agents joining and leaving their scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <string>

#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "core/qrDebug.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/qrObject.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"
#include "widgets/vylTraitDialogueAgent.h"
#include "widgets/vylTraitNameAgent.h"
#include "widgets/vylTraitPortraitAgent.h"
#include "widgets/vylTraitRegistry.h"
#include "widgets/vylTraitTransformBase.h"

namespace {

using storytest::Parse;

// The phase and curve of the base, on its own.
class Phase : public vylTraitTransformBase {
public:
    // Static storage lets both getters return a reference to the string that stays valid after the
    // call.
    static inline const std::string kKey = "t-phase";
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kKey; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    // Writes the protected fields of the base directly, so a case can hold values that no element
    // spells, such as mode 7 or an infinite offset.
    void Set(std::int32_t mode, float counter, float offset, bool reverse, float from = 0.0f,
             float to = 1.0f) {
        mode_ = mode;
        counter_ = counter;
        offset_ = offset;
        reverse_ = reverse;
        from_ = from;
        to_ = to;
    }
    void SetInterval(float interval) { interval_ = interval; }
};

// Matches the creator signature that RegisterTrait takes. The raw pointer passes ownership to the
// caller, which is why the test wraps the result of the factory in a unique_ptr.
qrObjectModifier* CreatePhase() {
    return new Phase();
}

// The object types are registered once for the suite, but the traits are registered before each
// test. The registries are singletons, so from the second test on these calls meet keys that are
// already there and must leave the catalogue as it was.
class Traits : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    Traits() {
        RegisterTransformTraits();
        RegisterStoryTraits();
    }
    ~Traits() override { qrDebug::Destroy(); }

    // An object read from its element and written back.
    static std::string RoundTrip(const std::string& element, int flags = 0) {
        // The element's root is loaded into a bare qrObject and saved into a new Group. Entering
        // Traits before copying the document makes the text start at that element, so the expected
        // strings hold the traits alone and not the object's own attributes.
        qrXML in = Parse(element);
        qrObject object;
        EXPECT_TRUE(object.Load(&in));
        qrXML out("Group");
        object.Save(&out, flags);
        out.EnterChild("Traits");
        return qrXML(out).ToString();
    }
};

TEST_F(Traits, RegistrationRefusesEmptyAndKnownKeysAndFillsTheCatalogue) {
    qrObjectModifierFactory* factory = qrObjectModifierFactory::Instance();
    // Counted before the refused registrations, so the later comparison shows that neither of them
    // left a key in the factory, whatever was registered earlier.
    const std::size_t keys = factory->GetKeys().size();
    EXPECT_FALSE(vylTraitRegistry::Instance()->RegisterTrait("Nothing", "", "Test", "Object", &CreatePhase));
    // The fixture's constructor has already registered ShowDialogue, so the key is taken. The new
    // display name must not reach the catalogue either, or it would list a trait that was refused.
    EXPECT_FALSE(vylTraitRegistry::Instance()->RegisterTrait("Shadow", "ShowDialogue", "Test", "Object",
                                                             &CreatePhase));
    EXPECT_EQ(factory->GetKeys().size(), keys);
    EXPECT_EQ(vylTraitRegistry::Instance()->GetTraits().count("Shadow"), 0u);
    EXPECT_EQ(vylTraitRegistry::Instance()->GetTraits().at("Show dialogue/paragraph").typeKey,
              "ShowDialogue");
    EXPECT_EQ(vylTraitRegistry::Instance()->GetTraits().at("Portrait").attachTo, "StateObject");

    // The factory outlives the test, so when the tests are repeated in one process the key is
    // already known and a second registration would be refused. The guard keeps the checks below
    // usable in that case. A new key is expected at the end of the list.
    if (!factory->IsRegistered("t-phase")) {
        EXPECT_TRUE(
            vylTraitRegistry::Instance()->RegisterTrait("Phase", "t-phase", "", "Object", &CreatePhase));
        EXPECT_EQ(factory->GetKeys().back(), "t-phase");
    }
    std::unique_ptr<qrObjectModifier> made(factory->Create("t-phase"));
    EXPECT_NE(dynamic_cast<Phase*>(made.get()), nullptr);
    // The registry makes the traits it registered, not the engine's own modifiers.
    EXPECT_NE(dynamic_cast<Phase*>(vylTraitRegistry::Instance()->Create("t-phase").get()), nullptr);
    EXPECT_EQ(vylTraitRegistry::Instance()->Create("alpha"), nullptr);
    for (const auto& [category, entries] : vylTraitRegistry::Instance()->GetCategories())
        EXPECT_EQ(entries.count("t-phase"), 0u) << category; // no category given

    // The two maps run in opposite directions: GetTraits is keyed by display name and holds the
    // type key, while a category is keyed by type key and holds the display name. The sizes are
    // exact, so adding a trait to one of these categories means changing the number here.
    const auto& story = vylTraitRegistry::Instance()->GetCategories().at("Story");
    EXPECT_EQ(story.size(), 5u);
    EXPECT_EQ(story.at("ShowOnWait"), "Waiting indicator");
    EXPECT_EQ(vylTraitRegistry::Instance()->GetCategories().at("Game state").size(), 2u);
    EXPECT_EQ(vylTraitRegistry::Instance()->GetCategories().at("Transform").size(), 9u);
    // Registering again changes nothing.
    RegisterStoryTraits();
    EXPECT_EQ(vylTraitRegistry::Instance()->GetCategories().at("Story").size(), 5u);
}

TEST_F(Traits, ShortKeysSaveUnderTheirFullKeysAndBuiltInKeysStayModifiers) {
    // The animated traits write no "Expose" entries and none of what they do not know.
    const std::string element =
        R"(<Group><Traits><spin interval="2" speed="-1"><Expose label="Speed" attribute="speed"/></spin>)"
        R"(<opacity from="0.2" to="1" mode="curve"/><position-x range="0,10"/><position-y/>)"
        R"(<AnimateTextureX interval="4"/><GameStateInfo slot="3" show="title"/></Traits></Group>)";
    // Traced through: spin becomes ConstantRotation and loses its interval and its Expose child.
    // The range "0,10" of position-x is split into from 0 and to 10. The empty position-y is
    // written with the defaults, from 0 to 1 over an interval of 1. GameStateInfo keeps its slot
    // and is written with type 0 in place of the show attribute.
    EXPECT_EQ(RoundTrip(element),
              "<Traits>\n"
              "\t<ConstantRotation speed=\"-1\" preview=\"true\"/>\n"
              "\t<AnimateOpacity from=\"0.2\" to=\"1\" interval=\"1\" mode=\"curve\" preview=\"true\" "
              "reverse=\"false\"/>\n"
              "\t<AnimateX from=\"0\" to=\"10\" interval=\"1\" mode=\"linear\" preview=\"true\" "
              "reverse=\"false\"/>\n"
              "\t<AnimateY from=\"0\" to=\"1\" interval=\"1\" mode=\"linear\" preview=\"true\" "
              "reverse=\"false\"/>\n"
              "\t<AnimateTextureX from=\"0\" to=\"1\" interval=\"4\" mode=\"linear\" preview=\"true\" "
              "reverse=\"false\"/>\n"
              "\t<GameStateInfo slot=\"3\" type=\"0\"/>\n"
              "</Traits>\n");

    // The element scale is also a plausible short name for an animated trait, but it must still
    // load as the engine's own modifier. The same holds for rotate, whose created object has to
    // report the short key unchanged.
    qrXML scale = Parse(R"(<Group><Traits><scale start="1" end="2" time="5"/></Traits></Group>)");
    qrObject object;
    ASSERT_TRUE(object.Load(&scale));
    ASSERT_EQ(object.GetModifiers().size(), 1u);
    EXPECT_NE(dynamic_cast<qrObjectModScale*>(object.GetModifiers()[0].get()), nullptr);
    std::unique_ptr<qrObjectModifier> rotate(qrObjectModifierFactory::Instance()->Create("rotate"));
    EXPECT_EQ(rotate->GetTypeKey(), "rotate");
}

TEST_F(Traits, ThePhaseWrapsOnceAndTheCurveFollowsItsMode) {
    struct Case {
        std::int32_t mode;
        float counter, offset;
        bool reverse;
        float expected;
    };
    // The range is 0 to 10, so each expected value is ten times the curve. An offset of 1.75 on
    // 0.5 gives 2.25, which wraps to 0.25 and reads 2.5. Reverse runs up and back in one cycle:
    // 0.25 and 0.75 both give 0.5, and the middle gives 1. The curve mode follows (1 - cos(pi *
    // phase)) / 2, so 0.25 gives about 0.1464. The square root of a negative phase reads 0 instead
    // of becoming NaN, and an unknown mode also reads 0.
    const Case cases[] = {
        {Phase::kLinear, 0.75f, 0.25f, false, 10.0f}, // a phase of exactly 1 stays 1
        {Phase::kLinear, 0.5f, 1.75f, false, 2.5f},   // whole cycles of the offset drop out
        {Phase::kLinear, 0.0f, 2.0f, false, 10.0f},
        {Phase::kLinear, 0.25f, 0.0f, true, 5.0f},
        {Phase::kLinear, 0.75f, 0.0f, true, 5.0f},
        {Phase::kLinear, 0.5f, 0.0f, true, 10.0f},
        {Phase::kCurve, 0.5f, 0.0f, false, 5.000009f},
        {Phase::kCurve, 0.25f, 0.0f, false, 1.464469f},
        {Phase::kCurve, 1.0f, 0.0f, false, 10.0f},
        {Phase::kSquared, 0.5f, 0.0f, false, 2.5f},
        {Phase::kSquareRoot, 0.25f, 0.0f, false, 5.0f},
        {Phase::kSquareRoot, -0.5f, 0.0f, false, 0.0f},
        {7, 0.5f, 0.0f, false, 0.0f},
    };
    Phase phase;
    for (const Case& c : cases) {
        phase.Set(c.mode, c.counter, c.offset, c.reverse, 0.0f, 10.0f);
        // Near 10 neighbouring floats lie about 1e-6 apart, so the tolerance leaves roughly two
        // steps. It is tight enough that an exact 5 would fail the curve case that expects
        // 5.000009.
        EXPECT_NEAR(phase.CurveValue(), c.expected, 2e-6f)
            << "mode " << c.mode << " counter " << c.counter << " offset " << c.offset;
    }

    // Any number of cycles is one step; an interval of 0 keeps the phase; no number restarts.
    phase.SetInterval(1e-30f);
    // One second at this interval is about 1e30 cycles. Taking off one cycle at a time would never
    // finish, because subtracting 1 from a float that large does not change it.
    phase.SetCounter(0.0f);
    phase.Update(1.0f, nullptr);
    EXPECT_GE(phase.GetCounter(), 0.0f);
    EXPECT_LT(phase.GetCounter(), 1.0f);
    phase.SetInterval(4.0f);
    // A float of this size has no fractional part, so once the whole cycles are dropped the phase
    // is exactly 0.
    phase.SetCounter(1e30f);
    phase.Update(0.0f, nullptr);
    EXPECT_FLOAT_EQ(phase.GetCounter(), 0.0f);
    phase.SetCounter(0.5f);
    // Three seconds of a four second interval add 0.75 to 0.5, and 1.25 wraps to 0.25.
    phase.Update(3.0f, nullptr);
    EXPECT_FLOAT_EQ(phase.GetCounter(), 0.25f);
    // Dividing by this interval is impossible, so Update returns false and the 0.25 from the step
    // above has to survive.
    phase.SetInterval(0.0f);
    EXPECT_FALSE(phase.Update(5.0f, nullptr));
    EXPECT_FLOAT_EQ(phase.GetCounter(), 0.25f);
    // Infinity has no fraction to keep, and wrapping it by subtraction would give NaN, which no
    // later update could clear. The counter therefore goes back to 0, and an infinite offset below
    // likewise reads as the start of the range.
    phase.SetCounter(std::numeric_limits<float>::infinity());
    phase.Update(0.0f, nullptr);
    EXPECT_FLOAT_EQ(phase.GetCounter(), 0.0f);
    phase.Set(Phase::kLinear, 0.0f, std::numeric_limits<float>::infinity(), false);
    EXPECT_FLOAT_EQ(phase.CurveValue(), 0.0f);
}

TEST_F(Traits, TheAnimatedTraitsReadTheirRangeAndWriteThePhaseOnlyInLiveState) {
    struct Case {
        const char* element;
        float from, to;
        std::int32_t mode;
    };
    // The first case gives the range in all three spellings and shows the order: min and max win
    // over range, and range wins over from and to. In the third, from alone leaves to at 0, not at
    // the default 1, and "Curve" with a capital is not recognised, so the mode is linear. Only an
    // element with no range at all gets 0 to 1.
    const Case cases[] = {
        {R"(<t min="2" max="3" range="5,6" from="7" to="8" mode="sqrt"/>)", 2, 3, Phase::kSquareRoot},
        {R"(<t range="5,6" from="7" to="8" mode="squared"/>)", 5, 6, Phase::kSquared},
        {R"(<t from="7" mode="Curve"/>)", 7, 0, Phase::kLinear},
        {R"(<t mode="curve"/>)", 0, 1, Phase::kCurve},
    };
    for (const Case& c : cases) {
        // A new trait for each case keeps the range or mode of one element from passing for the
        // result of the next.
        Phase phase;
        qrXML xml = Parse(c.element);
        ASSERT_TRUE(phase.Load(&xml));
        EXPECT_EQ(phase.GetFrom(), c.from) << c.element;
        EXPECT_EQ(phase.GetTo(), c.to) << c.element;
        EXPECT_EQ(phase.GetMode(), c.mode) << c.element;
        EXPECT_TRUE(phase.IsPreview());
        EXPECT_FLOAT_EQ(phase.GetInterval(), 1.0f);
    }

    Phase phase;
    // Preview is off in a new trait and on after loading an element that does not mention it, so
    // it is Load that turns it on.
    EXPECT_FALSE(phase.IsPreview());
    qrXML xml = Parse(R"(<t from="1" to="2" interval="0.5" offset="0.25" counter="0.5" reverse="true"/>)");
    ASSERT_TRUE(phase.Load(&xml));
    EXPECT_FLOAT_EQ(phase.GetCounter(), 0.5f);
    qrXML definition("t");
    phase.Save(&definition, 0);
    // With flags 0 the counter is left out, although the trait was loaded with one. The offset is
    // written here because it is not 0; the round trip above shows it missing when no offset was
    // given.
    EXPECT_EQ(definition.ToString(),
              "<t from=\"1\" to=\"2\" interval=\"0.5\" offset=\"0.25\" mode=\"linear\" preview=\"true\" "
              "reverse=\"true\"/>\n");
    qrXML live("t");
    phase.Save(&live, 1);
    // The default of -1 tells a missing counter apart from one saved as 0.
    EXPECT_EQ(live.ReadFloat("counter", -1.0f), 0.5f);
    Phase resumed;
    // Loading the live state into a new trait continues at the saved phase instead of starting the
    // cycle again.
    ASSERT_TRUE(resumed.Load(&live));
    EXPECT_FLOAT_EQ(resumed.GetCounter(), 0.5f);
}

// The page has one object for each kind of agent and one with no trait, which must not show up in
// any list. The portrait sits on a Set because it does not attach to a Group. The screen has a
// dialogue agent of its own, so the page and the screen can be told apart by the same role.
const char* const kAgentStory = R"(<Story>
  <Chapter>
    <Page name="p1"><Scene><Layer>
      <Group name="box"><Traits><ShowDialogue actor-color="false"/></Traits></Group>
      <Group name="who"><Traits><ShowName/></Traits></Group>
      <Set name="face"><Traits><Portrait actor="mira"/></Traits></Set>
      <Group name="plain"/>
    </Layer></Scene></Page>
  </Chapter>
  <Screens><Screen name="menu" uid="50"><Scene><Layer><Group name="line"><Traits><ShowDialogue/></Traits></Group>
  </Layer></Scene></Screen></Screens>
</Story>)";

// Plays the story far enough to have live objects: the structure is read, the first page is made
// current, and only then is the stage built. Agents join the current scene, so the page has to be
// current before its objects are created.
class Agents : public Traits {
protected:
    Agents() {
        qrXML xml = Parse(kAgentStory);
        story.ReadStructure(&xml);
        page = story.GetChapter(0)->GetPage(0);
        story.SetCurrentPage(page, 0);
        story.BuildCurrentStage(&stage);
    }
    // This body runs before the members are destroyed, and stage, declared last, is the first of
    // them to go. Closing the screens and resetting the story here takes them down while the stage
    // still exists.
    ~Agents() override {
        story.CloseAllScreens();
        story.Reset();
    }
    // The tests pass the role as a number: 1 is held by ShowDialogue, 2 by ShowName and 3 by
    // Portrait.
    static std::list<qrObject*> Role(const vylScene& scene, int role) {
        std::list<qrObject*> out;
        scene.CollectAgents(static_cast<vylAgentRole>(role), out);
        return out;
    }
    // Looks up the story object by name and returns its live instance on the stage. The name must
    // exist on the page, as the result of the lookup is used unchecked.
    qrObject* Live(const char* name) const { return page->GetScene().FindObject(name)->GetInstance(); }

    storytest::TestPlayer player;
    vylStoryManager story;
    vylPage* page = nullptr;
    qrObject stage;
};

TEST_F(Agents, AgentsJoinTheCurrentSceneByRoleAndKeepTheirOptions) {
    const vylScene& scene = page->GetScene();
    // Comparing whole lists also shows that the object without a trait, and the agents of the
    // other roles, stay out.
    EXPECT_EQ(Role(scene, 1), (std::list<qrObject*>{Live("box")}));
    EXPECT_EQ(Role(scene, 2), (std::list<qrObject*>{Live("who")}));
    EXPECT_EQ(Role(scene, 3), (std::list<qrObject*>{Live("face")}));
    EXPECT_FALSE(Live("face")->IsVisible()); // a portrait starts hidden while a story plays
    EXPECT_TRUE(Live("box")->IsVisible());

    auto* dialogue = static_cast<vylTraitDialogueAgent*>(Live("box")->FindModifier("ShowDialogue"));
    ASSERT_NE(dialogue, nullptr);
    EXPECT_FALSE(dialogue->UsesActorColor());
    EXPECT_EQ(dialogue->GetScene(), &page->GetScene());
    auto* portrait = static_cast<vylTraitPortraitAgent*>(Live("face")->FindModifier("Portrait"));
    EXPECT_EQ(portrait->GetActor(), "mira");
    EXPECT_TRUE(portrait->CanAttachTo(Live("face")));
    EXPECT_FALSE(portrait->CanAttachTo(Live("box")));
    EXPECT_FALSE(portrait->CanAttachTo(nullptr));

    // This runs on an object outside the story, so the options are saved without a scene to join.
    // The actor is written even when empty, while actor-color appears only where it was turned
    // off.
    EXPECT_EQ(
        RoundTrip(
            R"(<Group><Traits><ShowDialogue actor-color="false"/><ShowName/><Portrait/></Traits></Group>)"),
        "<Traits>\n\t<ShowDialogue actor-color=\"false\"/>\n\t<ShowName/>\n\t<Portrait "
        "actor=\"\"/>\n</Traits>\n");
    // The default is true, which is why ShowName comes back above without the attribute.
    vylTraitNameAgent fresh;
    EXPECT_TRUE(fresh.UsesActorColor());

    // Removing the trait takes the object out of the list.
    Live("who")->RemoveModifier("ShowName");
    EXPECT_TRUE(Role(scene, 2).empty());
}

TEST_F(Agents, AnAgentLeavesTheSceneItJoinedAndAScreenOpenedAgainForgetsItsOldAgents) {
    vylProjectManager::Instance();
    // 50 is the uid of the screen in the story text, so the destination found is a screen page and
    // the cast holds.
    vylScreenPage* screen = static_cast<vylScreenPage*>(story.ResolveDestination(50));
    ASSERT_NE(screen, nullptr);
    story.OpenScreen(screen);
    const vylScene& menu = screen->GetScene();
    // The screen's own agent has joined the screen's list, giving two scenes with one dialogue
    // agent each before the page loses its own.
    ASSERT_EQ(Role(menu, 1).size(), 1u);

    // A page object going while the screen is current leaves the page's list, not the screen's.
    vylObject* box = page->GetScene().FindObject("box");
    page->GetScene().RemoveObject(box, true);
    EXPECT_TRUE(Role(page->GetScene(), 1).empty());
    EXPECT_EQ(Role(menu, 1).size(), 1u);

    // Built again into the same root, the screen lists only its new objects.
    screen->GetScene().Instantiate(story.GetTopScreen()->root, true);
    // The new instance, not the old one (whose memory a new object may well take over).
    ASSERT_EQ(Role(menu, 1).size(), 1u);
    EXPECT_EQ(Role(menu, 1).front(), screen->GetScene().FindObject("line")->GetInstance());
    story.CloseTopScreen();
}

TEST_F(Agents, AnAgentThatOutlivesItsSceneLeavesNothing) {
    // The live object is taken away from its story object, then the whole story goes.
    vylObject* who = page->GetScene().FindObject("who");
    // The unique_ptr takes over the live object, so the parent and the story object both have to
    // let go of it first, each told not to delete it. If either still held it, it would be
    // destroyed twice.
    std::unique_ptr<qrObject> kept(who->GetInstance());
    kept->GetParent()->RemoveChild(kept.get(), false);
    who->AttachInstance(nullptr, false);
    // The reset must come before the object is released. The other way round the trait would
    // detach from a scene that still exists, and the case under test would not occur.
    story.Reset();
    kept.reset(); // the trait detaches; its scene is gone
    SUCCEED();
}

} // namespace
