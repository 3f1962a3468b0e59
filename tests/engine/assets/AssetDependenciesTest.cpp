// The dependency collector over object XML: counted asset references, page textures of fonts,
// references inside button templates (also templates that refer to themselves), externals.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "assets/qrAssetDependencies.h"

namespace {

using AssetDependencies = test::AssetFixture;

// Walks a scene's XML and tallies every asset it refers to, following button references into their
// catalog templates and font references to their page textures. Assets are keyed by type and name,
// and each reference adds to the count, even when the catalog has no such entry.
TEST_F(AssetDependencies, CollectsEveryReferenceOfATree) {
    // The catalog takes button templates only while this hook knows their type, so it must be set
    // before the catalog text is loaded.
    AssetSceneHooks().isObjectTypeRegistered = [](const std::string& type) { return type == "Button"; };
    test::LoadCatalogText(R"(<R>
        <Font name="Title" texture="title_0"><pages><page id="1" texture="title_1"/></pages></Font>
        <Button name="Ok" texture="ok_up"><Image texture="glow" button="Ok"/></Button>
        <Button name="Ping" button="Pong"/><Button name="Pong" button="Ping" shape="star"/></R>)");
    qrXML scene;
    ASSERT_TRUE(scene.Parse(R"(<Scene texture="bg">
        <Image texture="bg" animation="Walk" shape="star"/>
        <Group><Text font="Title"/><Text font="Unknown"/><Menu button="Ok"/></Group>
        <Menu button="Ping"/></Scene>)"));
    qrAssetDependencies collected;
    collected.CollectFromXml(&scene);
    EXPECT_EQ(scene.GetName(), "Scene");

    std::map<std::string, int> counts;
    for (const auto& [key, asset] : collected.GetAssets()) {
        EXPECT_EQ(key, asset.type + "." + asset.name);
        counts[key] = asset.count;
    }
    // A template's contents are counted once however often it is named. Button.Ping has 2, from
    // the menu and from Pong's template, and the walk ends there instead of circling.
    const std::map<std::string, int> expected = {
        {"Texture.bg", 2},    {"Animation.Walk", 1},  {"Shape.star", 2},      {"Font.Title", 1},
        {"Font.Unknown", 1},  {"Texture.title_0", 1}, {"Texture.title_1", 1}, {"Button.Ok", 2},
        {"Texture.ok_up", 1}, {"Texture.glow", 1},    {"Button.Ping", 2},     {"Button.Pong", 1},
    };
    EXPECT_EQ(counts, expected);

    // Externals are keyed by name alone, so a later kind replaces an earlier one.
    collected.AddExternal("System font", "DejaVu Sans");
    collected.AddExternal("Video", "intro.webm");
    collected.AddExternal("Video", "DejaVu Sans");
    EXPECT_EQ(collected.GetExternals(),
              (std::map<std::string, std::string>{{"DejaVu Sans", "Video"}, {"intro.webm", "Video"}}));
    collected.CollectFromPrefab("Button", "Nobody");
    collected.CollectFromXml(nullptr);
}

} // namespace
