// A page's layer a script leaves at opacity 0.999 (as a fade leaves it a frame before its end),
// played through the story application: drawn through its canvas, its translucent panels, its
// box's half-transparent border and the soft edges of its text keep their colours, so the stage
// draws as with the layer at full opacity, within the rounding of 8-bit blends (each such pixel
// once drew darkened by its own alpha a second time, and brightened with a jump as the fade
// ended).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "scene/objects/qrActiveContainer.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

namespace {

const char* const kCatalog = R"(<Resources><Texture name="ground" source="ground.png"/>
  <Texture name="glass" source="glass.png"/><Texture name="rim" source="rim.png"/></Resources>)";

// The page's picture in four colours; over it "Main" holds two glass panels that overlap, a box
// with a light grey border at half alpha, and a line of text.
const char* const kStory = R"(<Story><Chapter name="One"><Page name="Hall" uid="11" background="ground">
  <Scene><Layer name="Main">
    <Image name="a" texture="glass" position="100,100" size="300,160"/>
    <Image name="b" texture="glass" position="250,180" size="300,160"/>
    <Border name="box" texture="rim" position="80,380" size="400,120"/>
    <Text name="t" text="Gold: 5" font="DejaVu Sans" font-size="28" color="#F0C080" position="120,410" size="300,60"/>
  </Layer></Scene>
  <Action type="t-block" id="a" ticks="100000"/></Page></Chapter></Story>)";

class LayerOpacityDrawTest : public PlayedStoryFixture {
protected:
    void Play() {
        PlayStory(kStory, "", {.beforeStory = [] {
                      const std::uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, Y = 0xFFFFFF00u,
                                          E = 0x80858585u, O = 0u;
                      test::WriteFile("ground.png", test::EncodePng(2, 2, {R, G, B, Y}));
                      test::WriteFile("glass.png",
                                      test::EncodePng(2, 2, std::vector<std::uint32_t>(4, 0x99203060u)));
                      test::WriteFile(
                          "rim.png", test::EncodePng(4, 4, {E, E, E, E, E, O, O, E, E, O, O, E, E, E, E, E}));
                      qrXML catalog = storytest::Parse(kCatalog);
                      ASSERT_TRUE(qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0));
                  }});
    }
    test::Pixels Drawn() {
        app->Render();
        return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    }
    qrActiveContainer* Main() {
        const vylSceneLayer* layer = Story().GetCurrentPage()->GetScene().GetLayer("Main");
        return layer ? dynamic_cast<qrActiveContainer*>(layer->GetRoot()) : nullptr;
    }
};

TEST_F(LayerOpacityDrawTest, APageLayerAtOpacity0999DrawsAsItDoesAtFull) {
    Play();
    Frames(2);
    ASSERT_NE(Main(), nullptr);
    const test::Pixels full = Drawn();
    ASSERT_EQ(Main()->GetCanvas(), nullptr); // drawn straight

    Step("Scene.GetLayer('Main').GetRootObject().SetColor(1, 1, 1, 0.999);");
    const test::Pixels almost = Drawn();
    EXPECT_NE(Main()->GetCanvas(), nullptr); // drawn through its canvas
    ASSERT_EQ(almost.argb.size(), full.argb.size());
    int off = 0;
    std::string first;
    for (std::size_t i = 0; i < full.argb.size(); ++i) {
        // A level for the opacity packed as 254, another where the two panels overlap: the
        // canvas's chain of 8-bit blends and the straight one round apart there.
        if (test::ColorNear(almost.argb[i] | 0xFF000000u, full.argb[i] | 0xFF000000u, 2)) continue;
        if (++off <= 3)
            first += " at " + std::to_string(i % full.width) + "," + std::to_string(i / full.width) + ": " +
                     test::ColorText(almost.argb[i]) + " for " + test::ColorText(full.argb[i]) + ";";
    }
    EXPECT_EQ(off, 0) << "pixels off:" << first;
}

} // namespace
