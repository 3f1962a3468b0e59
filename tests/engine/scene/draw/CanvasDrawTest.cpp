// Canvases and clipping containers drawn and read back: a canvas drawing its children into its
// surface and the surface onto the target, translucent; nested clipping, also inside a canvas
// under an outer clip; a tinted smart canvas drawing its children as one picture while they
// keep it as their parent; the cross-fade of a set and of a canvas set; a scroll canvas on
// both of its drawing paths.
#include <string>
#include <vector>

#include "SceneDrawSupport.h"
#include "render/qrDXRenderSurface.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrContainerImage.h"
#include "scene/objects/qrStateObject.h"

namespace scenedraw {
namespace {

using CanvasDrawTest = SceneDrawTest;

// Half red over grey 200.
constexpr std::uint32_t kHalfRed = 0xFFE46464u;

TEST_F(CanvasDrawTest, ACanvasDrawsItsChildrenIntoItsSurfaceAndShowsIt) {
    AddSolid("red", kRed);
    ExpectDrawn({
        // The child reaches past the canvas: only the canvas's square shows it.
        {R"(<Canvas position="4,4" canvas-size="32,32"><Image texture="red" position="8,8" size="40,40"/></Canvas>)",
         {{13, 13, kRed}, {35, 35, kRed}, {36, 36, kGrey}, {11, 11, kGrey}, {40, 20, kGrey}}},
        {R"(<Canvas position="4,4" canvas-size="32,32" opacity="0.5"><Image texture="red" size="40,40"/></Canvas>)",
         {{20, 20, kHalfRed}, {36, 20, kGrey}}},
        // An odd canvas keeps whole pixels too.
        {R"(<Canvas canvas-size="31,31"><Image texture="red" position="10,10" size="5,5"/></Canvas>)",
         {{10, 10, kRed}, {14, 14, kRed}, {9, 9, kGrey}, {15, 15, kGrey}}},
    });
}

TEST_F(CanvasDrawTest, AFrozenCanvasKeepsItsLastPicture) {
    AddSolid("red", kRed);
    AddSolid("blue", kBlue);
    auto object =
        Make(R"(<Canvas canvas-size="16,16"><Image name="i" texture="red" size="16,16"/></Canvas>)");
    auto* canvas = dynamic_cast<qrContainerImage*>(object.get());
    ASSERT_NE(canvas, nullptr);
    canvas->Render();
    canvas->frozen = true;
    canvas->FindChild("i")->SetTexture(
        static_cast<qrTexture*>(qrAssetManager::Instance()->FindLoaded("Texture", "blue")));
    Clear();
    canvas->Render();
    ExpectColours({{8, 8, kRed}});
}

TEST_F(CanvasDrawTest, NestedClipsDrawTheirIntersectionAlsoInsideACanvasUnderAnOuterClip) {
    AddSolid("red", kRed);
    const std::string nested =
        R"(<SmartCanvas position="4,4" size="40,40"><SmartCanvas position="10,10" size="40,40">
        <Image texture="red" size="60,60"/></SmartCanvas></SmartCanvas>)";
    const std::vector<Probe> probes = {
        {14, 14, kRed}, {43, 43, kRed}, {13, 20, kGrey}, {44, 20, kGrey}, {20, 44, kGrey}};
    const std::string cases[] = {
        nested,
        R"(<Canvas canvas-size="64,64">)" + nested + "</Canvas>",
        R"(<SmartCanvas size="64,64"><Canvas canvas-size="64,64">)" + nested + "</Canvas></SmartCanvas>",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        Clear();
        auto scene = Make(xml);
        scene->Render();
        ExpectColours(probes);
        EXPECT_EQ(qrStencilMaskStack::Instance()->GetDepth(), 0u);
    }
}

TEST_F(CanvasDrawTest, ATranslucentSmartCanvasFadesItsChildrenAsOnePicture) {
    AddSolid("red", kRed);
    auto object = Make(R"(<SmartCanvas position="4,4" size="40,20" opacity="0.5">
        <Image name="a" texture="red" size="20,20"/><Image name="b" texture="red" position="10,0" size="20,20"/>
        </SmartCanvas>)");
    auto* smart = dynamic_cast<qrActiveContainer*>(object.get());
    ASSERT_NE(smart, nullptr);
    smart->Render();
    // The overlap is no darker than the rest: one picture faded once.
    ExpectColours({{8, 10, kHalfRed}, {18, 10, kHalfRed}, {30, 10, kHalfRed}, {38, 10, kGrey}});
    ASSERT_NE(smart->GetCanvas(), nullptr);

    // The children stay the smart canvas's: parent, world position and hit testing.
    qrObject* b = smart->FindChild("b");
    EXPECT_EQ(b->GetParent(), smart);
    EXPECT_EQ(b->GetWorldPosition(), (qrVector2{14, 4}));
    EXPECT_TRUE(b->HitTest(33, 23));
    EXPECT_FALSE(b->HitTest(35, 10));

    // A removed child is not drawn by the canvas afterwards.
    smart->RemoveChild(b, true);
    Clear();
    smart->Render();
    ExpectColours({{8, 10, kHalfRed}, {28, 10, kGrey}});

    // Opaque and white again: drawn directly, without a canvas.
    smart->SetOpacity(1.0f);
    Clear();
    smart->Render();
    EXPECT_EQ(smart->GetCanvas(), nullptr);
    ExpectColours({{8, 10, kRed}});
}

TEST_F(CanvasDrawTest, ClippingContainersKeepTheSeparateAlphaStateTheyFound) {
    auto container = Make(R"(<SmartCanvas size="10,10"/>)");
    for (DWORD state : {TRUE, FALSE}) {
        d3d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, state);
        container->Render();
        DWORD after = 2;
        d3d->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &after);
        EXPECT_EQ(after, state);
    }
}

