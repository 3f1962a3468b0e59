// The engine's modifiers over time (the frame time is the clock), their end values, times of
// 0, early removal, their XML and the factory that creates them by key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModColor.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModResize.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/objects/qrContainer.h"

namespace {

TEST(ObjectModifiers, AlphaFadeStepsAndShowsTheObject) {
    qrObject object;
    object.SetVisible(false);
    // The arguments are start, end and time. Half a second of two is a quarter of the way, hence
    // the steps of 0.25.
    qrObjectModAlpha fade(0, 1, 2);
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float opacity : expected) {
        EXPECT_FALSE(fade.Update(0.5f, &object));
        EXPECT_FLOAT_EQ(object.GetOpacity(), opacity);
        // The object began hidden. The fade shows it from the first step on, not just at its end.
        EXPECT_TRUE(object.IsVisible());
    }
    EXPECT_TRUE(fade.Update(0.5f, &object));
    // Exact where the steps above allow rounding: the last update has to land on the end value
    // itself. Without a target, as in the next line, Update reports that it is done.
    EXPECT_EQ(object.GetOpacity(), 1.0f);
    EXPECT_TRUE(fade.Update(0.5f, nullptr));
}

struct FadeEnd {
    float end;
    float time;
    bool visibleAfter;
};

TEST(ObjectModifiers, AlphaFadeEndDecidesVisibility) {
    // An end of 0 or below hides the object, while even 0.01 leaves it visible. A negative time
    // behaves like a time of 0.
    const FadeEnd cases[] = {
        {0.0f, 1.0f, false},
        {0.01f, 1.0f, true},
        {-1.0f, 1.0f, false},
        // A time of 0 still ends at the end value: a fade-in shows the object at once.
        {1.0f, 0.0f, true},
        {0.0f, 0.0f, false},
        {1.0f, -2.0f, true},
    };
    for (const FadeEnd& c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " time " << c.time);
        qrObject object;
        // The object starts with the opposite visibility, so a fade that does not touch it cannot
        // pass.
        object.SetVisible(!c.visibleAfter);
        object.SetOpacity(0.5f);
        qrObjectModAlpha fade(0.5f, c.end, c.time);
        EXPECT_TRUE(fade.Update(c.time > 0 ? c.time : 0.0f, &object));
        // Opacity is held between 0 and 1: an end of -1 is stored as 0.
        EXPECT_EQ(object.GetOpacity(), std::max(0.0f, std::min(1.0f, c.end)));
        EXPECT_EQ(object.IsVisible(), c.visibleAfter);
    }
}

TEST(ObjectModifiers, PointToPointLinearAndEased) {
    qrObject object;
    qrObjectModPointToPoint eased({0, 0}, {100, 200}, 1.0f, true);
    EXPECT_FALSE(eased.Update(0.25f, &object));
    // The eased share of the way is 0.5 - 0.5 * cos(t * pi). At a quarter of the time it is about
    // 0.146, so x is about 14.6, and at half the time it is 0.5. The sum is done in double with
    // the float value of pi and narrowed once at the end.
    const float quarter = static_cast<float>(0.5 - 0.5 * std::cos(0.25 * 3.1415927410125732));
    EXPECT_FLOAT_EQ(object.GetPosition().x, 100 * quarter);
    EXPECT_NEAR(quarter, 0.146447f, 1e-6f);
    EXPECT_FALSE(eased.Update(0.25f, &object));
    EXPECT_NEAR(object.GetPosition().x, 50.0f, 1e-5f);
    EXPECT_NEAR(object.GetPosition().y, 100.0f, 1e-5f);
    EXPECT_TRUE(eased.Update(0.5f, &object));
    EXPECT_EQ(object.GetPosition(), (qrVector2{100, 200}));

    qrObjectModPointToPoint linear({10, 10}, {20, 30}, 2.0f, false);
    // Half a second of two is a quarter: 10 + 0.25 * 10 = 12.5 and 10 + 0.25 * 20 = 15. Positions,
    // unlike sizes, keep their fractions.
    linear.Update(0.5f, &object);
    EXPECT_EQ(object.GetPosition(), (qrVector2{12.5f, 15}));

    qrObjectModPointToPoint instant({0, 0}, {5, 6}, 0.0f, true);
    // With a time of 0 the first update ends at the end value, even if no time has passed.
    EXPECT_TRUE(instant.Update(0.0f, &object));
    EXPECT_EQ(object.GetPosition(), (qrVector2{5, 6}));
}

