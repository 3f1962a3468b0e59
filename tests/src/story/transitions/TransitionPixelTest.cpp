// Page transitions as the reader sees them: frames drawn offscreen while a story goes from a
// red page to a blue one, read back at points whose colour the transition's geometry implies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "TransitionTestSupport.h"

namespace {

using transitiontest::kBlue;
using transitiontest::kGreen;
using transitiontest::kRed;

constexpr std::uint32_t kYellow = 0xFFFFFF00u;

// A point of the frame and the colour it must have.
struct Point {
    unsigned x, y;
    std::uint32_t color;
    int tolerance = 3;
};

class TransitionPixelTest : public transitiontest::StoryFixture {
protected:
    // The story goes from the red page to the blue one through `type` (time 1, colour green),
    // advances `at` seconds, and one frame is drawn. Each page has a 40 x 40 marker in its
    // top-left corner: green on the outgoing page, yellow on the incoming one.
    test::Pixels FrameAt(const std::string& type, float at, const std::string& color = "#00FF00") {
        test::WriteFile("green.png", test::EncodePng(2, 2, std::vector<std::uint32_t>(4, kGreen)));
        test::WriteFile("yellow.png", test::EncodePng(2, 2, std::vector<std::uint32_t>(4, kYellow)));
        resources =
            R"(<Texture name="green" source="green.png"/><Texture name="yellow" source="yellow.png"/>)";
        Start(R"(<Transition type=")" + type + R"(" time="1" color=")" + color + R"(" pause="false"/>)", "",
              R"(<Image name="Marker" texture="green" position="0,0" size="40,40"/>)",
              R"(<Image name="Marker" texture="yellow" position="0,0" size="40,40"/>)");
        GoToYard();
        EXPECT_TRUE(Renderer().IsRunning());
        if (at > 0.0f) app->OnUpdate(at);
        return Frame();
    }
    // Mostly the colour's one channel (a shaded page): that channel above 0xA0, the others
    // below 0x20.
    static void ExpectShaded(const test::Pixels& frame, const std::string& what,
                             std::initializer_list<Point> points) {
        for (const Point& p : points) {
            const std::uint32_t actual = frame.At(p.x, p.y);
            for (int shift : {0, 8, 16}) {
                const bool lit = (p.color >> shift & 0xFF) != 0;
                const std::uint32_t channel = actual >> shift & 0xFF;
                EXPECT_TRUE(lit ? channel > 0xA0 : channel < 0x20)
                    << what << " at " << p.x << "," << p.y << ": " << test::ColorText(actual)
                    << " not a shade of " << test::ColorText(p.color);
            }
        }
    }
    static void Expect(const test::Pixels& frame, const std::string& what,
                       std::initializer_list<Point> points) {
        ASSERT_EQ(frame.width, 800u);
        for (const Point& p : points)
            EXPECT_TRUE(test::ColorNear(frame.At(p.x, p.y), p.color, p.tolerance))
                << what << " at " << p.x << "," << p.y << ": " << test::ColorText(frame.At(p.x, p.y))
                << " expected " << test::ColorText(p.color);
    }
};

TEST_F(TransitionPixelTest, ImageTransitionsAtHalfTime) {
    // The outgoing page half faded over the incoming one.
    Expect(FrameAt("cross", 0.5f), "cross", {{400, 300, 0xFF80007F}, {700, 500, 0xFF80007F}});
    app.reset();
    // The outgoing page brightened to white; the colour over it, opaque whatever its own alpha.
    Expect(FrameAt("flash", 0.5f), "flash", {{400, 300, 0xFFFFFFFF}, {790, 590, 0xFFFFFFFF}});
    app.reset();
    Expect(FrameAt("color", 0.5f), "color", {{400, 300, kGreen}, {5, 595, kGreen}});
    app.reset();
    Expect(FrameAt("color", 0.5f, "#8000FF00"), "half-transparent color", {{400, 300, kGreen}});
}

TEST_F(TransitionPixelTest, PageTurnsShowTheOutgoingLeafThenTheIncomingOne) {
    // A quarter in (s = sin(pi / 8)): the still left half is shaded from white at its edge to
    // grey 157 at the spine; the right half's leaf, squeezed towards the spine, still shows the
    // outgoing page; beyond its edge (x = 800 * (1 - s), about 494) the incoming page.
    const test::Pixels early = FrameAt("turn-right", 0.25f);
    Expect(early, "turn-right at 0.25", {{200, 300, 0xFFCE0000}, {700, 300, kBlue}, {550, 100, kBlue}});
    ExpectShaded(early, "turn-right at 0.25", {{470, 300, kRed}});
    app.reset();
    // Three quarters in: the leaf lies over most of the left half and shows the incoming page.
    const test::Pixels late = FrameAt("turn-right", 0.75f);
    Expect(late, "turn-right at 0.75", {{30, 300, 0xFFED0000}, {600, 300, kBlue}});
    ExpectShaded(late, "turn-right at 0.75", {{200, 300, kBlue}, {395, 10, kBlue}});
    // The leaf stretches the incoming page's left half from its edge (x = 61) to the spine: the
    // incoming page's marker lies at its top edge, the outgoing page's beside it.
    ExpectShaded(late, "turn-right at 0.75", {{75, 15, kYellow}, {75, 580, kBlue}, {30, 15, kGreen}});
}

TEST_F(TransitionPixelTest, AFlipShowsTheIncomingPageInTheCutCorner) {
    // Half way the fold runs from the top-left corner down at 45 degrees; the flap lies below it.
    const test::Pixels frame = FrameAt("flip", 0.5f);
    Expect(frame, "flip", {{700, 100, kBlue}, {790, 10, kBlue}, {790, 590, kBlue}});
    ExpectShaded(frame, "flip", {{100, 500, kRed}, {300, 590, kRed}, {10, 300, kRed}});
}

TEST_F(TransitionPixelTest, AWipeUncoversTheIncomingPageBehindItsBand) {
    // South at half time: the band, half the page deep, runs from y = 150 (clear) to y = 450.
    Expect(FrameAt("gradcross-s", 0.5f), "gradcross-s",
           {{400, 100, kBlue}, {400, 550, kRed}, {400, 300, 0xFF80007F, 6}, {20, 375, 0xFFC0003F, 6}});
    app.reset();
    // West, a quarter in: the colour comes in from the right, graded from x = 600 to x = 200.
    Expect(FrameAt("gradcolor-w", 0.25f), "gradcolor-w",
           {{100, 300, kRed}, {700, 300, kGreen}, {400, 300, 0xFF807F00, 6}});
}

TEST_F(TransitionPixelTest, ACapturedPageKeepsItsTopLeftCornerTopLeft) {
    for (const char* type : {"cross", "turn-left", "gradcross-e"}) {
        Expect(FrameAt(type, 0.0f), type,
               {{10, 10, kGreen}, {60, 60, kRed}, {10, 590, kRed}, {790, 10, kRed}});
        app.reset();
    }
}

TEST_F(TransitionPixelTest, TheFrameInWhichATransitionEndsShowsTheLiveScene) {
    const test::Pixels frame = FrameAt("color", 1.0f);
    EXPECT_FALSE(Renderer().IsRunning());
    Expect(frame, "after", {{10, 10, kYellow}, {60, 60, kBlue}, {400, 300, kBlue}, {790, 590, kBlue}});
}

} // namespace
