// A translucent smart canvas draws through its internal canvas at the scale it is shown: after
// the stage's scale changes once (a window resized, full screen), after the stage is drawn once
// at a save picture's scale, and through a zoom in motion, which makes a few surfaces and not one
// a frame. Sharp is judged against the same content drawn opaque (directly, without a canvas):
// every pixel of the translucent draw is that one's half over the background.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SceneDrawSupport.h"
#include "render/qrDXRenderSurface.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrContainer.h"
#include "scene/objects/qrContainerImage.h"

namespace scenedraw {
namespace {

// The object is placed at 5,5 and 10 x 10 in its parent, so every scale below draws it on whole
// pixels. The scales are fractions of an odd denominator (1.2 is 6/5), so no pixel's centre falls
// on the boundary of two texels, where drawing directly and through a surface may pick either.
constexpr float kAt = 5.0f;
constexpr float kExtent = 10.0f;

// Pixelated red and blue texels, one a pixel at scale 1: magnifying a surface made for a smaller
// scale blends them, reducing one made for twice the scale does not.
constexpr const char* kChecker = R"(<Image texture="checker" size="10,10" pixelated="true"/>)";

std::string SmartCanvas(const std::string& attributes) {
    return R"(<SmartCanvas position="5,5" size="10,10" )" + attributes + ">" + kChecker + "</SmartCanvas>";
}

// What is drawn through a canvas at opacity 0.5 (the `{}` of the element), from the plain smart
// canvas to the other smart canvases that take the same path.
struct Content {
    const char* name;
    std::string xml;
};

std::vector<Content> Contents() {
    return {
        {"smart canvas", SmartCanvas("{}")},
        {"mirrored and flipped", SmartCanvas(R"(mirror="true" flip="true" {})")},
        // Half of the 20 pixels of content scrolled out to the left: the checker's right half
        // beside green.
        {"scroll canvas", R"(<ScrollCanvas position="5,5" size="10,10" scroll-position="0.5,0" {}>)" +
                              std::string(kChecker) +
                              R"(<Image texture="green" position="10,0" size="10,10"/></ScrollCanvas>)"},
        {"set", R"(<Set position="5,5" size="10,10" state="a" {}><State name="a">)" + std::string(kChecker) +
                    "</State></Set>"},
    };
}

std::string WithOpacity(std::string xml, const char* opacity) {
    xml.replace(xml.find("{}"), 2, std::string("opacity=\"") + opacity + "\"");
    return xml;
}

class CanvasScaleDrawTest : public SceneDrawTest {
protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        std::vector<std::uint32_t> checker(10 * 10);
        for (unsigned y = 0; y < 10; ++y)
            for (unsigned x = 0; x < 10; ++x)
                checker[y * 10 + x] = (x + y) % 2 == 0 ? kRed : kBlue;
        AddTexture("checker", 10, 10, checker);
        AddSolid("green", kGreen);
    }

    // The stage: a group at the top left whose scale is the stage's fit, holding the object.
    struct Stage {
        std::unique_ptr<qrContainer> root = std::make_unique<qrContainer>("Stage");
        qrObject* object = nullptr;
        qrContainerImage* Canvas() const {
            auto* smart = dynamic_cast<qrActiveContainer*>(object);
            return smart ? smart->GetCanvas() : nullptr;
        }
        int SurfaceWidth() const { return Canvas() ? Canvas()->GetCanvasWidth() : 0; }
    };
    Stage MakeStage(const std::string& xml) {
        Stage stage;
        stage.object = stage.root->AddChild(Make(xml).release());
        return stage;
    }
    test::Pixels Draw(Stage& stage, float scale) {
        stage.root->SetScale(scale);
        Clear();
        stage.root->Render();
        return Read();
    }

    // The object's square at `scale`, drawn opaque.
    test::Pixels Opaque(const Content& content, float scale) {
        Stage stage = MakeStage(WithOpacity(content.xml, "1"));
        const test::Pixels drawn = Draw(stage, scale);
        EXPECT_EQ(stage.Canvas(), nullptr);
        return drawn;
    }

