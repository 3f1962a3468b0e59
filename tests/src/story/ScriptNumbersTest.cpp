// Numbers a script gives the stage and the story's objects, played through the story application:
// not a number, infinite, or far past any view and any int, given as a size, a position, a pivot,
// a scale, a turn or a colour (through the setter or into the vector the object hands out) to the
// stage's root and the camera reached through `parent`, to a layer's container and to the story's
// objects of each kind that lays out, clips or draws in its own way; to the camera through its
// own members, at once and over time; and as the points and rectangles scripts look objects up
// at, clip and mask pictures with. Each is updated, drawn and hit-tested over frames while the
// pointer moves (the sanitizer build stops at the first conversion that is undefined for one),
// the story goes on, and once the script puts the old values back the stage draws as before.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "story/vylPage.h"
#include "story/vylStoryManager.h"

namespace {

using storytest::Parse;

const char* const kCatalog = R"(<Resources><Texture name="red" source="red.png"/></Resources>)";

// "Main" holds an object of each kind that lays out, clips or draws in a way of its own: a
// group, a tiled and masked picture, the two kinds of text wrapped to their width, a scrolled
// canvas, a clipping canvas, a canvas drawn into its own picture, a gradient and a hotspot. The
// next page turns over it, drawing what stays of it cut to the half the leaf leaves.
const char* const kStory = R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene>
  <Layer name="Main">
    <Group name="g" position="10,10" size="40,40"/>
    <Image name="img" position="100,100" size="64,64" texture="red" tile="2,2">
      <Mask texture="red" rect="0,0,2,2"/></Image>
    <Text name="txt" position="200,100" size="120,60" wrap="true" text="ii ii ii ii"/>
    <SystemText name="st" position="200,200" size="120,60" wrap="true" text="ii ii ii ii"/>
    <ScrollCanvas name="sc" position="400,100" size="80,80" scroll-position="10,10">
      <Image name="sc0" size="200,200" texture="red"/></ScrollCanvas>
    <SmartCanvas name="clip" position="400,300" size="80,80">
      <Image name="clip0" size="160,160" texture="red"/></SmartCanvas>
    <Canvas name="cv" position="520,300" size="64,64" canvas-size="32,32">
      <Image name="cv0" size="32,32" texture="red"/></Canvas>
    <Gradient name="gr" position="600,420" size="80,40" from="#FF0000" to="#0000FF"/>
    <Hotspot name="hs" position="300,420" size="50,50"/>
  </Layer></Scene>
  <Action type="t-block" id="a" ticks="100000"/></Page>
  <Page name="Yard" uid="12"><Scene><Layer name="Main">
    <Image name="y0" position="300,200" size="100,100" texture="red"/></Layer></Scene>
    <Transition type="turn-right" time="0.2" pause="false"/>
    <Action type="t-block" id="b" ticks="100000"/></Page></Chapter></Story>)";

// The numbers, and a handle's transform and tint kept and put back.
const char* const kScripts = R"(
float Nan() { return sqrt(-1.0f); }
float Inf() { float big = 1e38f; return big * 10.0f; }
Object@ o;
Vector2 keptPosition, keptPivot, keptSize;
float keptScale, keptRotation;
Color keptColor;
void Keep() {
  keptPosition = o.position; keptPivot = o.pivot; keptSize = o.size;
  keptScale = o.scale; keptRotation = o.rotation; keptColor = o.GetColor();
}
void PutBack() {
  o.position = keptPosition; o.pivot = keptPivot; o.size = keptSize;
  o.scale = keptScale; o.rotation = keptRotation; o.SetColor(keptColor);
}
)";

struct Number {
    const char* what;
    const char* script;
};

// Not a number; infinite, either way; so large that a size times a scale is infinite, either way;
// just past the int range.
const Number kNumbers[] = {
    {"not a number", "Nan()"}, {"infinity", "Inf()"}, {"minus infinity", "-Inf()"},
    {"1e38", "1e38f"},         {"-1e38", "-1e38f"},   {"3e9", "3e9f"},
};

// `$` in a statement stands for the number.
std::string With(std::string statement, const Number& number) {
    for (std::size_t at = statement.find('$'); at != std::string::npos; at = statement.find('$', at))
        statement.replace(at, 1, std::string("(") + number.script + ")");
    return statement;
}

