// The animated traits on objects read from XML: what each drives while a story plays, nothing
// outside play unless previewed (the phase runs on), the colour list's blends, angles in
// degrees, position traits attached in the editor or loaded, what detaching puts back, the
// texture scroll's targets and its wrapping picture, and what each writes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../engine/scene/draw/SceneDrawSupport.h"
#include "StoryTestSupport.h"
#include "core/qrDebug.h"
#include "render/qrGeometry.h"
#include "scene/objects/qrImage.h"
#include "story/vylPlayMode.h"
#include "widgets/vylTraitColor.h"
#include "widgets/vylTraitPositionX.h"
#include "widgets/vylTraitRegistry.h"
#include "widgets/vylTraitRotate.h"
#include "widgets/vylTraitSpin.h"
#include "widgets/vylTraitTextureU.h"
#include "widgets/vylTraitTextureV.h"

namespace {

using storytest::Parse;

// The story plays (or not) for the length of a test.
class PlayMode {
public:
    // The initialiser list runs before the body, so saved_ takes the global's old value before it
    // is overwritten. Guards can be nested: a test's own PlayMode gives back the fixture's value
    // when it goes, and the fixture's then gives back the value from before the test.
    explicit PlayMode(bool playing) : saved_(vylPlayMode) { vylPlayMode = playing; }
    ~PlayMode() { vylPlayMode = saved_; }
    // A copy would write the saved value back a second time, possibly while another guard is still
    // in force.
    PlayMode(const PlayMode&) = delete;
    PlayMode& operator=(const PlayMode&) = delete;

private:
    bool saved_;
};

// Tests build an object from XML text, pass time to it in seconds through UpdateModifiers and read
// the value its trait drives. No frame loop runs, so a phase moves by just the time a test hands
// in. The types and traits have to be registered before the first Make, which finds them by
// element name.
class AnimatedTraits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        storytest::RegisterObjectTypes();
        RegisterTransformTraits();
        RegisterStoryTraits();
    }
    // The test body's objects are locals and already gone here, so none of them is left when
    // qrDebug is destroyed.
    ~AnimatedTraits() override { qrDebug::Destroy(); }

    // An object made by its element's name and loaded.
    static std::unique_ptr<qrObject> Make(const std::string& text) {
        // The element's name picks the class to create. An ASSERT cannot be used in a function
        // that returns a value, so an unknown name is recorded as a failure and null is returned,
        // while a failed Load is recorded and the object is returned anyway.
        qrXML xml = Parse(text);
        std::unique_ptr<qrObject> object(qrObjectTypeRegistry::Create(xml.GetName()));
        EXPECT_NE(object, nullptr) << text;
        if (object) {
            EXPECT_TRUE(object->Load(&xml)) << text;
        }
        return object;
    }
    // Meant for objects with a single trait: it records a failure for any other number, then looks
    // at the first one. The result is null when there is no trait or when the first is of another
    // class.
    template <class T>
    static T* Trait(qrObject& object) {
        EXPECT_EQ(object.GetModifiers().size(), 1u);
        return object.GetModifiers().empty() ? nullptr : dynamic_cast<T*>(object.GetModifiers()[0].get());
    }
    // What the object's traits write, with the save flags.
    static std::string Saved(qrObject& object, int flags) {
        // The root is named "Group" whatever the object's type, which does not matter because the
        // cursor then moves to the Traits child and only that subtree is turned into text. An
        // object that writes no traits gives an empty string. Flags 0 asks for the definition, 1
        // for the live state with the phase.
        qrXML out("Group");
        object.Save(&out, flags);
        if (!out.EnterChild("Traits")) return "";
        return qrXML(out).ToString();
    }

    // Puts each test of this fixture in play from the start. A test about the editor declares a
    // PlayMode(false) of its own, which holds until the end of that test.
    PlayMode playing{true};
};

