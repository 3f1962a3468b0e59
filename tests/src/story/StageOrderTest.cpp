// What stands over the page stays over it, played through the story application: the stage's
// children whole (a background's fading picture, each layer's container, the open screens'
// container, a choice menu, a load's fading picture of the stage before it), while a screen and
// a menu are open, after a script's OrderLayer, during a background's fade and after a load, on a
// page that names one shared layer twice; and a screen's own OrderLayer drawn at once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GraphicsFixture.h"
#include "PlayedStoryFixture.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "scene/qrObject.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylOpenScreen.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

namespace {

const char* const kCatalog = R"(<Resources><Menu name="Choices"><Buttons size="200,40" button="Pill"/></Menu>
  <Button name="Pill"><Default/><Pressed/></Button>
  <Texture name="red" source="red.png"/><Texture name="blue" source="blue.png"/></Resources>)";

// "Hall" names the shared "HUD" twice (an import copied by hand) among its own layers and asks a
// question at once; the screen "A" shows two layers of its own.
const char* const kStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="h0" size="10,10"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11" background="red"><Scene>
      <Layer name="Back"><Group name="k0" size="10,10"/></Layer>
      <Layer name="HUD" import="true"/>
      <Layer name="Main"><Group name="m0" size="10,10"/></Layer>
      <Layer name="HUD" import="true"/>
      <Layer name="Top"><Group name="t0" size="10,10"/></Layer></Scene>
      <Action type="menu" menu="Choices"><Option phrase="one" action="setvar" variable="r" value="1"/>
        <Option phrase="two" action="setvar" variable="r" value="2"/></Action>
      <Action type="t-block" id="a" ticks="100000"/></Page>
    <Page name="Yard" uid="12"><Action type="t-block" id="y" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50"><Scene><Layer name="S1"><Group name="s1" size="10,10"/></Layer>
      <Layer name="S2"><Group name="s2" size="10,10"/></Layer></Scene>
      <Action type="t-block" id="sa" ticks="100000"/></Screen>
  </Screens>
</Story>)";

class StageOrderTest : public PlayedStoryFixture {
protected:
    void Play() {
        PlayStory(
            kStory, "",
            {.beforeStory =
                 [] {
                     for (const auto& [name, argb] : {std::pair{"red", 0xFFFF0000u}, {"blue", 0xFF0000FFu}})
                         test::WriteFile(std::string(name) + ".png",
                                         test::EncodePng(2, 2, {argb, argb, argb, argb}));
                     qrXML catalog = storytest::Parse(kCatalog);
                     ASSERT_TRUE(qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0));
                 },
             .saves = true});
    }
    // The camera's children, each by what it is: a layer of the page by its name, the open
    // screens' container, the open choice menu, anything else by its type.
    std::vector<std::string> Stage() const {
        const vylScene& scene = Story().GetCurrentPage()->GetScene();
        std::vector<std::string> names;
        for (const qrObject* child : app->GetCamera()->GetChildren()) {
            std::string name = child->GetTypeName();
            for (unsigned i = 0; const vylSceneLayer* layer = scene.GetLayerByIndex(i); ++i)
                if (layer->GetRoot() == child) name = layer->GetName();
            if (child == Story().GetScreenContainer()) name = "screens";
            if (child == vylChoiceMenuManager::Instance()->GetOpenMenu()) name = "menu";
            names.push_back(name);
        }
        return names;
    }
    // What the top screen draws, in order.
    std::vector<std::string> ScreenDrawn() const {
        std::vector<std::string> names;
        for (const qrObject* child : Story().OnStage().GetOpenScreens().front().root->GetChildren())
            names.push_back(child->GetName());
        return names;
    }
    static std::string OrderPageLayer(int from, int to) {
        return "{ __Scene@ s = Novel.GetCurrentPage().GetScene(); s.OrderLayer(s.GetLayer(" +
               std::to_string(from) + "), " + std::to_string(to) + "); }";
    }
};

using Names = std::vector<std::string>;

// Each step of play as the reader meets it, then the stage's children whole: the layers' containers
// keep the places they hold, under the screens and the menu, however a script orders them and
// whatever stands beside them; the shared layer the page names twice stands once.
TEST_F(StageOrderTest, NoLayerOfThePageDrawsOverTheScreensOrTheMenu) {
    Play();
    Frames(3);
    const std::string log = LogText();
    EXPECT_EQ(storytest::CountOf(log, "the page \"Hall\" shows the shared layer \"HUD\" more than once"), 1u)
        << log;
    EXPECT_EQ(Story().GetCurrentPage()->GetScene().GetLayerCount(), 4u);
    ASSERT_EQ(Stage(), (Names{"Back", "HUD", "Main", "Top", "screens", "menu"}));

    Step("Novel.OpenScreen('A');");
    ASSERT_EQ(Story().OnStage().GetOpenScreens().size(), 1u);
    EXPECT_EQ(Stage(), (Names{"Back", "HUD", "Main", "Top", "screens", "menu"}));
    EXPECT_EQ(ScreenDrawn(), (Names{"s1", "s2"}));

    Step(OrderPageLayer(0, 3));
    EXPECT_EQ(Stage(), (Names{"HUD", "Main", "Top", "Back", "screens", "menu"}));

    Step("Novel.GetCurrentPage().EnableBackground(true); Novel.GetCurrentPage().SetBackgroundImage('blue', "
         "2);");
    EXPECT_EQ(Stage(), (Names{"Image", "HUD", "Main", "Top", "Back", "screens", "menu"}));
    Step(OrderPageLayer(3, 1));
    EXPECT_EQ(Stage(), (Names{"Image", "HUD", "Back", "Main", "Top", "screens", "menu"}));

    // The screen's own scene, which a script on it reaches as Scene, draws the new order at once.
    Step("Scene.OrderLayer(Scene.GetLayer(1), 0);");
    EXPECT_EQ(ScreenDrawn(), (Names{"s2", "s1"}));
    EXPECT_EQ(Stage(), (Names{"Image", "HUD", "Back", "Main", "Top", "screens", "menu"}));

    ASSERT_TRUE(app->GetGameStateManager().SaveState(1, ""));
    Frames(200);
    app->GetStoryPlayer().GotoPage(Story().ResolveDestination(12), true);
    Frames(2);
    ASSERT_TRUE(app->GetGameStateManager().LoadState(1));
    Frames(3);
    // The picture of the stage before the load fades out over it.
    EXPECT_EQ(Stage(), (Names{"HUD", "Back", "Main", "Top", "screens", "Canvas", "menu"}));
    Frames(100);
    EXPECT_EQ(Stage(), (Names{"HUD", "Back", "Main", "Top", "screens", "menu"}));
    Step(OrderPageLayer(0, 3));
    EXPECT_EQ(Stage(), (Names{"Back", "Main", "Top", "HUD", "screens", "menu"}));
}

} // namespace