class ScriptNumbersTest : public PlayedStoryFixture {
protected:
    void Play() {
        PlayStory(kStory, kScripts, {.beforeStory = [] {
                      test::WriteFile("red.png",
                                      test::EncodePng(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u)));
                      qrXML catalog = Parse(kCatalog);
                      ASSERT_TRUE(qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0));
                  }});
    }
    // Updated with the pointer moving across the stage and off it (the objects' hit tests, the
    // scripts' mouse position), then drawn.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            win32::AdvanceTickCount(16);
            qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, (i % 3 - 1) * 300, 20 * i);
            app->OnUpdate(0.016f);
        }
        app->Render();
    }
    void Run(const std::string& statement) {
        ASSERT_TRUE(engine->ExecuteString(statement))
            << statement << ": " << (messages.empty() ? "" : messages.back().second);
    }
    void Step(const std::string& statement) {
        Run(statement);
        Frames(2);
    }
    // The stage drawn now, with the pointer where the frames leave it at rest.
    test::Pixels Drawn() {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 0, 0);
        app->OnUpdate(0.0f);
        app->Render();
        return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    }
    static std::size_t Differing(const test::Pixels& a, const test::Pixels& b) {
        if (a.width != b.width || a.height != b.height) return ~std::size_t{0};
        if (a.argb == b.argb) return 0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < a.argb.size(); ++i)
            count += test::ColorNear(a.argb[i], b.argb[i]) ? 0 : 1;
        return count;
    }
};

// Each number as each transform and the tint of what a script reaches, one at a time, and as
// what the camera's own members take at once and over time: drawn and hit-tested with it over
// frames, then put back (the camera reset); the stage then draws as it did.
TEST_F(ScriptNumbersTest, NumbersPastAnyPixelOnTheStageTheCameraAndObjectsDrawAsBeforeOncePutBack) {
    const char* const targets[] = {
        "Scene.GetObject('g').parent.parent.parent", // the stage's root
        "Scene.GetObject('g').parent.parent",        // the camera
        "Scene.GetLayer('Main').GetRootObject()",
        "Scene.GetObject('g')",
        "Scene.GetObject('img')",
        "Scene.GetObject('txt')",
        "Scene.GetObject('st')",
        "Scene.GetObject('sc')",
        "Scene.GetObject('clip')",
        "Scene.GetObject('cv')",
        "Scene.GetObject('gr')",
        "Scene.GetObject('hs')",
    };
    const char* const settings[] = {
        "o.size = Vector2($, $);",
        "o.size.x = $; o.size.y = 10;",
        "o.position = Vector2($, $);",
        "o.position.y = $;",
        "o.pivot = Vector2($, $);",
        "o.scale = $;",
        "o.rotation = $;",
        "o.size = Vector2($, $); o.scale = $; o.position = Vector2($, $);",
        "o.SetColor($, $, $, $);",
    };
    const char* const cameraMoves[] = {
        "Camera.zoom = $;",
        "Camera.pan = Vector2($, $);",
        "Camera.rotation = $;",
        "Camera.Transform(Vector2($, $), $, $);",
        "Camera.Transform(Vector2($, $), $, $, 0.05, false);", // a pan, a zoom and a turn over time
    };
    for (const Number& number : kNumbers) {
        Play();
        Frames(2);
        const test::Pixels before = Drawn();
        for (const char* target : targets) {
            SCOPED_TRACE(std::string(number.what) + ": " + target);
            for (const char* setting : settings) {
                const std::string statement = With(setting, number);
                SCOPED_TRACE(statement);
                Step(std::string("@o = ") + target + "; Keep(); " + statement);
                ASSERT_TRUE(Playing());
                Run("PutBack();");
            }
            EXPECT_EQ(Differing(Drawn(), before), 0u);
        }
        SCOPED_TRACE(std::string(number.what) + ": the camera's own members");
        for (const char* move : cameraMoves) {
            const std::string statement = With(move, number);
            SCOPED_TRACE(statement);
            Step(statement);
            Frames(5); // past the tweens' end
            ASSERT_TRUE(Playing());
            Run("Camera.Reset();");
        }
        EXPECT_EQ(Differing(Drawn(), before), 0u);
    }
}

