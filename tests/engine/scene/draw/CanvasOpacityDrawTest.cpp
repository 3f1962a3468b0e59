// Groups drawn through their canvases against the same content drawn straight, pixel by pixel
// over a many-coloured ground: a smart canvas, a set, a canvas set, a canvas and a canvas inside
// a smart canvas, each holding translucent glass panels that overlap, a box's half-transparent
// border and text with soft edges. At opacity 1.2 (a fade stepped past its end) they draw as the
// content straight, at 0.999 (a fade's frame before its end) and 0.5 as that picture laid over
// the ground at that opacity, within the rounding of 8-bit blends; tinted, as the picture times
// the tint; added, as the picture added to the ground. Each translucent
// pixel once came out darkened by its own alpha a second time (the canvas held colour already
// multiplied by alpha, drawn by alpha again), and overlaps counted their alpha twice. A canvas
// over something opaque (a frozen picture of the stage) draws exactly as the content straight.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneDrawSupport.h"
#include "scene/objects/qrActiveContainer.h"

namespace scenedraw {
namespace {

// Two dark glass panels overlapping, a light grey border at half alpha and a line of text.
const char* const kContent = R"(<Image texture="glass" position="4,4" size="36,22"/>
    <Image texture="glass" position="22,12" size="36,22"/>
    <Border texture="rim" position="2,30" size="58,30"/>
    <Text font="DejaVu Sans" font-size="14" color="#F0C080" text="Gold" position="8,36" size="50,20"/>)";

std::string InState(const std::string& content) {
    return R"(<State name="s">)" + content + "</State>";
}

// What holds the content, by its element.
struct Group {
    const char* name;
    std::string xml;
};

const std::vector<Group>& Groups() {
    static const std::vector<Group> groups = {
        {"smart canvas", std::string(R"(<SmartCanvas size="64,64">)") + kContent + "</SmartCanvas>"},
        {"set", std::string(R"(<Set size="64,64" state="s">)") + InState(kContent) + "</Set>"},
        {"canvas set",
         std::string(R"(<CanvasSet canvas-size="64,64" state="s">)") + InState(kContent) + "</CanvasSet>"},
        {"canvas", std::string(R"(<Canvas canvas-size="64,64">)") + kContent + "</Canvas>"},
        {"canvas in a smart canvas",
         std::string(R"(<SmartCanvas size="64,64"><Canvas canvas-size="64,64">)") + kContent +
             "</Canvas></SmartCanvas>"},
    };
    return groups;
}

using Expected = std::function<std::uint32_t(unsigned x, unsigned y)>;

int Channel(std::uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Each colour channel of `a` and `b` through `combine`, kept to 0..255; opaque.
std::uint32_t Combined(std::uint32_t a, std::uint32_t b, const std::function<int(int, int, int)>& combine) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0, index = 0; shift < 24; shift += 8, ++index)
        out |= static_cast<std::uint32_t>(
                   std::clamp(combine(Channel(a, shift), Channel(b, shift), 2 - index), 0, 255))
               << shift;
    return out;
}

