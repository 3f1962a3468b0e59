// Buttons drawn and read back: the look of each visual state as the pointer hovers, presses and
// releases outside, the disabled look, and a button inside a tinted smart canvas that is hit at
// its place on screen while the canvas draws it through its surface, and the caption drawn by
// the text of the look shown.
#include <string>

#include "SceneDrawSupport.h"
#include "input/qrInputManager.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrButton.h"
#include "text/qrSmartText.h"

namespace scenedraw {
namespace {

class ButtonDrawTest : public SceneDrawTest {
protected:
    void SetUp() override {
        SceneDrawTest::SetUp();
        AddSolid("red", kRed);
        AddSolid("green", kGreen);
        AddSolid("blue", kBlue);
        AddSolid("yellow", kYellow);
    }
    void TearDown() override {
        SceneDrawTest::TearDown();
        qrInputManager::Destroy();
    }
    static void Mouse(int code, int x, int y) {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, x, y);
        if (code != qrInputManager::kMouseMove) qrInputManager::Instance()->DispatchEvent(code, x, y);
    }
    std::uint32_t DrawnAt(qrObject& object, int x, int y) {
        Clear();
        object.Render();
        return Read().At(static_cast<unsigned>(x), static_cast<unsigned>(y));
    }
};

constexpr const char* kLooks = R"(<Button position="8,8" size="32,16">
    <Default><Image texture="red"/></Default><Hover><Image texture="green"/></Hover>
    <Pressed><Image texture="blue"/></Pressed><Disabled><Image texture="yellow"/></Disabled></Button>)";

TEST_F(ButtonDrawTest, EachStateShowsItsLook) {
    auto object = Make(kLooks);
    auto* button = dynamic_cast<qrButton*>(object.get());
    ASSERT_NE(button, nullptr);
    button->Update(0.0f);
    struct Step {
        const char* what;
        int code, x, y;
        std::uint32_t look;
    };
    const Step steps[] = {
        {"at rest", qrInputManager::kMouseMove, 0, 0, kRed},
        {"hovered", qrInputManager::kMouseMove, 20, 20, kGreen},
        {"pressed", qrInputManager::kLeftDown, 20, 20, kBlue},
        {"dragged out", qrInputManager::kMouseMove, 60, 60, kBlue},
        {"released outside", qrInputManager::kLeftUp, 60, 60, kRed},
        {"pressed again", qrInputManager::kLeftDown, 39, 23, kBlue},
        {"released inside", qrInputManager::kLeftUp, 39, 23, kGreen},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Mouse(step.code, step.x, step.y);
        const std::uint32_t drawn = DrawnAt(*button, 24, 16);
        EXPECT_TRUE(test::ColorNear(drawn, step.look)) << test::ColorText(drawn);
        EXPECT_TRUE(test::ColorNear(Read().At(41, 16), kGrey));
    }
    button->SetEnabled(false);
    EXPECT_TRUE(test::ColorNear(DrawnAt(*button, 24, 16), kYellow));
    Mouse(qrInputManager::kLeftDown, 20, 20);
    EXPECT_TRUE(test::ColorNear(DrawnAt(*button, 24, 16), kYellow));
}

TEST_F(ButtonDrawTest, AButtonInATintedSmartCanvasIsHitWhereItIsDrawn) {
    auto object = Make(std::string(R"(<SmartCanvas position="10,6" size="50,40" opacity="0.5">)") + kLooks +
                       "</SmartCanvas>");
    auto* smart = dynamic_cast<qrActiveContainer*>(object.get());
    ASSERT_NE(smart, nullptr);
    auto* button = dynamic_cast<qrButton*>(smart->GetChild(0));
    ASSERT_NE(button, nullptr);
    smart->Update(0.0f);
    smart->Render();
    ASSERT_NE(smart->GetCanvas(), nullptr);
    // Drawn at (18, 14) .. (50, 30), faded to half over grey.
    ExpectColours({{19, 15, 0xFFE46464u}, {49, 29, 0xFFE46464u}, {17, 15, kGrey}, {51, 29, kGrey}}, 3);
    EXPECT_EQ(button->GetParent(), smart);
    EXPECT_EQ(button->GetWorldPosition(), (qrVector2{18, 14}));

    int clicks = 0;
    button->SetClickHandler([](qrButton*, void* user) { ++*static_cast<int*>(user); }, &clicks);
    Mouse(qrInputManager::kLeftDown, 48, 28);
    Mouse(qrInputManager::kLeftUp, 48, 28);
    EXPECT_EQ(clicks, 1);
    Mouse(qrInputManager::kLeftDown, 12, 10); // inside the canvas, outside the button
    Mouse(qrInputManager::kLeftUp, 12, 10);
    EXPECT_EQ(clicks, 1);
    Mouse(qrInputManager::kMouseMove, 20, 20);
    Clear();
    smart->Render();
    ExpectColours({{30, 20, 0xFF64E464u}}, 3); // the hover look, green at half
}

TEST_F(ButtonDrawTest, TheCaptionIsDrawnByTheTextOfTheLookShown) {
    // Captions of one full block in blue over each look's colour.
    auto object = Make(R"(<Button position="8,8" size="48,24" caption="&#x2588;">
        <Default><Image texture="red"/><Text font="DejaVu Sans" font-size="12" color="#0000FF"/></Default>
        <Hover><Image texture="green"/><Text font="DejaVu Sans" font-size="12" color="#0000FF"/></Hover>
        </Button>)");
    auto* button = dynamic_cast<qrButton*>(object.get());
    ASSERT_NE(button, nullptr);
    button->Update(0.0f);
    // The middle of the caption's glyph in the given look, in target pixels.
    auto glyphMiddle = [&](qrButtonState state) {
        auto* text = dynamic_cast<qrSmartText*>(button->GetAppearance(state)->GetChild(1));
        EXPECT_NE(text, nullptr);
        const std::vector<qrGlyph>& glyphs = text->GetRenderer().GetGlyphs();
        EXPECT_EQ(glyphs.size(), 1u);
        if (!text || glyphs.empty()) return Probe{0, 0, 0};
        const qrGlyph& g = glyphs.front();
        return Probe{8 + int(g.left + g.right) / 2, 8 + int(g.top + g.bottom) / 2, kBlue};
    };
    Clear();
    button->Render();
    const Probe onDefault = glyphMiddle(kButtonDefault);
    ExpectColours({onDefault, {54, 30, kRed}}, 3);

    Mouse(qrInputManager::kMouseMove, 50, 28);
    Clear();
    button->Render();
    const Probe onHover = glyphMiddle(kButtonHover);
    ExpectColours({onHover, {54, 30, kGreen}}, 3);

    // A new caption replaces the old one in the look shown: no block left.
    button->SetCaption("");
    Clear();
    button->Render();
    ExpectColours({{onHover.x, onHover.y, kGreen}}, 3);
}

} // namespace
} // namespace scenedraw