TEST(ObjectModifiers, ResizeRoundsUpAndLaysOutChildren) {
    qrContainer object;
    qrObject* child = object.AddChild(new qrObject());
    child->SetRelativeSize(qrDimension("50%,50%"));
    qrObjectModResize resize({10, 10}, {20, 40}, 1.0f, false);
    EXPECT_FALSE(resize.Update(0.25f, &object));
    EXPECT_EQ(object.GetSize(), (qrVector2{13, 18})); // 12.5, 17.5 rounded up
    // The child follows while the modifier runs: half of 13 by 18 is 6.5 by 9, rounded up to 7 by
    // 9.
    EXPECT_EQ(child->GetSize(), (qrVector2{7, 9}));
    // This takes the total to 1.25 s of 1. The size stops at the end value and does not run past
    // it.
    EXPECT_TRUE(resize.Update(1.0f, &object));
    EXPECT_EQ(object.GetSize(), (qrVector2{20, 40}));

    qrObjectModResize instant({0, 0}, {30, 30}, 0.0f, false);
    EXPECT_TRUE(instant.Update(0.0f, &object));
    EXPECT_EQ(object.GetSize(), (qrVector2{30, 30}));
}

TEST(ObjectModifiers, RotateAndScale) {
    qrObject object;
    qrObjectModRotate rotate(0, 2, 1, false);
    rotate.Update(0.5f, &object);
    EXPECT_FLOAT_EQ(object.GetRotation(), 1.0f);
    EXPECT_TRUE(rotate.Update(0.5f, &object));
    EXPECT_EQ(object.GetRotation(), 2.0f);

    qrObjectModScale scale(1, 0, 1, false);
    scale.Update(0.5f, &object);
    EXPECT_FLOAT_EQ(object.GetScale(), 0.5f);
    EXPECT_TRUE(scale.Update(0.5f, &object));
    // The modifier ends at 0, but an object stores a scale of zero as this tiny factor.
    EXPECT_EQ(object.GetScale(), 1e-8f);

    // A negative time ends in the first update too, and the sine flag has no influence on the end
    // value.
    qrObjectModRotate instant(0, 3, -1, true);
    EXPECT_TRUE(instant.Update(0.0f, &object));
    EXPECT_EQ(object.GetRotation(), 3.0f);
}

TEST(ObjectModifiers, ColorBlendsAlphaToo) {
    qrObject object;
    qrObjectModColor blend(qrColor(1, 0, 0, 1), qrColor(0, 0, 1, 0), 2.0f);
    // A quarter of the two seconds: red goes from 1 to 0.75, blue from 0 to 0.25, and alpha drops
    // to 0.75 together with them.
    EXPECT_FALSE(blend.Update(0.5f, &object));
    EXPECT_FLOAT_EQ(object.GetColor().r, 0.75f);
    EXPECT_FLOAT_EQ(object.GetColor().b, 0.25f);
    EXPECT_FLOAT_EQ(object.GetColor().a, 0.75f);
    // A changed colour has to mark the object dirty.
    EXPECT_TRUE(object.IsDirty());
    EXPECT_TRUE(blend.Update(1.5f, &object));
    EXPECT_EQ(object.GetColor(), qrColor(0, 0, 1, 0));

    qrObjectModColor instant(qrColor(1, 1, 1, 1), qrColor(0.5f, 0.5f, 0.5f, 1), 0.0f);
    EXPECT_TRUE(instant.Update(0.0f, &object));
    EXPECT_EQ(object.GetColor(), qrColor(0.5f, 0.5f, 0.5f, 1));
}