    // Whether every pixel of the object's square (and one around it) in `drawn` is the opaque
    // draw's half over the grey background; the first pixel that is not is reported.
    static testing::AssertionResult HalfOf(const test::Pixels& drawn, const test::Pixels& opaque,
                                           float scale) {
        const int from = static_cast<int>(kAt * scale) - 1;
        const int to = static_cast<int>((kAt + kExtent) * scale) + 1;
        for (int y = from; y < to; ++y)
            for (int x = from; x < to; ++x) {
                const auto at = [&](const test::Pixels& p) {
                    return p.At(static_cast<unsigned>(x), static_cast<unsigned>(y));
                };
                std::uint32_t half = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const std::uint32_t o = (at(opaque) >> shift) & 0xFF;
                    const std::uint32_t g = (kGrey >> shift) & 0xFF;
                    half |= ((o + g + 1) / 2) << shift;
                }
                if (!test::ColorNear(at(drawn), half, 3))
                    return testing::AssertionFailure()
                           << "at " << x << "," << y << ": " << test::ColorText(at(drawn))
                           << ", the opaque draw's half is " << test::ColorText(half);
            }
        return testing::AssertionSuccess();
    }
};

// The stage drawn at one scale, then at another from then on (a resize, full screen, a save's
// picture drawn first): sharp from the draw the rule allows (the first, or the one after it), and
// the surface made for the scale shown once the scale has held for two draws.
struct ScaleChange {
    const char* name;
    float before;
    float after;
    // The draw at `after` from which the picture is sharp: 0 is the first.
    int sharpFrom;
};

TEST_F(CanvasScaleDrawTest, ATranslucentCanvasIsSharpAgainAfterTheStageScaleChanges) {
    const ScaleChange changes[] = {
        // Magnified by more than a quarter: made again at once.
        {"window made twice as large (full screen)", 1.0f, 2.0f, 0},
        {"grown by 60 %", 1.0f, 1.6f, 0},
        // Magnified by a quarter at most: soft for one draw, made again when the scale holds.
        {"grown by 20 %", 1.0f, 1.2f, 1},
        // Reduced, the larger surface stays sharp (here, where each texel is whole in it); it is
        // made smaller when the scale holds.
        {"window made half as large", 2.0f, 1.0f, 0},
        {"window made a little smaller", 1.2f, 1.0f, 1},
        // The save's picture (256 pixels across an 800 pixel stage) drawn before the screen: the
        // small surface is magnified past the limit, so the screen's first draw makes it again.
        {"save picture drawn first", 0.32f, 1.0f, 0},
        {"save picture drawn first, at full screen", 0.32f, 2.0f, 0},
    };
    for (const Content& content : Contents()) {
        for (const ScaleChange& change : changes) {
            SCOPED_TRACE(std::string(content.name) + ": " + change.name);
            const test::Pixels opaque = Opaque(content, change.after);
            Stage stage = MakeStage(WithOpacity(content.xml, "0.5"));
            Draw(stage, change.before);
            ASSERT_NE(stage.Canvas(), nullptr);
            for (int draw = 0; draw < 3; ++draw) {
                const test::Pixels drawn = Draw(stage, change.after);
                if (draw >= change.sharpFrom)
                    EXPECT_TRUE(HalfOf(drawn, opaque, change.after)) << "draw " << draw;
            }
            EXPECT_EQ(stage.SurfaceWidth(), static_cast<int>(kExtent * change.after));
            EXPECT_FLOAT_EQ(stage.Canvas()->GetContentScale(), change.after);
        }
    }
}

TEST_F(CanvasScaleDrawTest, TheStageDrawnOnceForASavePictureLeavesTheScreensCanvasAsItWas) {
    for (const float screen : {1.0f, 2.0f}) {
        SCOPED_TRACE(screen);
        const Content content = Contents().front();
        const test::Pixels opaque = Opaque(content, screen);
        Stage stage = MakeStage(WithOpacity(content.xml, "0.5"));
        EXPECT_TRUE(HalfOf(Draw(stage, screen), opaque, screen));
        const qrDXRenderSurface* surface = stage.Canvas()->GetRenderSurface();
        ASSERT_NE(surface, nullptr);
        // The picture: drawn from the screen's surface, reduced.
        Draw(stage, 0.32f);
        EXPECT_EQ(stage.Canvas()->GetRenderSurface(), surface);
        EXPECT_EQ(stage.SurfaceWidth(), static_cast<int>(kExtent * screen));
        // The frames after it: sharp, and no surface made for them.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(HalfOf(Draw(stage, screen), opaque, screen)) << "frame " << frame;
            EXPECT_EQ(stage.Canvas()->GetRenderSurface(), surface);
        }
    }
}