class CanvasOpacityDrawTest : public SceneDrawTest {
protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        AddQuadrants("ground");
        AddSolid("black", 0xFF000000u);
        AddSolid("glass", 0x99203060u);
        // A ring one texel wide at half alpha around a clear middle.
        const std::uint32_t R = 0x80858585u, O = kClear;
        AddTexture("rim", 4, 4, {R, R, R, R, R, O, O, R, R, O, O, R, R, R, R, R});
        ground = Make(R"(<Image texture="ground" size="64,64"/>)");
        black = Make(R"(<Image texture="black" size="64,64"/>)");
    }

    // The frame with `under` and then `object` (when given) drawn over the cleared target.
    test::Pixels Frame(qrObject& under, qrObject* object = nullptr) {
        Clear();
        under.Render();
        if (object) object->Render();
        return Read();
    }

    // The content straight: a smart canvas at full opacity, white and normally blended, which
    // draws its children directly.
    test::Pixels Straight(qrObject& under) {
        auto straight = Make(Groups().front().xml);
        const test::Pixels pixels = Frame(under, straight.get());
        EXPECT_EQ(dynamic_cast<qrActiveContainer&>(*straight).GetCanvas(), nullptr);
        return pixels;
    }

    // The group of `xml` with the colour `colour` (set as a script sets it, the float unclamped).
    std::unique_ptr<qrObject> Coloured(const std::string& xml, const qrColor& colour) {
        auto object = Make(xml);
        if (object) object->SetColor(colour);
        return object;
    }

    // Every pixel of `drawn` within `tolerance` of what `expected` gives for it.
    static void ExpectFrame(const test::Pixels& drawn, const Expected& expected, int tolerance) {
        int wrong = 0;
        std::string first;
        for (unsigned y = 0; y < drawn.height; ++y) {
            for (unsigned x = 0; x < drawn.width; ++x) {
                const std::uint32_t want = expected(x, y);
                if (test::ColorNear(drawn.At(x, y) | 0xFF000000u, want, tolerance)) continue;
                if (++wrong <= 3)
                    first += " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                             test::ColorText(drawn.At(x, y)) + " expected " + test::ColorText(want) + ";";
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels off:" << first;
    }

    std::unique_ptr<qrObject> ground;
    std::unique_ptr<qrObject> black;
};

TEST_F(CanvasOpacityDrawTest, AGroupDrawnThroughItsCanvasLooksAsItsContentDrawnStraight) {
    const test::Pixels under = Frame(*ground);
    const test::Pixels straight = Straight(*ground);
    // The content shows, with translucent pixels of many alphas over the ground.
    int shown = 0;
    for (std::size_t i = 0; i < under.argb.size(); ++i)
        shown += test::ColorNear(under.argb[i], straight.argb[i], 8) ? 0 : 1;
    ASSERT_GT(shown, 1000);

    // The picture at full laid over the ground at the opacity as it is packed: a byte, 0.999 at
    // 254 (which alone moves a dark pixel over a bright ground by most of a level), 1.2 at 255.
    const auto laid = [&](float alpha) -> Expected {
        const int packed = static_cast<int>(qrColor::ComponentByte(alpha));
        return [&straight, &under, packed](unsigned x, unsigned y) {
            return Combined(straight.At(x, y), under.At(x, y), [packed](int s, int u, int) {
                return u + static_cast<int>(std::lround((s - u) * packed / 255.0));
            });
        };
    };
    struct Opacity {
        float alpha;
        int tolerance;
    };
    // A canvas draws through its surface at full opacity too; 0.999 is a fade's frame before its
    // end, 1.2 a fade stepped past it. Laid over the ground below full, where two translucent
    // panels overlap a ground that shades from one colour to the next, the canvas's chain of
    // 8-bit blends and the straight one round apart by up to two levels.
    const Opacity opacities[] = {{1.0f, 1}, {0.999f, 2}, {1.2f, 1}, {0.5f, 2}};
    for (const Group& group : Groups()) {
        for (const Opacity& opacity : opacities) {
            SCOPED_TRACE(std::string(group.name) + " at " + std::to_string(opacity.alpha));
            auto object = Coloured(group.xml, qrColor(1.0f, 1.0f, 1.0f, opacity.alpha));
            ASSERT_NE(object, nullptr);
            ExpectFrame(Frame(*ground, object.get()), laid(opacity.alpha), opacity.tolerance);
            if (auto* smart = dynamic_cast<qrActiveContainer*>(object.get());
                smart && opacity.alpha != 1.0f) {
                EXPECT_NE(smart->GetCanvas(), nullptr); // drawn through its canvas
            }
        }
    }
}

// On black the content straight is its picture premultiplied: a tint multiplies it, channel by
// channel; added to the ground, the picture adds to it.
TEST_F(CanvasOpacityDrawTest, ATintedOrAddedGroupIsItsPictureTintedOrAdded) {
    const test::Pixels picture = Straight(*black);
    const test::Pixels under = Frame(*ground);
    const float tint[3] = {1.0f, 0.5f, 0.25f};
    for (const Group& group : Groups()) {
        SCOPED_TRACE(group.name);
        auto tinted = Coloured(group.xml, qrColor(tint[0], tint[1], tint[2], 1.0f));
        ASSERT_NE(tinted, nullptr);
        ExpectFrame(
            Frame(*black, tinted.get()),
            [&](unsigned x, unsigned y) {
                return Combined(picture.At(x, y), 0, [&](int p, int, int index) {
                    return static_cast<int>(p * tint[index] + 0.5f);
                });
            },
            2);

        auto added = Coloured(group.xml, qrColor(1.0f, 1.0f, 1.0f, 0.999f));
        added->SetBlending(kBlendAdditive);
        ExpectFrame(
            Frame(*ground, added.get()),
            [&](unsigned x, unsigned y) {
                return Combined(picture.At(x, y), under.At(x, y), [](int p, int u, int) { return p + u; });
            },
            2);
    }
}

// A canvas whose content starts with something opaque holds an opaque picture (a frozen picture
// of the stage): it draws exactly as the same content straight.
TEST_F(CanvasOpacityDrawTest, ACanvasOverSomethingOpaqueDrawsExactlyAsItsContent) {
    const std::string content = R"(<Image texture="ground" size="64,64"/>)" + std::string(kContent);
    auto straight = Make(R"(<SmartCanvas size="64,64">)" + content + "</SmartCanvas>");
    auto canvas = Make(R"(<Canvas canvas-size="64,64">)" + content + "</Canvas>");
    const test::Pixels expected = Frame(*black, straight.get());
    ExpectFrame(
        Frame(*black, canvas.get()), [&](unsigned x, unsigned y) { return expected.At(x, y) | 0xFF000000u; },
        0);
}

} // namespace
} // namespace scenedraw