TEST(ObjectModifiers, ShakeMovesThePivotByTheRandSequenceAndPutsItBack) {
    qrObject object;
    object.SetPivot({10, 20});
    object.SetPositionXY(5, 5);
    win32::srand(7);
    // The same draws, taken ahead from an identically seeded sequence.
    std::vector<int> draws;
    // Three frames with two draws each, one for the angle and one for the radius. The test takes
    // its numbers from the same win32::rand that the shake uses.
    for (int i = 0; i < 6; ++i)
        draws.push_back(win32::rand());
    win32::srand(7);

    // Magnitude 8 over one second, with horizontal off and vertical on.
    auto* shake = new qrObjectModShake(8, 1.0f, false, true);
    object.AddModifier(shake);
    for (int frame = 0; frame < 3; ++frame) {
        object.Update(0.25f);
        const float counter = 0.25f * (frame + 1);
        // The strength falls in a straight line, counted after the frame's time has been added: 6,
        // 4 and 2 in the three frames.
        const float amplitude = 8 * (1 - counter / 1.0f);
        // The first draw of a frame gives an angle within a full turn, the second a radius from 0
        // up to the amplitude. Swapping the two draws would change the movement.
        const float angle = static_cast<float>(draws[2 * frame] / 32767.0 * 2.0 * 3.1415927410125732);
        const float radius = static_cast<float>(draws[2 * frame + 1]) / 32767.0f * amplitude;
        EXPECT_EQ(object.GetPivot().x, 10.0f); // horizontal off
        // The offset is cut to a whole number towards zero and added to the pivot from before the
        // shake, so offsets do not pile up from frame to frame.
        EXPECT_EQ(object.GetPivot().y, 20.0f + std::trunc(-std::sin(angle) * radius)) << frame;
        EXPECT_EQ(object.GetPosition(), (qrVector2{5, 5}));
    }
    // The fourth quarter completes the second: the pivot goes back and the object drops the
    // finished modifier.
    object.Update(0.25f);
    EXPECT_EQ(object.GetPivot(), (qrVector2{10, 20}));
    EXPECT_TRUE(object.GetModifiers().empty());

    // A shake without time is done at once and leaves the pivot as it was.
    qrObjectModShake idle(8, 0.0f, true, true);
    EXPECT_TRUE(idle.Update(0.1f, &object));
    EXPECT_EQ(object.GetPivot(), (qrVector2{10, 20}));
}

TEST(ObjectModifiers, ShakeLeavingEarlyPutsThePivotBack) {
    qrObject object;
    object.SetPivot({3, 3});
    win32::srand(1);
    object.AddModifier(new qrObjectModShake(50, 10, true, true));
    // Offsets are cut to whole numbers, so a frame may not move the pivot at all. Up to five
    // frames are tried, and the ASSERT makes sure it did move, since otherwise putting it back
    // would prove nothing.
    for (int i = 0; i < 5 && object.GetPivot() == (qrVector2{3, 3}); ++i)
        object.Update(0.1f);
    ASSERT_NE(object.GetPivot(), (qrVector2{3, 3}));

    // Replaced by another shake: the first puts the pivot back, the second remembers that.
    object.AddModifier(new qrObjectModShake(50, 10, true, true), false, true);
    EXPECT_EQ(object.GetPivot(), (qrVector2{3, 3}));
    auto* second = static_cast<qrObjectModShake*>(object.FindModifier("shake"));
    // The order matters: if the second shake attached before the first had put the pivot back, it
    // would remember a shaken pivot and restore that one at its end.
    EXPECT_EQ(second->GetRememberedPivot(), (qrVector2{3, 3}));

    for (int i = 0; i < 5 && object.GetPivot() == (qrVector2{3, 3}); ++i)
        object.Update(0.1f);
    object.RemoveModifier("shake");
    EXPECT_EQ(object.GetPivot(), (qrVector2{3, 3}));

    // A pivot that someone else set after the last shake is left alone.
    auto* third = new qrObjectModShake(50, 10, true, true);
    object.AddModifier(third);
    object.Update(0.1f);
    object.SetPivot({7, 7});
    // Detaching takes the modifier off without deleting it, so the test deletes it below. The
    // pivot of {3, 3} from before the shake is not restored over {7, 7}.
    object.DetachModifier(third);
    EXPECT_EQ(object.GetPivot(), (qrVector2{7, 7}));
    delete third;
}

