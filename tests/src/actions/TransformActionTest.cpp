// The transform actions in a played story: what each sets at once, eased against linear
// tweens, replaced moves, toggled mirrors and flips, the element each reads and writes, and
// the editor preview put back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "StoryActions.h"
#include "StoryFixture.h"
#include "actions/vylActMove.h"
#include "actions/vylActMultiTransform.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/objects/qrFlipable.h"
#include "story/vylActionRegistry.h"

namespace {

using Notes = std::vector<std::string>;

// The door starts at 300,200 with size 100,200, scale 1 and rotation 0, and the expectations below
// build on these numbers. Whoever changes them here must change the tables and the tween sums too.
std::string Story(const std::string& actions) {
    return R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Stage">
        <Gradient name="door" position="300,200" size="100,200"/><Text name="line">Hi</Text></Layer></Scene>)" +
           actions + R"(<Action type="t-note" id="after"/><Action type="wait"/></Page></Chapter></Story>)";
}

class TransformActions : public test::StoryFixture {};

TEST_F(TransformActions, WithoutTimeEachSetsItsValuesInOneFrame) {
    // "action" holds bare attributes, which the test puts into an element that already has the
    // object and the wait. The other fields are the door's whole transform, so values an action
    // should leave alone are checked as well.
    struct Case {
        const char* action;
        qrVector2 position, size;
        float scale, rotation;
    };
    // Values an action does not name stay at the door's own, except for "transform", which sets
    // all four. The 1e-8 is compared by relative closeness, so a scale of exactly 0 would fail:
    // the object gets a tiny positive scale. "resize" also moves the door when it has a position.
    const Case cases[] = {
        {R"(type="transform" time="0" position="10,20" size="50,60" scale="2" rotation="0.5")",
         {10, 20},
         {50, 60},
         2.0f,
         0.5f},
        // The editor always writes "scale"; without it the object shrinks to nothing.
        {R"(type="transform" time="0" position="10,20" size="50,60")", {10, 20}, {50, 60}, 1e-8f, 0.0f},
        {R"(type="move" time="0" to="-5,7")", {-5, 7}, {100, 200}, 1.0f, 0.0f},
        {R"(type="rotate" time="0" to="3.14159")", {300, 200}, {100, 200}, 1.0f, 3.14159f},
        {R"(type="rotate" time="0" to="90d")", {300, 200}, {100, 200}, 1.0f, 90.0f}, // radians all the same
        {R"(type="scale" time="0" to="0.5")", {300, 200}, {100, 200}, 0.5f, 0.0f},
        {R"(type="resize" time="0" to="40,30" position="1,2")", {1, 2}, {40, 30}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        player->EndStory();
        Read(Story(std::string(R"(<Action object="door" wait="true" )") + c.action + "/>"));
        Start();
        Frame(0.0f);
        const qrObject* door = Live("door");
        EXPECT_EQ(door->GetPosition(), c.position) << c.action;
        EXPECT_EQ(door->GetSize(), c.size) << c.action;
        EXPECT_FLOAT_EQ(door->GetScale(), c.scale) << c.action;
        EXPECT_FLOAT_EQ(door->GetRotation(), c.rotation) << c.action;
        // The values are there after the first frame, but the action blocks, since "wait" is on,
        // so the runner gets past it and reaches the note only in a further frame.
        Frame(0.0f);
        EXPECT_EQ(TakeNotes(), Notes{"after"}) << c.action;
    }
}

TEST_F(TransformActions, EasedMovesLagLinearOnesAndASecondMoveReplacesTheFirst) {
    for (bool smooth : {false, true}) {
        player->EndStory();
        Read(Story(std::string(R"(<Action type="move" object="door" time="2" to="500,200" smooth=")") +
                   (smooth ? "true" : "false") + "\"/>"));
        Start();
        // A frame of no length starts the tween without using up any of its time, so the half
        // second that follows is exactly a quarter of the two seconds.
        Frame(0.0f);
        EXPECT_EQ(TakeNotes(), Notes{"after"}); // "wait" off: the page goes on
        Frame(0.5f);
        // At a quarter of the time the linear move has done 0.25 of the way, x = 350. The eased
        // one has done 0.5 - cos(45 degrees) / 2, about 0.146, so x is about 329.3.
        const float t = smooth ? 0.5f - std::cos(0.25f * 3.14159265f) / 2.0f : 0.25f;
        EXPECT_NEAR(Live("door")->GetPosition().x, 300.0f + 200.0f * t, 1e-3f) << smooth;
        // Together with the half second before, this makes 2.5 seconds for a tween of 2. The door
        // must stop exactly at its goal and not run past it.
        Frames(2, 1.0f);
        EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{500, 200}));
    }
    player->EndStory();
    // The second move begins after half a second, while the first, a second long, is only halfway.
    // If both stayed attached, they would pull the door to different goals.
    Read(Story(R"(<Action type="move" object="door" time="1" to="500,200"/>)"
               R"(<Action type="wait" mode="time" time="0.5"/>)"
               R"(<Action type="move" object="door" time="1" to="300,0"/>)"));
    Start();
    Frames(3, 0.25f);
    int moves = 0;
    // Each comparison adds 0 or 1, so the sum is the number of move modifiers on the door.
    // Modifiers of other types do not count.
    for (const auto& modifier : Live("door")->GetModifiers())
        moves += modifier->GetTypeKey() == qrObjectModPointToPoint::kKey;
    EXPECT_EQ(moves, 1);
    // Another 1.5 seconds is more than the second move needs, and the door ends at its goal, not
    // at the first one's 500,200.
    Frames(6, 0.25f);
    EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{300, 0}));
}

