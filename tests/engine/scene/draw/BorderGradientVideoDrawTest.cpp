// Borders, gradients and video images drawn and read back: border corners keeping their size
// while the middle stretches, gradient stops along each direction and a gradient fading out
// under its tint, and a video channel's picture shown by a video image.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "SceneDrawSupport.h"
#include "core/qrVideoNotifier.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/objects/qrBorder.h"
#include "scene/objects/qrGradient.h"
#include "scene/objects/qrVideoImage.h"
#include "video/qrVideoPlayerBank.h"

namespace scenedraw {
namespace {

using BorderGradientVideoDrawTest = SceneDrawTest;

// Mixes red, green and blue separately and always returns an opaque colour. Rounding matters
// because a plain cast would cut downwards: at t = 0.25 a channel going from 0 to 255 gives 63.75,
// so 64, and one going from 255 to 0 gives 191.25, so 191.
std::uint32_t Lerp(std::uint32_t from, std::uint32_t to, float t) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF);
        const float b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

TEST_F(BorderGradientVideoDrawTest, BorderCornersKeepTheirSizeWhileTheMiddleStretches) {
    // Four solid quadrants of 4 by 4 texels. The corner size is half the texture, also 4, so each
    // drawn corner shows exactly one colour.
    std::vector<std::uint32_t> texels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels[static_cast<std::size_t>(y * 8 + x)] =
                y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kYellow);
    AddTexture("frame", 8, 8, texels);
    // The middle samples the texels around the centre: an even mix of their colours.
    const std::uint32_t topEdge = 0xFF808000u, leftEdge = 0xFF800080u, centre = 0xFF808040u;
    // The centre mixes all four quadrants: red and green are each present in two of them, giving
    // 127.5 or 0x80, and blue in one, giving 63.75 or 0x40. At 48 by 24 the right corners cover x
    // 44 to 48 and the lower ones y 20 to 24, so the probes at 46 and 22 fall inside them, while x
    // 49 is already past the border.
    ExpectDrawn(
        {
            {R"(<Border texture="frame" size="48,24"/>)",
             {{1, 1, kRed},
              {46, 1, kGreen},
              {1, 22, kBlue},
              {46, 22, kYellow},
              {24, 1, topEdge},
              {1, 12, leftEdge},
              {24, 12, centre},
              {49, 12, kGrey}}},
            {R"(<Border texture="frame" size="20,60"/>)",
             {{1, 1, kRed},
              {18, 1, kGreen},
              {1, 58, kBlue},
              {18, 58, kYellow},
              {1, 30, leftEdge},
              {10, 30, centre}}},
        },
        3);
}

TEST_F(BorderGradientVideoDrawTest, BorderCornersAreHalfTheTextureButNoMoreThanHalfTheSmallerSide) {
    AddTexture("big", 64, 64, std::vector<std::uint32_t>(64 * 64, kWhite));
    struct Case {
        const char* xml;
        float corner;
    };
    // The corner is the smaller of half the texture, 64 / 2 = 32, and half the shorter side. 300
    // by 100 allows 50, so 32 stands; 40 by 100 limits it to 20, and 30 by 10 to 5.
    const Case cases[] = {{R"(<Border texture="big" size="300,100"/>)", 32},
                          {R"(<Border texture="big" size="40,100"/>)", 20},
                          {R"(<Border texture="big" size="30,10"/>)", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto object = Make(c.xml);
        auto* border = dynamic_cast<qrBorder*>(object.get());
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->GetCornerSize(), c.corner);
        // Nothing is rendered in this test, so the vertices are built by hand before they are
        // read.
        border->UpdateGeometry();
        qrGeometry& geometry = border->GetGeometry();
        // Must stop the test on a mismatch, because the vertices below are dereferenced by index.
        ASSERT_EQ(geometry.GetVertexCount(), 24u);
        EXPECT_EQ(geometry.GetVertex(2)->x, c.corner);
        EXPECT_EQ(geometry.GetVertex(4)->x, border->GetWidth() - c.corner);
        // Equality is allowed: at 30 by 10 the two corners of 5 use up the whole height and leave
        // a middle row of zero height.
        EXPECT_GE(geometry.GetVertex(9)->y, geometry.GetVertex(8)->y); // the middle row never turns over
    }
}