// A camera's "scale" tween over a second, stepped a frame at a time and drawn after each step.
struct Zoom {
    const char* name;
    float from;
    float to;
    // At most this many surfaces are made on the way, the first one included.
    int surfaces;
};

TEST_F(CanvasScaleDrawTest, AZoomInMotionMakesAFewSurfacesAndEndsSharpAtItsScale) {
    const Zoom zooms[] = {
        // Made at the first frame's scale, again past every quarter of growth on the way (1.27,
        // 1.59, 1.99 ...), then once stopped at its end.
        {"zoom in to twice", 1.0f, 2.0f, 5},
        {"zoom in to three times", 1.0f, 3.0f, 7},
        // Reduced, only past a halving on the way, then once stopped.
        {"zoom out to 60 %", 2.0f, 0.6f, 4},
    };
    for (const bool sine : {false, true}) {
        for (const Zoom& zoom : zooms) {
            SCOPED_TRACE(std::string(zoom.name) + (sine ? ", eased" : ", linear"));
            const Content content = Contents().front();
            const test::Pixels opaque = Opaque(content, zoom.to);
            Stage stage = MakeStage(WithOpacity(content.xml, "0.5"));
            stage.root->SetScale(zoom.from);
            stage.root->AddModifier(new qrObjectModScale(zoom.from, zoom.to, 1.0f, sine));
            int made = 0;
            const qrDXRenderSurface* surface = nullptr;
            int width = 0;
            test::Pixels drawn;
            for (int frame = 0; frame < 75; ++frame) {
                stage.root->Update(1.0f / 60.0f);
                Clear();
                stage.root->Render();
                drawn = Read();
                ASSERT_NE(stage.Canvas(), nullptr);
                if (stage.Canvas()->GetRenderSurface() != surface || stage.SurfaceWidth() != width) ++made;
                surface = stage.Canvas()->GetRenderSurface();
                width = stage.SurfaceWidth();
            }
            EXPECT_FLOAT_EQ(stage.root->GetScale(), zoom.to);
            EXPECT_GE(made, 2);
            EXPECT_LE(made, zoom.surfaces);
            EXPECT_EQ(width, static_cast<int>(kExtent * zoom.to));
            EXPECT_TRUE(HalfOf(drawn, opaque, zoom.to));
        }
    }
}

// The rule alone: the scale the surface was made for, the last draw's, the one shown now.
TEST(CanvasScaleRuleTest, SaysWhenAFollowedCanvasMakesItsSurfaceAgain) {
    struct Row {
        float madeFor, lastDrawn, shown;
        bool refits;
    };
    const Row rows[] = {
        {1.0f, 1.0f, 1.0f, false},  // as made
        {1.0f, 1.0f, 2.0f, true},   // magnified past a quarter: at once
        {1.0f, 1.0f, 1.2f, false},  // magnified less: not yet
        {1.0f, 1.2f, 1.2f, true},   // ... and once it holds
        {1.0f, 1.0f, 0.32f, false}, // a jump down (a save's picture): kept
        {1.0f, 0.32f, 0.32f, true}, // ... unless the scale holds there
        {1.0f, 0.55f, 0.45f, true}, // a zoom moving out past a halving
        {1.0f, 0.6f, 0.55f, false}, // ... not before it
        {1.0f, 1.3f, 1.31f, true},  // a zoom moving in past a quarter
        {0.32f, 0.32f, 1.0f, true}, // the screen's draw after a picture drawn first
        {1.0f, 1.0f, 0.0f, false},  // no scale to make a surface for
        {1.0f, 1.0f, -2.0f, false}, // (the canvas passes the absolute value)
        {1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), false},
        {1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), false},
        // Made for a scale that was no number: the first scale that holds.
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qrContainerImage::ScaleRefits(row.madeFor, row.lastDrawn, row.shown), row.refits)
            << row.madeFor << " " << row.lastDrawn << " " << row.shown;
}

} // namespace
} // namespace scenedraw