TEST_F(AnimatedTraits, EachCurveTraitDrivesItsValue) {
    struct Case {
        const char* trait;
        // The readers capture nothing, so the lambdas convert to plain function pointers and the
        // table needs no other wrapper.
        float (*read)(const qrObject&);
        float expected; // at phase 0.5 of from 0 to 10 (opacity: of 0 to 1, kept within 0..1)
    };
    const Case cases[] = {
        {"AnimateScale", [](const qrObject& o) { return o.GetScale(); }, 5.0f},
        {"AnimateX", [](const qrObject& o) { return o.GetPosition().x; }, 5.0f},
        {"AnimateY", [](const qrObject& o) { return o.GetPosition().y; }, 5.0f},
        {"AnimateRotation", [](const qrObject& o) { return o.GetRotation(); }, 5.0f},
        {"AnimateOpacity", [](const qrObject& o) { return o.GetColor().a; }, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trait);
        auto object = Make(std::string(R"(<Group position="7,8"><Traits><)") + c.trait +
                           R"( from="0" to="10" interval="2"/></Traits></Group>)");
        // One second of an interval of 2 is phase 0.5, so 0 to 10 gives 5. The opacity would be 5
        // as well, but is held at 1. The starting position of 7,8 differs from 5, so a trait that
        // did nothing would fail the check.
        object->UpdateModifiers(1.0f);
        EXPECT_FLOAT_EQ(c.read(*object), c.expected);
        EXPECT_EQ(object->GetModifiers().size(), 1u); // never finished
    }
    // x and y each leave the other coordinate alone; a scale of 0 is kept just above it.
    auto x = Make(R"(<Group position="7,8"><Traits><AnimateX from="1" to="1"/></Traits></Group>)");
    // With from equal to to, the phase has no influence: x is 1 after any step, and y must still
    // be the 8 that was read from the file.
    x->UpdateModifiers(0.1f);
    EXPECT_EQ(x->GetPosition(), (qrVector2{1.0f, 8.0f}));
    auto y = Make(R"(<Group position="7,8"><Traits><AnimateY from="2" to="2"/></Traits></Group>)");
    y->UpdateModifiers(0.1f);
    EXPECT_EQ(y->GetPosition(), (qrVector2{7.0f, 2.0f}));
    auto scale = Make(R"(<Group><Traits><AnimateScale from="0" to="0"/></Traits></Group>)");
    scale->UpdateModifiers(0.1f);
    EXPECT_FLOAT_EQ(scale->GetScale(), 1e-8f);
}