TEST_F(BorderGradientVideoDrawTest, GradientStopsAlongEachDirection) {
    struct Case {
        const char* xml;
        bool vertical;
        bool reversed;
    };
    // All four cases describe the same red, green, blue run. The first gives its ends as stops at
    // 0 and 1, the others through "from" and "to" with one stop between them.
    const Case cases[] = {
        {R"(<Gradient size="64,64"><Stop position="0" color="#FF0000"/><Stop position="0.5" color="#00FF00"/>
            <Stop position="1" color="#0000FF"/></Gradient>)",
         false, false},
        {R"(<Gradient size="64,64" direction="left" from="#FF0000" to="#0000FF"><Stop position="0.5" color="#00FF00"/>
            </Gradient>)",
         false, true},
        {R"(<Gradient size="64,64" direction="down" from="#FF0000" to="#0000FF"><Stop position="0.5" color="#00FF00"/>
            </Gradient>)",
         true, false},
        {R"(<Gradient size="64,64" direction="up" from="#FF0000" to="#0000FF"><Stop position="0.5" color="#00FF00"/>
            </Gradient>)",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Clear();
        auto gradient = Make(c.xml);
        gradient->Render();
        std::vector<Probe> probes;
        for (int i : {2, 16, 31, 40, 61}) {
            // Pixel i's centre lies at i + 0.5 along the strip.
            float t = (static_cast<float>(i) + 0.5f) / 64.0f;
            // "left" and "up" start the run at the far edge, so the position is mirrored before
            // the colour is looked up.
            if (c.reversed) t = 1.0f - t;
            // Each half of the strip is its own blend, so t is stretched to 0..1 within it. Pixel
            // 16 has t = 16.5 / 64 = 0.258, which is 0.516 of the way from red to green: red 124,
            // green 131. Mirrored, t is 0.742, or 0.484 of the way from green to blue.
            const std::uint32_t colour =
                t < 0.5f ? Lerp(kRed, kGreen, t * 2) : Lerp(kGreen, kBlue, (t - 0.5f) * 2);
            // The colour changes along one axis only, so the other coordinate can be a fixed 20.
            probes.push_back(c.vertical ? Probe{20, i, colour} : Probe{i, 20, colour});
        }
        ExpectColours(probes, 3);
    }
}

TEST_F(BorderGradientVideoDrawTest, AGradientOfTheTintAloneFadesOutWithIt) {
    auto object = Make(R"(<Gradient size="32,32" color="#FF0000"/>)");
    object->Render();
    ExpectColours({{16, 16, kRed}, {40, 16, kGrey}});

    // Fades from opaque to clear over one second, so the two updates of 0.5 land on the middle and
    // the end.
    object->AddModifier(new qrObjectModAlpha(1.0f, 0.0f, 1.0f));
    object->Update(0.5f);
    // Translucent pixels blend with what is already there; without clearing, the red of the
    // previous drawing would show through instead of the grey.
    Clear();
    object->Render();
    // Half red over grey 200: red is (255 + 200) / 2 = 227.5, or 0xE4, and green and blue are 200
    // / 2 = 100, or 0x64.
    ExpectColours({{16, 16, 0xFFE46464u}}, 3);
    object->Update(0.5f);
    Clear();
    object->Render();
    ExpectColours({{16, 16, kGrey}});
    // The stops themselves were never touched.
    auto* gradient = dynamic_cast<qrGradient*>(object.get());
    // The XML names no stop colours, so they are white and the red came from the tint alone. The
    // fade must likewise act on the tint and leave them opaque.
    for (const auto& stop : gradient->GetStops())
        EXPECT_EQ(stop.second, qrColor(1, 1, 1, 1));
}

TEST_F(BorderGradientVideoDrawTest, AVideoImageShowsItsChannelsPicture) {
    std::string error;
    ASSERT_TRUE(test::WriteClip("clip.mkv", {.width = 32, .height = 24, .sound = false}, &error)) << error;
    auto object = Make(R"(<Video channel="1" position="8,8"/>)");
    auto* video = dynamic_cast<qrVideoImage*>(object.get());
    ASSERT_NE(video, nullptr);
    qrVideoPlayer* player = qrVideoPlayerBank::Instance()->GetChannel(1);
    ASSERT_TRUE(player->Load("clip.mkv", true));
    // The channel announces its texture; the image takes it and the video's size.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool shown = false;
    // The picture does not arrive at a known moment, so the channel is updated and the image
    // redrawn until it appears or five seconds have passed.
    while (!shown && std::chrono::steady_clock::now() < until) {
        qrVideoPlayerBank::Instance()->UpdateAll();
        Clear();
        video->Render();
        const std::uint32_t top = Read().At(12, 12);
        // Both conditions are needed: the bare grey ground has red 200 and would pass the first,
        // but its blue of 200 fails the second.
        shown = ((top >> 16) & 0xFF) > 150 && (top & 0xFF) < 80;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(shown) << test::ColorText(Read().At(12, 12));
    EXPECT_EQ(video->GetSize(), (qrVector2{32, 24}));
    // The image covers y 8 to 32, so row 28 lies in the lower half of the picture, where blue
    // dominates. The tolerance of 12 leaves room for the colour changes of video coding.
    const std::uint32_t bottom = Read().At(12, 28);
    EXPECT_NEAR(static_cast<int>((bottom >> 16) & 0xFF), 40, 12);
    EXPECT_NEAR(static_cast<int>(bottom & 0xFF), 200, 12);
    // Placed at 8 with a width of 32, the image ends at x 40; both probes lie just outside it.
    ExpectColours({{4, 4, kGrey}, {41, 12, kGrey}});

    // Stopping another channel leaves this picture; closing its own drops it.
    qrVideoPlayerBank::Instance()->GetChannel(0)->Stop();
    EXPECT_NE(video->GetTexture(), nullptr);
    player->Close();
    // The texture has to be gone as soon as Close returns, with no further UpdateAll.
    EXPECT_EQ(video->GetTexture(), nullptr);
    // `player` came from the bank and must not be used after this. The notifier is destroyed last,
    // once the bank and the image are both gone.
    qrVideoPlayerBank::Destroy();
    object.reset();
    qrVideoNotifier::Destroy();
}

} // namespace
} // namespace scenedraw
