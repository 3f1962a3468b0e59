// Canvases, sets and containers without drawing: their sizes from XML and content, queued
// removals inside a canvas, state switches with and without the cross-fade copy, and the
// scroll canvas's range, offset and sockets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "core/qrAttributeSocket.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrContainer.h"
#include "scene/objects/qrContainerImage.h"
#include "scene/objects/qrGroupSet.h"
#include "scene/objects/qrImageSet.h"
#include "scene/objects/qrScrollCanvas.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

using scenetest::Load;
using scenetest::Save;

// Loads canvases, sets and scroll canvases from XML strings and checks the sizes, children and
// offsets that result, with no device to draw on. Several tests save the object again, and some
// load that XML into a second one to see what survives. Time passes only through explicit Update
// calls, so fades and timed removals can be checked at exact moments. Each test has its own work
// directory, and the asset manager is destroyed after it.
class CanvasXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qrObjectTypeRegistry::IsRegistered("Canvas")) RegisterEngineObjectTypes();
    }
    void TearDown() override { qrAssetManager::Destroy(); }

    test::ScopedWorkDir dir;
};

// The first group ends at 110,60 and the second at 310,310, so a size worked out from them shows
// which groups were counted.
constexpr const char* kTwoGroups =
    R"(<Group position="10,10" size="100,50"/><Group position="300,300" size="10,10"/>)";