TEST_F(TransformActions, MirrorAndFlipToggle) {
    // The wait for the user splits the page in two: the first frame toggles both once, and the
    // second mirror runs only after the click.
    Read(Story(R"(<Action type="mirror" object="door"/><Action type="flip" object="door"/>)"
               R"(<Action type="t-note" id="once"/><Action type="wait" mode="user"/>)"
               R"(<Action type="mirror" object="door"/>)"));
    Start();
    Frame(0.0f);
    // The cast is not checked at run time, so "door" has to remain a type derived from qrFlipable,
    // as the gradient in Story is.
    auto* door = static_cast<qrFlipable*>(Live("door"));
    EXPECT_EQ(TakeNotes(), Notes{"once"});
    EXPECT_TRUE(door->GetMirror());
    EXPECT_TRUE(door->GetFlip());
    Click();
    Frame(0.0f);
    EXPECT_FALSE(door->GetMirror()); // twice: as it was
    EXPECT_TRUE(door->GetFlip());
}

TEST_F(TransformActions, ElementsAndPreviews) {
    qrXML xml;
    // The element has neither "time" nor "wait", and Save writes both with the values used in
    // their place, 1 and false.
    ASSERT_TRUE(xml.Parse(R"(<Action type="move" object="door" to="1,2" smooth="true"/>)"));
    vylActMove move;
    ASSERT_TRUE(move.Load(&xml));
    EXPECT_FALSE(move.IsBlocking()); // no "wait" in the element
    qrXML written("Action");
    ASSERT_TRUE(move.Save(&written));
    EXPECT_EQ(written.ToString(),
              "<Action object=\"door\" to=\"1,2\" smooth=\"true\" wait=\"false\" time=\"1\"/>\n");
    EXPECT_EQ(move.GetCaption(), "Move #ICON:Object##LINE[door]#END to (1,2)");
    // Made in the editor: a second, not waiting for a move, waiting for the others.
    std::unique_ptr<vylAction> fresh(StoryActions()->Create("move"));
    EXPECT_FALSE(fresh->IsBlocking());
    fresh = StoryActions()->Create("transform");
    EXPECT_TRUE(fresh->IsBlocking());
    EXPECT_EQ(fresh->GetCaption(), "Transform object ...");

    Read(Story(""));
    // No frame is played, but the story must be started: the target is looked up by name among the
    // live objects.
    Start();
    vylActMultiTransform transform;
    transform.SetTarget("door"); // takes the object's transform
    ASSERT_TRUE(xml.Parse(R"(<Action object="door" position="5,6" size="7,8" scale="3" rotation="1"/>)"));
    // Load comes after SetTarget, so the element's values replace those just taken from the door,
    // and the preview shows the element's.
    ASSERT_TRUE(transform.Load(&xml));
    EXPECT_TRUE(transform.ApplyPreview(false));
    EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{5, 6}));
    EXPECT_FLOAT_EQ(Live("door")->GetScale(), 3.0f);
    // All four values have to return to those the door had before the preview, and so each is
    // checked, not only the position.
    transform.RevertPreview();
    EXPECT_EQ(Live("door")->GetPosition(), (qrVector2{300, 200}));
    EXPECT_EQ(Live("door")->GetSize(), (qrVector2{100, 200}));
    EXPECT_FLOAT_EQ(Live("door")->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(Live("door")->GetRotation(), 0.0f);
}

} // namespace