TEST(ObjectModifiers, DestroyQueuesAtTheParent) {
    qrContainer parent;
    qrObject* child = parent.AddChild(new qrObject());
    // The modifier is not added to the child but updated by hand, so its result can be read
    // directly.
    qrObjectModDestroy destroy(1.0f);
    EXPECT_FALSE(destroy.Update(0.5f, child));
    EXPECT_TRUE(parent.GetPendingRemovals().empty());
    EXPECT_TRUE(destroy.Update(0.5f, child));
    // The child is queued at its parent and not deleted inside the call, so the pointer can still
    // be compared here.
    EXPECT_EQ(parent.GetPendingRemovals(), std::vector<qrObject*>{child});
    EXPECT_TRUE(destroy.Update(0.5f, nullptr));
}

// Saves a modifier under an element of its key and returns the element's text.
std::string SaveText(qrObjectModifier& modifier, int flags) {
    // The element is named by the modifier's key, so the texts below check the key along with the
    // attributes.
    qrXML xml(modifier.GetTypeKey());
    modifier.Save(&xml, flags);
    return xml.ToString();
}

TEST(ObjectModifiers, XmlOfEveryModifier) {
    qrObjectModDestroy destroy(3);
    qrObjectModAlpha alpha(0, 0.5f, 2);
    qrObjectModPointToPoint move({1, 2}, {3, 4}, 1, false);
    qrObjectModResize resize({10, 20}, {30, 40}, 2, true);
    qrObjectModRotate rotate(0, 3.14f, 1, true);
    qrObjectModScale scale(1, 2, 1, false);
    qrObjectModColor color(qrColor(1, 0, 0, 1), qrColor(0, 0, 1, 1), 2);
    qrObjectModShake shake(4, 2, false, true);
    qrObject target;
    target.SetPivot({6, 7});
    // Attached by hand so that the shake remembers the pivot (6, 7), which the saved game writes
    // as origpos. AddModifier is not used, as the shake lives on the stack.
    shake.OnAttach(&target, false);

    EXPECT_EQ(SaveText(destroy, 0), "<destroy time=\"3\"/>\n");
    EXPECT_EQ(SaveText(alpha, 0), "<alpha start=\"0\" end=\"0.5\" time=\"2\"/>\n");
    EXPECT_EQ(SaveText(move, 0), "<point-point start=\"1,2\" end=\"3,4\" time=\"1\" sine=\"false\"/>\n");
    EXPECT_EQ(SaveText(resize, 0), "<resize start=\"10,20\" end=\"30,40\" time=\"2\" sine=\"true\"/>\n");
    EXPECT_EQ(SaveText(rotate, 0), "<rotate start=\"0\" end=\"3.14\" time=\"1\" sine=\"true\"/>\n");
    EXPECT_EQ(SaveText(scale, 0), "<scale start=\"1\" end=\"2\" time=\"1\" sine=\"false\"/>\n");
    EXPECT_EQ(SaveText(color, 0), "<color start=\"#FF0000\" end=\"#0000FF\" time=\"2\"/>\n");
    EXPECT_EQ(SaveText(shake, 0),
              "<shake magnitude=\"4\" time=\"2\" horizontal=\"false\" vertical=\"true\"/>\n");
    // The running state, counter and origpos, is written with the save game flag alone. The plain
    // text above has neither.
    EXPECT_EQ(SaveText(shake, qrObject::kSaveGame),
              "<shake magnitude=\"4\" time=\"2\" horizontal=\"false\" vertical=\"true\" counter=\"0\" "
              "origpos=\"6,7\"/>\n");
    // Half a second is run first so that the counter has a value other than 0 to write.
    alpha.Update(0.5f, &target);
    EXPECT_EQ(SaveText(alpha, qrObject::kSaveGame),
              "<alpha start=\"0\" end=\"0.5\" time=\"2\" counter=\"0.5\"/>\n");
    // Another flag does not bring the counter in.
    EXPECT_EQ(SaveText(alpha, 2), "<alpha start=\"0\" end=\"0.5\" time=\"2\"/>\n");

    // Each reads what it wrote.
    qrObjectModifier* all[] = {&destroy, &alpha, &move, &resize, &rotate, &scale, &color};
    for (qrObjectModifier* modifier : all) {
        // Comparing the texts of original and copy catches an attribute that is written but not
        // read, including the alpha fade's counter of 0.5.
        const std::string text = SaveText(*modifier, qrObject::kSaveGame);
        qrXML xml;
        ASSERT_TRUE(xml.Parse(text));
        qrObjectModifier* copy = qrObjectModifierFactory::Instance()->Create(modifier->GetTypeKey());
        if (!copy) copy = new qrObjectModColor(); // made only by actions
        copy->Load(&xml);
        EXPECT_EQ(SaveText(*copy, qrObject::kSaveGame), text);
        delete copy;
    }

    // Missing values: 0, sine false, both shake directions on.
    qrXML empty("shake");
    // The constructor's values all differ from the expected defaults, so each has to be
    // overwritten by Load: 1 becomes 0 and false becomes true.
    qrObjectModShake defaults(1, 1, false, false);
    defaults.Load(&empty);
    EXPECT_EQ(SaveText(defaults, 0),
              "<shake magnitude=\"0\" time=\"0\" horizontal=\"true\" vertical=\"true\"/>\n");
}