TEST_F(CanvasDrawTest, ASetCrossFadesFromTheOldStateToTheNew) {
    AddSolid("red", kRed);
    AddSolid("blue", kBlue);
    const char* states = R"( state="red" transition="2">
        <State name="red"><Image texture="red" size="32,32"/></State>
        <State name="blue"><Image texture="blue" size="32,32"/></State>)";
    const std::string sets[] = {std::string(R"(<Set size="32,32")") + states + "</Set>",
                                std::string(R"(<CanvasSet canvas-size="32,32")") + states + "</CanvasSet>"};
    for (const std::string& xml : sets) {
        SCOPED_TRACE(xml);
        Clear();
        auto set = Make(xml);
        auto* stateful = dynamic_cast<qrStateObject*>(set.get());
        ASSERT_NE(stateful, nullptr);
        set->Render();
        ExpectColours({{16, 16, kRed}});
        stateful->SetState("blue", true);
        set->Update(0.25f); // half of the 0.5 s fade: the old red copy at opacity 0.5 over blue
        Clear();
        set->Render();
        ExpectColours({{16, 16, 0xFF80007Fu}, {40, 16, kGrey}});
        set->Update(0.3f);
        Clear();
        set->Render();
        ExpectColours({{16, 16, kBlue}});
    }
}

TEST_F(CanvasDrawTest, AScrollCanvasShiftsItsContentInsideAFixedClip) {
    AddSolid("red", kRed);
    AddSolid("green", kGreen);
    const char* content = R"(scroll-position="0.5,0"><Image texture="red" size="32,32"/>
        <Image texture="green" position="32,0" size="32,32"/></ScrollCanvas>)";
    // Nearly white: the same picture drawn through the internal canvas.
    for (const char* tint : {"", R"( color="#FEFEFE")"}) {
        SCOPED_TRACE(*tint ? "through the canvas" : "directly");
        Clear();
        auto scroll =
            Make(std::string(R"(<ScrollCanvas position="4,4" size="32,32")") + tint + " " + content);
        scroll->Render();
        ExpectColours({{4, 10, kRed},
                       {19, 10, kRed},
                       {20, 10, kGreen},
                       {35, 10, kGreen},
                       {36, 10, kGrey},
                       {3, 10, kGrey}},
                      3);
    }
}

} // namespace
} // namespace scenedraw