// The picture's clipping, size, mask and tiling and the canvas's scroll as a script gives them.
const char* const kOrdinaryPicture =
    "Image@ i = cast<Image>(Scene.GetObject('img'));"
    "i.SetClipping(Vector4(0, 0, 4, 4)); i.size = Vector2(64, 64); i.SetTiling(2, 2);"
    "i.GetMask().SetRect(Vector4(0, 0, 2, 2)); i.GetMask().SetTiling(1, 1);"
    "cast<ScrollCanvas>(Scene.GetObject('sc')).Scroll(10, 10);";

// The points scripts look objects up at and the rectangles they clip and mask pictures with, each
// of a number past any pixel: nothing is found there, a hue that is no number is grey, and the
// picture and the scrolled canvas given their ordinary values again draw as before.
TEST_F(ScriptNumbersTest, PointsAndRectanglesOfSuchNumbersFindNothingAndPicturesDrawAsBeforeOnceGivenBack) {
    for (const Number& number : kNumbers) {
        SCOPED_TRACE(number.what);
        Play();
        Step(kOrdinaryPicture);
        const test::Pixels before = Drawn();
        lines.clear();
        Step(With(
            "Object@ at = Scene.GetLayer('Main').GetObjectAt($, $); log(at is null ? 'none' : at.name);"
            "@at = Scene.GetLayer('Main').GetObjectAt(Vector2($, 120)); log(at is null ? 'none' : at.name);",
            number));
        EXPECT_EQ(lines, (std::vector<std::string>{"none", "none"}));
        Step(With("Vector2 p = TransformToSceneCoord($, $); p = TransformToSceneCoord(Vector2(10, $));"
                  "p = TransformToObjectCoord(Scene.GetObject('img'), $, $);"
                  "p = TransformToObjectCoord(Scene.GetObject('img'), Vector2($, 10));",
                  number));
        lines.clear();
        Step(With("Color c = ColorFromHSL($, 1, 0.5); log('' + c.r + ',' + c.g + ',' + c.b);", number));
        EXPECT_EQ(lines, (std::vector<std::string>{"0.5,0.5,0.5"}));
        Step(With("Image@ i = cast<Image>(Scene.GetObject('img'));"
                  "i.SetClipping(Vector4($, $, $, $)); i.SetClipping(Vector4(0, 0, $, -$));"
                  "i.SetClipping(Vector4(-$, $, 10, 10)); Vector4 now = i.GetClipping(); i.SetTiling($, $);",
                  number));
        Step(With("Mask@ m = cast<Image>(Scene.GetObject('img')).GetMask(); m.SetRect(Vector4($, $, $, $));"
                  "m.SetRect(Vector4(-$, 0, $, $)); Vector4 now = m.GetRect(); m.SetTiling($, $);",
                  number));
        Step(With(
            "ScrollCanvas@ s = cast<ScrollCanvas>(Scene.GetObject('sc')); s.Scroll($, $); s.ScrollX(-$);",
            number));
        ASSERT_TRUE(Playing());
        Step(kOrdinaryPicture);
        EXPECT_EQ(Differing(Drawn(), before), 0u);
    }
}

// The page turning over while the stage's root has each number as its scale or size: the part of
// the page the leaf leaves is cut out of a transform that covers no pixel, the next page comes,
// and with the root put back it draws as the page drawn without such numbers.
TEST_F(ScriptNumbersTest, APageTurnsOverAStageOfSuchNumbersAndTheNextPageDrawsAsWithout) {
    const auto turn = [this](const std::string& setting) {
        Play();
        Step("@o = Scene.GetObject('g').parent.parent.parent; Keep(); " + setting + " Novel.NextPage();");
        for (int i = 0; i < 4; ++i)
            Frames(5); // drawn as the leaf turns, and past the turn
        ASSERT_TRUE(Playing());
        EXPECT_EQ(Story().GetCurrentPage()->GetName(), "Yard");
        // Entering the page centred the camera on the root as the script left it.
        Step("PutBack(); Camera.Reset();");
    };
    turn("");
    const test::Pixels without = Drawn();
    for (const Number& number : kNumbers) {
        for (const char* setting : {"o.size = Vector2($, $);", "o.scale = $;"}) {
            const std::string statement = With(setting, number);
            SCOPED_TRACE(std::string(number.what) + ": " + statement);
            turn(statement);
            EXPECT_EQ(Differing(Drawn(), without), 0u);
        }
    }
}

} // namespace