TEST(ObjectModifiers, FactoryKnowsTheSixXmlKeys) {
    // Destroying the factory first gives a newly built one, without keys that another test may
    // have added.
    qrObjectModifierFactory::Destroy();
    qrObjectModifierFactory* factory = qrObjectModifierFactory::Instance();
    // The keys come back in alphabetical order. "color" and "shake" are not among them, so Create
    // returns null for these two below.
    EXPECT_EQ(factory->GetKeys(),
              (std::vector<std::string>{"alpha", "destroy", "point-point", "resize", "rotate", "scale"}));
    for (const std::string& key : factory->GetKeys()) {
        qrObjectModifier* modifier = factory->Create(key);
        ASSERT_NE(modifier, nullptr);
        EXPECT_EQ(modifier->GetTypeKey(), key);
        EXPECT_FALSE(modifier->GetDisplayName().empty());
        EXPECT_FALSE(modifier->BuildExposedProperties(nullptr));
        // Create hands its result over to the caller.
        delete modifier;
    }
    EXPECT_EQ(factory->Create("color"), nullptr);
    EXPECT_EQ(factory->Create("shake"), nullptr);
    // An empty key is refused, and so is one that is already taken.
    EXPECT_FALSE(factory->RegisterType<qrObjectModShake>(""));
    EXPECT_FALSE(factory->RegisterType<qrObjectModShake>("alpha"));
    qrObjectModifierFactory::Destroy();
    // Exists is asked because Instance would make a new factory.
    EXPECT_FALSE(qrObjectModifierFactory::Exists());
}

} // namespace