TEST_F(AnimatedTraits, OutsidePlayOnlyPreviewedTraitsMoveButEveryPhaseRuns) {
    // Takes over from the fixture's guard for the rest of this test.
    PlayMode editing(false);
    auto still = Make(R"(<Image texture="null" position="5,5" size="8,8"><Traits>)"
                      R"(<AnimateX from="0" to="100" preview="false"/></Traits></Image>)");
    auto spin = Make(R"(<Group><Traits><ConstantRotation speed="2" preview="false"/></Traits></Group>)");
    auto color = Make(R"(<Group color="#102030"><Traits><AnimateColor preview="false">)"
                      R"(<Stop color="#FF0000"/><Stop color="#0000FF"/></AnimateColor></Traits></Group>)");
    auto scroll = Make(R"(<Image texture="null" size="8,8"><Traits>)"
                       R"(<AnimateTextureX preview="false" target="both"/></Traits></Image>)");
    // The four traits get the same step, a quarter of the default interval of 1. The list holds
    // plain pointers because the unique_ptrs above keep the ownership.
    for (qrObject* object : {still.get(), spin.get(), color.get(), scroll.get()})
        object->UpdateModifiers(0.25f);
    EXPECT_EQ(still->GetPosition(), (qrVector2{5.0f, 5.0f}));
    // The position stayed at 5,5 but the phase went on to 0.25, so the trait takes up the curve at
    // the current phase, not at the start, once it may move the object.
    EXPECT_FLOAT_EQ(Trait<vylTraitPositionX>(*still)->GetCounter(), 0.25f);
    EXPECT_EQ(spin->GetRotation(), 0.0f);
    EXPECT_EQ(color->GetColor().AsString(), "#102030");
    EXPECT_FLOAT_EQ(Trait<vylTraitColor>(*color)->GetCounter(), 0.25f);
    EXPECT_EQ(scroll->GetGeometry().GetUVOffsetU(), 0.0f);
    EXPECT_EQ(scroll->GetGeometry().GetMaskOffsetU(), 0.0f);

    // Previewed (the default in a file), they move in the editor too.
    auto previewed = Make(R"(<Group><Traits><AnimateX from="0" to="100"/></Traits></Group>)");
    previewed->UpdateModifiers(0.25f);
    // A quarter of the way from 0 to 100.
    EXPECT_FLOAT_EQ(previewed->GetPosition().x, 25.0f);
    auto spun = Make(R"(<Group><Traits><ConstantRotation speed="2"/></Traits></Group>)");
    spun->UpdateModifiers(0.25f);
    // Speed is in radians per second: 2 times 0.25 seconds is 0.5.
    EXPECT_FLOAT_EQ(spun->GetRotation(), 0.5f);
}

TEST_F(AnimatedTraits, TheColourListIsRunThroughOncePerIntervalAndBlendsBackToTheFirst) {
    auto object = Make(R"(<Group><Traits><AnimateColor interval="6" reverse="false"><Stop color="#FF0000"/>)"
                       R"(<Stop color="#00FF00"/><Stop color="#0000FF"/></AnimateColor></Traits></Group>)");
    // Three stops make three blends of a third of the phase each, the last one leading from blue
    // back to red. Phase 1/6 times 3 is 0.5, halfway from red to green; 0.5 gives 1.5, halfway
    // from green to blue; 5/6 gives 2.5, halfway from blue to red.
    vylTraitColor* trait = Trait<vylTraitColor>(*object);
    ASSERT_NE(trait, nullptr);
    struct Case {
        float phase;
        qrColor tint;
    };
    const Case cases[] = {
        {0.0f, {1.0f, 0.0f, 0.0f, 1.0f}},
        {1.0f / 6.0f, {0.5f, 0.5f, 0.0f, 1.0f}},
        {0.5f, {0.0f, 0.5f, 0.5f, 1.0f}},
        {5.0f / 6.0f, {0.5f, 0.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        // The phase is set directly and the update passes no time, so the colour is worked out at
        // exactly this phase and the interval of 6 plays no part.
        trait->SetCounter(c.phase);
        object->UpdateModifiers(0.0f);
        const qrColor& tint = object->GetColor();
        EXPECT_NEAR(tint.r, c.tint.r, 1e-5f) << c.phase;
        EXPECT_NEAR(tint.g, c.tint.g, 1e-5f) << c.phase;
        EXPECT_NEAR(tint.b, c.tint.b, 1e-5f) << c.phase;
    }

    // A negative offset from a file wraps like any phase instead of reading before the list.
    auto offset =
        Make(R"(<Group><Traits><AnimateColor offset="-0.75" reverse="false"><Stop color="#FF0000"/>)"
             R"(<Stop color="#0000FF"/></AnimateColor></Traits></Group>)");
    // -0.75 wraps to 0.25. With two stops that is 0.5 into the first blend, so red and blue are
    // both at one half; 0.5 times 255 is 127.5, which is cut to 127, or 7F.
    offset->UpdateModifiers(0.0f);
    EXPECT_EQ(offset->GetColor().AsString(), "#7F007F");

    // A new trait keeps the object white; one colour is held even outside play; none removes it.
    qrObject plain;
    plain.SetColor(qrColor(1.0f, 1.0f, 1.0f, 1.0f));
    // The object takes ownership of the trait, which is why it is made with new and not deleted
    // here.
    plain.AddModifier(new vylTraitColor());
    plain.UpdateModifiers(0.3f);
    EXPECT_EQ(plain.GetColor().AsString(), "#FFFFFF");
    PlayMode editing(false);
    auto one = Make(R"(<Group><Traits><AnimateColor preview="false"><Stop color="#336699"/></AnimateColor>)"
                    R"(</Traits></Group>)");
    one->UpdateModifiers(0.1f);
    EXPECT_EQ(one->GetColor().AsString(), "#336699");
    // An empty list makes the trait remove itself during the next update, so a pointer to it must
    // not be kept beyond that call.
    Trait<vylTraitColor>(*one)->SetColors({});
    one->UpdateModifiers(0.1f);
    EXPECT_TRUE(one->GetModifiers().empty());
}

TEST_F(AnimatedTraits, TheColourTraitWritesItsStopsAndReadsTheOlderTwoColourForm) {
    auto object =
        Make(R"(<Group><Traits><AnimateColor interval="4" mode="curve" from="3" to="4" counter="0.5">)"
             R"(<Stop color="#FF8040"/><Stop color="#80FF0000"/></AnimateColor></Traits></Group>)");
    // The whole text is compared, so attribute order, tabs and line ends count. The preview and
    // reverse attributes are written even though the file left them out, while from and to are
    // dropped. An eight-digit colour has its alpha first; an opaque one is written with six
    // digits.
    const std::string definition =
        "<Traits>\n"
        "\t<AnimateColor interval=\"4\" mode=\"curve\" preview=\"true\" reverse=\"false\">\n"
        "\t\t<Stop color=\"#FF8040\"/>\n"
        "\t\t<Stop color=\"#80FF0000\"/>\n"
        "\t</AnimateColor>\n"
        "</Traits>\n";
    EXPECT_EQ(Saved(*object, 0), definition);
    // The same object with flag 1 also writes the phase it was loaded with.
    EXPECT_NE(Saved(*object, 1).find("counter=\"0.5\""), std::string::npos);
    vylTraitColor* trait = Trait<vylTraitColor>(*object);
    EXPECT_EQ(trait->GetFrom(), 0.0f); // the range is the list's, whatever the file says
    EXPECT_EQ(trait->GetTo(), 1.0f);

    // Without Stop elements, from and to are read as the two colours. The missing to becomes
    // white.
    auto older = Make(R"(<Group><Traits><AnimateColor from="#FF0000"/></Traits></Group>)");
    const vylTraitColor* two = Trait<vylTraitColor>(*older);
    ASSERT_EQ(two->GetColors().size(), 2u);
    EXPECT_EQ(two->GetColors()[0].AsString(), "#FF0000");
    EXPECT_EQ(two->GetColors()[1].AsString(), "#FFFFFF");
}

TEST_F(AnimatedTraits, RotationReadsDegreesAndSpinTurnsAtItsSpeed) {
    auto swing =
        Make(R"(<Group><Traits><AnimateRotation from="0" to="90d" reverse="true"/></Traits></Group>)");
    const vylTraitRotate* rotate = Trait<vylTraitRotate>(*swing);
    // The suffix d marks degrees, which are turned into radians on reading.
    EXPECT_FLOAT_EQ(rotate->GetTo(), 90.0f * 0.017453292f);
    // With reverse, half the interval covers the whole way to the far end and the other half leads
    // back, so 90 degrees is reached at phase 0.5 and 0 again after another half second.
    swing->UpdateModifiers(0.5f);
    EXPECT_FLOAT_EQ(swing->GetRotation(), 1.5707963f);
    swing->UpdateModifiers(0.5f);
    EXPECT_FLOAT_EQ(swing->GetRotation(), 0.0f);
    const vylTraitRotate fresh;
    EXPECT_FLOAT_EQ(fresh.GetFrom(), -1.5707964f);
    EXPECT_FLOAT_EQ(fresh.GetTo(), 1.5707964f);

    auto star = Make(R"(<Group><Traits><ConstantRotation speed="40d"/></Traits></Group>)");
    star->UpdateModifiers(0.5f);
    EXPECT_FLOAT_EQ(star->GetRotation(), 20.0f * 0.017453292f);
    // Speed is written back in radians: 40 degrees is 0.698132. Flag 1 adds no counter here, since
    // a spin has no phase to store.
    EXPECT_EQ(Saved(*star, 1),
              "<Traits>\n\t<ConstantRotation speed=\"0.698132\" preview=\"true\"/>\n</Traits>\n");
    auto plain = Make(R"(<Group><Traits><ConstantRotation/></Traits></Group>)");
    EXPECT_FLOAT_EQ(Trait<vylTraitSpin>(*plain)->GetSpeed(), 1.0f);
    // A spin made in code starts without preview, whereas one read from a file that does not
    // mention it has preview on, as the saved text above shows.
    EXPECT_FALSE(vylTraitSpin().IsPreview());
}

TEST_F(AnimatedTraits, APositionTraitAttachedInTheEditorHoldsTheObjectWhereItStands) {
    qrObject object;
    object.SetPositionXY(200.0f, 50.0f);
    auto* attached = new vylTraitPositionX();
    // Attaching sets both ends of the range to the object's current x. The curve is then flat at
    // 200, so no phase can make the object jump until someone edits the range.
    object.AddModifier(attached);
    EXPECT_EQ(attached->GetFrom(), 200.0f);
    EXPECT_EQ(attached->GetTo(), 200.0f);
    object.UpdateModifiers(0.3f);
    EXPECT_EQ(object.GetPosition().x, 200.0f);

    // Loaded (restoring), the range stays as read.
    auto loaded = Make(R"(<Group position="200,50"><Traits><AnimateX from="0" to="100"/></Traits></Group>)");
    // The object stands at 200, yet from 0 to 100 is kept, so phase 0.3 puts it at 30.
    loaded->UpdateModifiers(0.3f);
    EXPECT_FLOAT_EQ(loaded->GetPosition().x, 30.0f);
}

TEST_F(AnimatedTraits, DetachingPutsTheRotationAndTheScrolledOffsetsBack) {
    auto star = Make(R"(<Group><Traits><ConstantRotation speed="1"/></Traits></Group>)");
    star->UpdateModifiers(0.5f);
    // Makes sure there is a rotation to undo; otherwise the check after the removal would prove
    // nothing.
    ASSERT_NE(star->GetRotation(), 0.0f);
    EXPECT_TRUE(star->RemoveModifier("ConstantRotation"));
    EXPECT_EQ(star->GetRotation(), 0.0f);

    auto clouds = Make(R"(<Image texture="null" size="8,8"><Traits><AnimateTextureX target="both"/>)"
                       R"(<AnimateTextureY target="mask"/></Traits></Image>)");
    auto* image = dynamic_cast<qrImage*>(clouds.get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsWrapped()); // no "tile", yet the texture repeats
    clouds->UpdateModifiers(0.25f);
    // A reference, not a copy, so the checks after RemoveModifier read the offsets as they are
    // then.
    const qrGeometry& geometry = clouds->GetGeometry();
    EXPECT_FLOAT_EQ(geometry.GetUVOffsetU(), 0.25f);
    EXPECT_FLOAT_EQ(geometry.GetMaskOffsetU(), 0.25f);
    EXPECT_EQ(geometry.GetUVOffsetV(), 0.0f); // the v trait moves only the mask
    EXPECT_FLOAT_EQ(geometry.GetMaskOffsetV(), 0.25f);
    EXPECT_TRUE(geometry.IsDirty());

    EXPECT_TRUE(clouds->RemoveModifier("AnimateTextureX"));
    EXPECT_EQ(geometry.GetUVOffsetU(), 0.0f);
    EXPECT_EQ(geometry.GetMaskOffsetU(), 0.0f);
    EXPECT_FLOAT_EQ(geometry.GetMaskOffsetV(), 0.25f); // the other axis is the other trait's
    // The v trait is still attached and goes on needing a repeating texture.
    EXPECT_TRUE(image->IsWrapped());
}

TEST_F(AnimatedTraits, ThePhaseIsWrittenOnlyInLiveStateAndNeverForTextureScrolls) {
    auto object = Make(R"(<Image texture="null" size="8,8"><Traits><AnimateOpacity counter="0.5"/>)"
                       R"(<AnimateTextureX counter="0.5" target="mask"/><AnimateTextureY target="image"/>)"
                       R"(</Traits></Image>)");
    // The opacity and u traits were both loaded with a counter of 0.5, so the different results
    // below come from the traits and not from the file.
    const std::string live = Saved(*object, 1);
    EXPECT_NE(live.find("<AnimateOpacity from=\"0\" to=\"1\" interval=\"1\" mode=\"linear\" preview=\"true\" "
                        "reverse=\"false\" counter=\"0.5\"/>"),
              std::string::npos)
        << live;
    EXPECT_NE(
        live.find("<AnimateTextureX from=\"0\" to=\"1\" interval=\"1\" mode=\"linear\" preview=\"true\" "
                  "reverse=\"false\" target=\"mask\"/>"),
        std::string::npos)
        << live;
    EXPECT_NE(
        live.find("<AnimateTextureY from=\"0\" to=\"1\" interval=\"1\" mode=\"linear\" preview=\"true\" "
                  "reverse=\"false\"/>"),
        std::string::npos)
        << live;
    EXPECT_EQ(Saved(*object, 0).find("counter"), std::string::npos);
    // The image is the default target, which is why target="image" is left out above while "mask"
    // is written.
    EXPECT_EQ(vylTraitTextureU().GetTarget(), vylTraitTextureU::kImage);
}

using ScrollDraw = scenedraw::SceneDrawTest;

// ScrollDraw is another fixture, so neither the play mode nor the registration of AnimatedTraits
// applies here and the test sets up both itself.
TEST_F(ScrollDraw, AScrolledTextureWrapsAroundTheImage) {
    PlayMode playing(true);
    RegisterTransformTraits();
    const std::uint32_t R = scenedraw::kRed, B = scenedraw::kBlue;
    // Each row is two red texels and two blue ones, so the picture is red on the left and blue on
    // the right. The plain image is drawn first to show that the sample points tell the halves
    // apart.
    AddTexture("halves", 4, 4, {R, R, B, B, R, R, B, B, R, R, B, B, R, R, B, B});
    ExpectDrawn({{R"(<Image texture="halves" size="32,32"/>)", {{6, 16, R}, {26, 16, B}}}});
    auto image = Make(R"(<Image texture="halves" size="32,32"><Traits>)"
                      R"(<AnimateTextureX counter="0.5" interval="10"/></Traits></Image>)");
    // No time passes, so the offset is exactly the 0.5 from the file. The sample at x 6 then reads
    // u 0.1875 + 0.5 = 0.6875, which is blue; the one at 26 reads 0.8125 + 0.5 = 1.3125, which
    // wraps to 0.3125 and is red.
    image->UpdateModifiers(0.0f);
    // Removes the plain image drawn before, whose colours would otherwise still be there if Render
    // drew nothing.
    Clear();
    image->Render();
    // Half a turn: the blue half on the left, and the red one wrapped in on the right.
    ExpectColours({{6, 16, B}, {26, 16, R}});
}

} // namespace
