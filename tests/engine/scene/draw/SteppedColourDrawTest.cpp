// Colours stepped past their ends, drawn and read back: the plainest scripted fade, an opacity
// lowered by 0.15 each frame from 1 while it is above 0, ends at -0.05 and must draw nothing;
// one raised by 0.3 from 0 while it is below 1 ends at 1.2 and must draw at full strength (the
// low eight bits of the packed bytes once drew them at 96 % and at a fifth). The steps are taken
// as a script takes them, one SetColor a frame with the float unclamped, and drawn each frame;
// an image, a border, a gradient, a canvas and a smart canvas (drawn through its internal canvas
// while its colour is not opaque white), and a tint's colour stepped the same way.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SceneDrawSupport.h"
#include "scene/objects/qrActiveContainer.h"

namespace scenedraw {
namespace {

using SteppedColourDrawTest = SceneDrawTest;

// A component of the object's colour stepped from `start` by `step` a frame until it is no longer
// above 0 (going down) or below 1 (going up), and what its centre then shows.
struct SteppedCase {
    const char* name;
    std::string xml;
    int component; // 0 red, 1 green, 2 blue, 3 opacity
    float start, step;
    float ends; // where the steps stop, about
    std::uint32_t texture;
    std::uint32_t centre; // what is drawn at the end
};

float& Component(qrColor& colour, int index) {
    return index == 0 ? colour.r : index == 1 ? colour.g : index == 2 ? colour.b : colour.a;
}

constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

const char* const kImage = R"(<Image texture="solid" position="16,16" size="32,32"/>)";
const char* const kBorder = R"(<Border texture="solid" position="16,16" size="32,32"/>)";
const char* const kCanvas =
    R"(<Canvas position="16,16" canvas-size="32,32"><Image texture="solid" size="32,32"/></Canvas>)";
const char* const kSmartCanvas =
    R"(<SmartCanvas position="16,16" size="32,32"><Image texture="solid" size="32,32"/></SmartCanvas>)";

TEST_F(SteppedColourDrawTest, AColourSteppedPastItsEndDrawsAsTheEndItPassed) {
    const float kOut = -0.15f, kIn = 0.3f;
    const std::string kGradient = R"(<Gradient position="16,16" size="32,32" from="#FF0000" to="#FF0000"/>)";
    const SteppedCase cases[] = {
        {"image faded out", kImage, 3, 1.0f, kOut, -0.05f, kRed, kGrey},
        {"image faded in", kImage, 3, 0.0f, kIn, 1.2f, kRed, kRed},
        {"border faded out", kBorder, 3, 1.0f, kOut, -0.05f, kRed, kGrey},
        {"border faded in", kBorder, 3, 0.0f, kIn, 1.2f, kRed, kRed},
        {"gradient faded out", kGradient, 3, 1.0f, kOut, -0.05f, kWhite, kGrey},
        {"gradient faded in", kGradient, 3, 0.0f, kIn, 1.2f, kWhite, kRed},
        {"canvas faded out", kCanvas, 3, 1.0f, kOut, -0.05f, kRed, kGrey},
        {"canvas faded in", kCanvas, 3, 0.0f, kIn, 1.2f, kRed, kRed},
        {"smart canvas faded out", kSmartCanvas, 3, 1.0f, kOut, -0.05f, kRed, kGrey},
        {"smart canvas faded in", kSmartCanvas, 3, 0.0f, kIn, 1.2f, kRed, kRed},
        // A tint's colour the same way: green taken out of white leaves magenta, red raised from
        // a cyan tint leaves white (its low bits drew 0xF4 green and 0x32 red).
        {"image's green taken out", kImage, 1, 1.0f, kOut, -0.05f, kWhite, kMagenta},
        {"image's red raised", kImage, 0, 0.0f, kIn, 1.2f, kWhite, kWhite},
        {"smart canvas's green taken out", kSmartCanvas, 1, 1.0f, kOut, -0.05f, kWhite, kMagenta},
        {"smart canvas's red raised", kSmartCanvas, 0, 0.0f, kIn, 1.2f, kWhite, kWhite},
    };
    for (const SteppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        qrAssetManager::Destroy();
        AddSolid("solid", c.texture);
        auto object = Make(c.xml);
        ASSERT_NE(object, nullptr);
        qrColor colour = object->GetColor();
        Component(colour, c.component) = c.start;
        object->SetColor(colour);
        // As a script writes it: `while (o.opacity > 0) o.opacity = o.opacity - 0.15;`, or
        // `while (o.opacity < 1) o.opacity = o.opacity + 0.3;`, a frame a step.
        const bool down = c.step < 0.0f;
        for (int frame = 0;
             down ? Component(colour, c.component) > 0.0f : Component(colour, c.component) < 1.0f; ++frame) {
            ASSERT_LT(frame, 20);
            Component(colour, c.component) += c.step;
            object->SetColor(colour);
            object->Update(1.0f / 30);
            Clear();
            object->Render();
        }
        // The float is kept as stepped: a script reads back what it wrote.
        qrColor drawn = object->GetColor();
        EXPECT_NEAR(Component(drawn, c.component), c.ends, 1e-5f);
        if (auto* smart = dynamic_cast<qrActiveContainer*>(object.get())) {
            EXPECT_NE(smart->GetCanvas(), nullptr); // drawn through its canvas
        }
        ExpectColours({{32, 32, c.centre}, {8, 8, kGrey}});
    }
}

} // namespace
} // namespace scenedraw
