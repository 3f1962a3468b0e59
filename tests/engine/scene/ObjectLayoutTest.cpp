// Sizes, relative layout, scale, world queries and hit testing of scene objects.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestSupport.h"
#include "scene/objects/qrContainer.h"

using scenetest::Probe;

namespace {

constexpr float kPi = 3.14159265f;

// For results that went through sine, cosine or a matrix, where rounding in float makes an exact
// comparison too strict. The default tolerance suits coordinates of up to a few hundred.
void ExpectNear(const qrVector2& actual, float x, float y, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

TEST(ObjectLayout, ScaleZeroIsStoredAsATinyFactor) {
    qrObject object;
    object.SetScale(0.0f);
    // The comparison is exact: zero is replaced by this one value, while the 2 below is stored as
    // given.
    EXPECT_EQ(object.GetScale(), 1e-8f);
    object.SetScale(2.0f);
    EXPECT_EQ(object.GetScale(), 2.0f);
}

TEST(ObjectLayout, SetSizeRoundsUpAndResolvesARelativePivot) {
    Probe object;
    object.SetRelativePivot(qrDimension("50%,50%"));
    // 10.2 rounds up to 11 and 3 stays 3. The pivot is taken from the rounded size, so half of 11
    // by 3 gives 5.5 by 1.5, and it is not rounded itself.
    object.SetSizeXY(10.2f, 3.0f);
    EXPECT_EQ(object.GetSize(), (qrVector2{11, 3}));
    EXPECT_EQ(object.GetPivot(), (qrVector2{5.5f, 1.5f}));
    // The probe records its resize calls: there is one for both axes, and it carries the rounded
    // size.
    ASSERT_EQ(object.resized.size(), 1u);
    EXPECT_EQ(object.resized[0], (qrVector2{11, 3}));
}

TEST(ObjectLayout, RelativeSizeAndPositionFollowTheParent) {
    qrContainer parent;
    parent.SetSizeXY(800, 600);
    Probe* child = new Probe("child");
    child->SetRelativeSize(qrDimension("50%,100"));
    child->SetRelativePosition(qrDimension("25%,10"));
    // A relative size counts as set even before a parent is there to resolve it.
    EXPECT_FALSE(child->IsSizeUnset());
    // Joining the parent resolves both values: 50% of 800 is 400, 25% of 800 is 200, and the plain
    // numbers 100 and 10 are taken as they are.
    parent.AddChild(child);
    EXPECT_EQ(child->GetSize(), (qrVector2{400, 100}));
    EXPECT_EQ(child->GetPosition(), (qrVector2{200, 10}));

    parent.SetSizeXY(400, 300);
    EXPECT_EQ(child->GetSize(), (qrVector2{200, 100}));
    EXPECT_EQ(child->GetPosition(), (qrVector2{100, 10}));

    // Absolute parts of a relative size follow explicit resizes; percentages stay.
    child->SetSizeXY(50.5f, 70.5f);
    // The dimension keeps 70.5 unrounded. The width of 50.5 does not replace the 50%, so the next
    // resize of the parent sets the width again.
    EXPECT_EQ(child->GetSizeDimension().y, 70.5f);
    EXPECT_TRUE(child->GetSizeDimension().IsPercent(0));
    parent.SetSizeXY(200, 200);
    // 50% of 200 is 100, and the stored height of 70.5 rounds up to 71.
    EXPECT_EQ(child->GetSize(), (qrVector2{100, 71}));

    // Clearing keeps the values where they are and stops following.
    child->ClearRelativeSize();
    child->ClearRelativePosition();
    parent.SetSizeXY(1000, 1000);
    EXPECT_EQ(child->GetSize(), (qrVector2{100, 71}));
    // 50 is the 25% of the parent's earlier width of 200. Had it still followed, it would now be
    // 250.
    EXPECT_EQ(child->GetPosition(), (qrVector2{50, 10}));
    EXPECT_FALSE(child->HasRelativeSize());
    EXPECT_FALSE(child->GetSizeDimension().HasAnyPercent());
}

TEST(ObjectLayout, RelativeValuesWithoutAParentWaitForOne) {
    qrContainer parent;
    parent.SetSizeXY(200, 100);
    qrObject* child = new qrObject();
    child->SetRelativePosition(qrDimension("50%,50%"));
    child->SetRelativeSize(qrDimension("10%,10%"));
    EXPECT_EQ(child->GetPosition(), (qrVector2{0, 0}));
    EXPECT_EQ(child->GetSize(), (qrVector2{0, 0}));
    child->SetParent(&parent); // resolves without joining the children
    EXPECT_EQ(child->GetPosition(), (qrVector2{100, 50}));
    EXPECT_EQ(child->GetSize(), (qrVector2{20, 10}));
    EXPECT_EQ(parent.GetChildCount(), 0u);
    // SetParent did not put the child in the parent's list, so the test still owns it.
    delete child;
}

TEST(ObjectLayout, WorldQueriesComposeTheParentChain) {
    qrContainer parent;
    parent.SetPositionXY(100, 50);
    parent.SetRotation(kPi / 2);
    parent.SetScale(2.0f);
    qrObject* child = parent.AddChild(new qrObject());
    child->SetPositionXY(10, 0);
    child->SetPivot({4, 2});
    child->SetRotation(kPi / 4);
    child->SetScale(0.5f);

    // Rotations add up along the chain, 90 + 45 = 135 degrees, and scales multiply, 2 * 0.5 = 1.
    EXPECT_NEAR(child->GetWorldRotation(), 3 * kPi / 4, 1e-6f);
    EXPECT_FLOAT_EQ(child->GetWorldScale(), 1.0f);
    // The parent turns the child's offset (10, 0) by 90 degrees and doubles it.
    const qrVector2 origin = parent.SceneToLocal(100, 70);
    // Turned by 90 degrees, (10, 0) becomes (0, 10), doubled (0, 20), and with the parent's
    // position (100, 50) that is the scene point (100, 70).
    ExpectNear(origin, 10, 0);
    // The child's pivot sits at its position: the world position is that of its pivot point.
    qrMatrix world;
    child->GetWorldMatrix(world);
    // The point is a row vector multiplied from the left, so the translation is read from the
    // matrix's fourth row.
    const qrVector2 pivotInScene = {4 * world._11 + 2 * world._21 + world._41,
                                    4 * world._12 + 2 * world._22 + world._42};
    ExpectNear(pivotInScene, 100, 70);
    // The way back: the scene point where the pivot lies is the pivot (4, 2) in the child's own
    // coordinates.
    ExpectNear(child->SceneToLocal(100, 70), 4, 2);

    const float r = 3 * kPi / 4;
    // The pivot (4, 2) turned by 135 degrees, about (-4.24, 1.41). The world scale is 1, so no
    // factor appears in the expected value.
    ExpectNear(child->GetWorldPivotOffset(), 4 * std::cos(r) - 2 * std::sin(r),
               4 * std::sin(r) + 2 * std::cos(r));
}

TEST(ObjectLayout, WorldPositionIsNotRounded) {
    qrObject object;
    object.SetPositionXY(10.7f, 5.2f);
    ExpectNear(object.GetWorldPosition(), 10.7f, 5.2f, 1e-6f);
}

// One scene point x, y tried against a 40 by 20 object at (100, 100). The rotation is in radians
// and the pivot in the object's own unscaled coordinates.
struct HitCase {
    const char* name;
    float rotation;
    float scale;
    qrVector2 pivot;
    int x, y;
    bool hit;
};

TEST(ObjectLayout, HitTestIncludesEdgesAndFollowsRotationAndScale) {
    // A quarter turn sends the local point (x, y) to (100 - y, 100 + x), so the object covers x 80
    // to 100 and y 100 to 140: (95, 130) is local (30, 5) and hits. With the pivot in the centre a
    // half turn covers x 80 to 120 and y 90 to 110, which 121 just misses.
    const HitCase cases[] = {
        {"top left corner", 0, 1, {0, 0}, 100, 100, true},
        {"right edge", 0, 1, {0, 0}, 140, 110, true},
        {"bottom edge", 0, 1, {0, 0}, 120, 120, true},
        {"past right edge", 0, 1, {0, 0}, 141, 110, false},
        {"past bottom edge", 0, 1, {0, 0}, 120, 121, false},
        {"left of the object", 0, 1, {0, 0}, 99, 110, false},
        {"doubled: far corner", 0, 2, {0, 0}, 180, 140, true},
        {"doubled: just beyond", 0, 2, {0, 0}, 181, 140, false},
        {"half: beyond the half", 0, 0.5f, {0, 0}, 121, 105, false},
        {"quarter turn: below", kPi / 2, 1, {0, 0}, 95, 130, true},
        {"quarter turn: right is empty", kPi / 2, 1, {0, 0}, 130, 105, false},
        {"centred pivot, half turn", kPi, 1, {20, 10}, 85, 95, true},
        {"centred pivot, half turn, outside", kPi, 1, {20, 10}, 121, 95, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        qrObject object;
        object.SetSizeXY(40, 20);
        object.SetPositionXY(100, 100);
        object.SetRotation(c.rotation);
        object.SetScale(c.scale);
        object.SetPivot(c.pivot);
        object.SetVisible(false); // not consulted
        EXPECT_EQ(object.HitTest(c.x, c.y), c.hit);
    }
}

TEST(ObjectLayout, HitTestUsesTheParentsTransform) {
    qrContainer parent;
    parent.SetPositionXY(50, 50);
    parent.SetScale(2.0f);
    qrObject* child = parent.AddChild(new qrObject());
    child->SetSizeXY(10, 10);
    child->SetPositionXY(5, 5);
    // The child begins at 50 + 2 * 5 = 60 and is 10 * 2 = 20 wide and high, so 60 and 80 are both
    // edges that still hit.
    EXPECT_TRUE(child->HitTest(60, 60));
    EXPECT_TRUE(child->HitTest(80, 80));
    EXPECT_FALSE(child->HitTest(81, 80));
    EXPECT_FALSE(child->HitTest(59, 60));
}

} // namespace