TEST_F(CanvasXmlTest, CanvasSizes) {
    struct Case {
        std::string xml;
        int width, height;
        qrVector2 size;
    };
    // Without a canvas size the content decides, or the object's own size if given. A single
    // number serves both axes, and a negative height takes the width, so "200,-5" gives 200 by
    // 200. The last case shows that the size on screen and the canvas size are separate when both
    // are given.
    const Case cases[] = {
        {std::string(R"(<Canvas canvas-size="auto">)") + kTwoGroups + "</Canvas>", 110, 60, {110, 60}},
        {std::string("<Canvas>") + kTwoGroups + "</Canvas>", 110, 60, {110, 60}},
        {R"(<Canvas canvas-size="200"/>)", 200, 200, {200, 200}},
        {R"(<Canvas canvas-size="200,-5"/>)", 200, 200, {200, 200}},
        {R"(<Canvas size="40,30"/>)", 40, 30, {40, 30}},
        {R"(<Canvas size="40,30" canvas-size="80,60"/>)", 80, 60, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        qrContainerImage canvas;
        ASSERT_TRUE(Load(canvas, c.xml));
        EXPECT_EQ(canvas.GetCanvasWidth(), c.width);
        EXPECT_EQ(canvas.GetCanvasHeight(), c.height);
        EXPECT_EQ(canvas.GetSize(), c.size);
    }
    qrImageSet set;
    ASSERT_TRUE(Load(set, std::string(R"(<CanvasSet canvas-size="auto"><State name="a">)") + kTwoGroups +
                              "</State></CanvasSet>"));
    // The far group does count here: 300 + 10 = 310 on each axis.
    EXPECT_EQ(set.GetCanvasWidth(), 310); // every object counts for a set
    EXPECT_EQ(set.GetCanvasHeight(), 310);
}

TEST_F(CanvasXmlTest, TheCanvasRootHoldsTheChildrenWhichNameTheCanvasAsParent) {
    qrContainerImage canvas;
    ASSERT_TRUE(Load(canvas, std::string(R"(<Canvas canvas-size="64,64">)") + kTwoGroups + "</Canvas>"));
    ASSERT_EQ(canvas.GetChildCount(), 2u);
    EXPECT_EQ(canvas.GetRoot()->GetChildCount(), 2u);
    // The root holds the objects, but their parent is reported as the canvas, so code walking
    // upwards does not meet the root.
    EXPECT_EQ(canvas.GetChild(0)->GetParent(), &canvas);

    qrXML saved = Save(canvas);
    EXPECT_EQ(saved.ReadString("canvas-size", ""), "64,64");
    // The children can be reached through the canvas and through its root, so a save that followed
    // both would write them twice.
    EXPECT_EQ(saved.CountChildren("Group"), 2); // once each

    qrContainerImage again;
    ASSERT_TRUE(again.Load(&saved));
    EXPECT_EQ(again.GetChildCount(), 2u);
}

TEST_F(CanvasXmlTest, AQueuedRemovalInsideACanvasRemovesTheObject) {
    for (const char* type : {"Canvas", "CanvasSet"}) {
        SCOPED_TRACE(type);
        std::unique_ptr<qrObject> canvas(qrObjectTypeRegistry::Create(type));
        const std::string body =
            R"(<Group name="keep"/><Group name="gone"><Traits><destroy time="0.1"/></Traits></Group>)";
        // A set keeps its objects inside a State element, while a canvas takes them directly, so
        // the same body is wrapped for one type and not for the other.
        const std::string xml =
            std::string("<") + type + R"( canvas-size="32,32">)" +
            (std::string(type) == "Canvas" ? body : "<State name=\"s\">" + body + "</State>") + "</" + type +
            ">";
        ASSERT_TRUE(Load(*canvas, xml));
        ASSERT_EQ(canvas->GetChildCount(), 2u);
        // 0.05 s is short of the 0.1 s limit, and the next step brings the total to 0.15 s, past
        // it.
        canvas->Update(0.05f);
        EXPECT_EQ(canvas->GetChildCount(), 2u);
        canvas->Update(0.1f);
        ASSERT_EQ(canvas->GetChildCount(), 1u);
        EXPECT_EQ(canvas->GetChild(0)->GetName(), "keep");
    }
}

TEST_F(CanvasXmlTest, CanvasSetSwitchesAtOnceOrThroughAFadingCopy) {
    qrImageSet set;
    ASSERT_TRUE(Load(set, R"(<CanvasSet canvas-size="32,32" state="a" transition="1">
        <State name="a"><Group name="first"/></State><State name="b"><Group name="second"/></State></CanvasSet>)"));
    ASSERT_EQ(set.GetChildCount(), 1u);
    EXPECT_EQ(set.GetChild(0)->GetName(), "first");

    set.SetState("b", true);
    ASSERT_EQ(set.GetChildCount(), 1u);
    EXPECT_EQ(set.GetChild(0)->GetName(), "second");
    EXPECT_EQ(set.GetChild(0)->GetParent(), &set);
    // The copy is the set's own child, outside the child queries.
    qrObject* copy = nullptr;
    // The qualified call reads the base class's own child list. The set's child queries answer
    // with the objects of the current state and would not show the copy.
    for (qrObject* child : set.qrObject::GetChildren())
        if (child->GetName() == "Copy") copy = child;
    ASSERT_NE(copy, nullptr);
    // The old state's objects now live under the copy, where they can fade while the new ones are
    // already in place.
    EXPECT_EQ(copy->GetChild(0)->GetName(), "first");
    auto* fade = dynamic_cast<qrObjectModAlpha*>(copy->FindModifier("alpha"));
    ASSERT_NE(fade, nullptr);
    set.Update(0.1f);
    // The fade lasts 0.25 s, so after 0.1 s the opacity is 1 - 0.1 / 0.25 = 0.6.
    EXPECT_NEAR(copy->GetOpacity(), 0.6f, 1e-4f);
    // The total is now 0.3 s, so the copy has been removed and the pointers to it and its modifier
    // must not be used any more.
    set.Update(0.2f);
    EXPECT_TRUE(set.qrObject::GetChildren().empty()); // gone after 0.25 s

    set.SetTransition(kStateTransitionNone);
    set.SetState("a", true);
    EXPECT_TRUE(set.qrObject::GetChildren().empty());
    EXPECT_EQ(set.GetChild(0)->GetName(), "first");

    // A saved game keeps the current objects; a definition does not.
    EXPECT_FALSE(Save(set).EnterChild("CurrentState"));
    qrXML game = Save(set, qrObject::kSaveGame);
    // In a saved game the objects lie under CurrentState and not directly under the set, where
    // they would be taken for plain children.
    EXPECT_EQ(game.CountChildren("Group"), 0);
    ASSERT_TRUE(game.EnterChild("CurrentState"));
    EXPECT_EQ(game.CountChildren("Group"), 1);
}

TEST_F(CanvasXmlTest, SetCrossFadesFromItsOpacityAndTheNewStateHasTheSetAsParent) {
    qrGroupSet set;
    ASSERT_TRUE(Load(set, R"(<Set size="50,40" opacity="0.8" state="a" transition="4">
        <State name="a"><Group name="first" size="10,10"/></State><State name="b"><Group name="second"/></State></Set>)"));
    set.SetState("b", true);
    qrObject* copy = set.qrObject::GetChildren().empty() ? nullptr : set.qrObject::GetChildren().front();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Copy");
    // The copy starts from the set's 0.8 and not from full opacity, so the switch causes no jump
    // in brightness.
    EXPECT_FLOAT_EQ(copy->GetOpacity(), 0.8f);
    EXPECT_EQ(set.GetCurrentStateContainer()->GetParent(), &set);
    // The new state's container takes the size of the set, 50 by 40, although its XML gives none.
    EXPECT_EQ(set.GetCurrentStateContainer()->GetSize(), (qrVector2{50, 40}));
    set.Update(1.0f);
    // Half of this two-second fade has passed, so 0.8 has dropped to 0.4; the next step takes the
    // total to 2.01 s and ends it.
    EXPECT_NEAR(copy->GetOpacity(), 0.4f, 1e-4f);
    set.Update(1.01f);
    EXPECT_TRUE(set.qrObject::GetChildren().empty());
    EXPECT_EQ(set.GetChild(0)->GetName(), "second");
}

TEST_F(CanvasXmlTest, SmartCanvasTakesItsSizeFromItsChildrenUnlessGiven) {
    struct Case {
        const char* xml;
        qrVector2 size;
    };
    // The size reaches the furthest right and bottom edges, 150 + 50 by 100 + 50. A child ending
    // at -50 cannot make it negative, so it stays 0, and a size in the XML overrides the content.
    const Case cases[] = {
        {R"(<SmartCanvas><Group position="150,100" size="50,50"/><Group position="10,10" size="5,5"/></SmartCanvas>)",
         {200, 150}},
        {R"(<SmartCanvas><Group position="-100,-100" size="50,50"/></SmartCanvas>)", {0, 0}},
        {R"(<SmartCanvas size="30,20"><Group position="150,100" size="50,50"/></SmartCanvas>)", {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        qrActiveContainer canvas;
        ASSERT_TRUE(Load(canvas, c.xml));
        EXPECT_EQ(canvas.GetSize(), c.size);
    }
    qrActiveContainer plain;
    ASSERT_TRUE(Load(plain, R"(<SmartCanvas dynamic="false"/>)"));
    EXPECT_EQ(Save(plain).ReadString("dynamic", ""), "false");
}

TEST_F(CanvasXmlTest, ScrollOffsetsFollowTheRange) {
    struct Case {
        const char* xml;
        qrPoint offset;
    };
    // A relative position is a fraction of content minus view: (1000 - 400) * 0.5 = 300. Content
    // smaller than the view leaves no range, so its offset is 0. With relative off, 0.5 is not
    // scaled by the range and comes out as 0. Positions above 1 are not clamped, so 2 * 600 gives
    // 1200.
    const Case cases[] = {
        {R"(<ScrollCanvas size="400,100" scroll-position="0.5,0"><Group size="1000,50"/></ScrollCanvas>)",
         {300, 0}},
        {R"(<ScrollCanvas size="400,100" scroll-position="0.5,0" relative="false"><Group size="1000,50"/></ScrollCanvas>)",
         {0, 0}},
        {R"(<ScrollCanvas size="400,100" scroll-position="1,1"><Group size="100,50"/></ScrollCanvas>)",
         {0, 0}},
        {R"(<ScrollCanvas size="400,100" scroll-position="2,0"><Group size="1000,50"/></ScrollCanvas>)",
         {1200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        qrScrollCanvas scroll;
        ASSERT_TRUE(Load(scroll, c.xml));
        EXPECT_EQ(scroll.GetScrollOffset(), c.offset);
    }
}

TEST_F(CanvasXmlTest, ScrollCanvasOffersOnlyItsScrollSockets) {
    qrScrollCanvas scroll;
    ASSERT_TRUE(Load(scroll, R"(<ScrollCanvas size="100,100"><Group size="100,400"/>
        <Binding name="top" attribute="scroll.top"/><Binding name="left" attribute="position.left"/></ScrollCanvas>)"));
    // The binding to position.left is in the XML, yet it yields no socket.
    EXPECT_EQ(scroll.FindSocket("left"), nullptr);
    qrAttributeSocket* top = scroll.FindSocket("top");
    ASSERT_NE(top, nullptr);
    top->SetValue(0.5f);
    // The content is 400 high in a view of 100, so half of the 300 range is 150. The socket takes
    // the fraction, and the save writes that fraction back, not the pixel offset.
    EXPECT_EQ(scroll.GetScrollOffset(), (qrPoint{0, 150}));
    EXPECT_EQ(Save(scroll).ReadString("scroll-position", ""), "0,0.5");
}

} // namespace
