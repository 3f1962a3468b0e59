// Prefabs keep their definition whole; the story's video object reads its tiling and mask and
// always shows channel 0.
#include <gtest/gtest.h>

#include <string>

#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "widgets/vylPrefab.h"
#include "widgets/vylSimpleVideo.h"

namespace {

using storytest::Parse;

// Loads prefabs and video widgets from XML text, saves them into fresh elements and compares the
// result with what went in. The prefab half compares serialised trees, so the layout of the source
// text does not matter. The video half checks single attributes, because its save drops some of
// what was loaded. In both halves one object is loaded twice, so state left over from the first
// load would show.
TEST(PrefabTest, ADefinitionLoadedAndSavedComesBackWhole) {
    const std::string text =
        R"(<Prefab name="MenuButton" filter="ui"><Default><Image texture="a" size="4,4"/>)"
        R"(<Text caption="x"><Font/></Text></Default><Hover/></Prefab>)";
    qrXML xml = Parse(text);
    vylPrefab prefab;
    ASSERT_TRUE(prefab.Load(&xml));
    EXPECT_EQ(prefab.GetName(), "MenuButton");
    EXPECT_EQ(prefab.GetTypeName(), "Prefab");
    ASSERT_NE(prefab.GetDefinition(), nullptr);

    qrXML saved("Other");
    // The wrong element name and the extra attribute must both vanish: saving replaces the whole
    // element instead of adding to it.
    saved.WriteString("stale", "1");
    ASSERT_TRUE(prefab.Save(&saved));
    EXPECT_EQ(saved.ToString(), Parse(text).ToString());

    // Loaded again, the new element replaces the old one.
    qrXML second = Parse(R"(<Prefab name="Plain"/>)");
    ASSERT_TRUE(prefab.Load(&second));
    qrXML plain("Prefab");
    ASSERT_TRUE(prefab.Save(&plain));
    EXPECT_FALSE(plain.EnterChild("Default"));
}

// With no definition to copy, saving still succeeds and keeps the element it was given.
TEST(PrefabTest, APrefabSavedBeforeItWasLoadedWritesItsNameOnly) {
    vylPrefab prefab;
    prefab.SetName("Empty");
    qrXML saved("Prefab");
    ASSERT_TRUE(prefab.Save(&saved));
    EXPECT_EQ(saved.ToString(), "<Prefab name=\"Empty\"/>\n");
}

class SimpleVideoTest : public ::testing::Test {
protected:
    ~SimpleVideoTest() override { qrDebug::Destroy(); }
    test::ScopedWorkDir dir;
};

TEST_F(SimpleVideoTest, TilingAndMaskAreReadAndTheChannelIsAlwaysZero) {
    vylSimpleVideo video;
    qrXML tiled =
        Parse(R"(<Video name="Clip" channel="2" tile="0,3" texture="t" mirror="true" size="64,32"/>)");
    ASSERT_TRUE(video.Load(&tiled));
    EXPECT_TRUE(video.IsWrapped());
    // A tile count below 1 is raised to 1, so "0,3" becomes 1,3, and that corrected pair is what
    // gets saved.
    EXPECT_EQ(video.GetTile(), (qrVector2{1, 3}));
    EXPECT_EQ(video.GetChannel(), 0);
    EXPECT_TRUE(video.GetMirror());
    EXPECT_TRUE(video.GetTextureName().empty()); // the image's attributes are not read
    EXPECT_TRUE(video.IsA("Video"));
    EXPECT_TRUE(video.IsA("Image"));

    qrXML saved("Video");
    ASSERT_TRUE(video.Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("tile", ""), "1,3");
    EXPECT_EQ(saved.ReadString("mirror", ""), "true");
    EXPECT_FALSE(saved.HasAttribute("channel"));
    EXPECT_FALSE(saved.HasAttribute("texture"));

    qrXML plain = Parse(R"(<Video name="Clip"/>)");
    // Loading without "tile" must reset the earlier 1,3 to 1,1, and that default is then left out
    // of the save.
    ASSERT_TRUE(video.Load(&plain));
    EXPECT_FALSE(video.IsWrapped());
    EXPECT_EQ(video.GetTile(), (qrVector2{1, 1}));
    qrXML again("Video");
    ASSERT_TRUE(video.Save(&again, 0));
    EXPECT_FALSE(again.HasAttribute("tile"));
}

} // namespace
