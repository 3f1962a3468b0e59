// The sample story as the build packs it: a project the player accepts, whose pages, layers,
// objects and cast name only pictures its archive holds, each a picture that decodes.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "archive/vylArchive.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/qrXML.h"
#include "story/transitions/vylTransitionRegistry.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"

namespace {

// Every "texture" of an element under the cursor and its descendants, and every page's
// "background".
void CollectTextures(qrXML& cursor, std::set<std::string>& out) {
    // "null" names no picture.
    if (cursor.HasAttribute("texture") && cursor.ReadString("texture", "") != "null")
        out.insert(cursor.ReadString("texture", ""));
    // A background counts on Page elements alone, while a texture counts on an element of any
    // name.
    if (cursor.GetName() == "Page" && cursor.HasAttribute("background"))
        out.insert(cursor.ReadString("background", ""));
    // A leaf returns here with the cursor unmoved. LeaveChild therefore runs once for each
    // successful entry and not otherwise.
    if (!cursor.EnterFirstChild()) return;
    do {
        // All levels of the recursion move one shared cursor. NextElement finds the right sibling
        // because each call puts the cursor back on the element it was given.
        CollectTextures(cursor, out);
    } while (cursor.NextElement());
    cursor.LeaveChild();
}

// Opens the packed archive afresh for each test, so a test may leave the index cursor wherever its
// checks end.
class SampleStory : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineAssetTypes();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // index without checking it again.
        ASSERT_TRUE(archive_.OpenFile(VYL_SAMPLE_ARCHIVE, "index.xml"));
    }
    // TearDown runs before the fixture's members are destroyed, so the asset manager goes while
    // archive_ still exists.
    void TearDown() override { qrAssetManager::Destroy(); }

    test::ScopedWorkDir dir_;
    vylArchive archive_;
};

TEST_F(SampleStory, IsAProjectOfChaptersAndPagesThePlayerAccepts) {
    // This is a reference to the archive's own index. Load and the walk below share its position,
    // and the walk expects to find it at the root after Load.
    qrXML& root = archive_.GetIndex();
    vylProjectManager* project = vylProjectManager::Instance();
    EXPECT_TRUE(project->Load(&root));
    EXPECT_EQ(project->GetName(), "The Lantern on the Hill");
    EXPECT_EQ(project->GetAuthor(), "The Vyloria project");
    EXPECT_EQ(project->GetCanvasWidth(), 800);
    EXPECT_EQ(project->GetCanvasHeight(), 600);
    // The checks since Instance() are EXPECTs, so a failed one does not return early and leave the
    // singleton to later tests.
    vylProjectManager::Destroy();

    ASSERT_TRUE(root.EnterChild("Story"));
    EXPECT_GE(root.CountChildren("Chapter"), 2);
    std::set<int> uids;
    int pages = 0;
    ASSERT_TRUE(root.EnterChild("Chapter"));
    do {
        ASSERT_TRUE(root.EnterChild("Page"));
        do {
            ++pages;
            // insert() gives false in second for a uid already seen. A page without a uid reads as
            // 0, so two such pages clash as well.
            EXPECT_TRUE(uids.insert(root.ReadInt("uid", 0)).second) << "two pages share a uid";
            EXPECT_FALSE(root.ReadString("name", "").empty());
            ASSERT_TRUE(root.EnterChild("Scene"));
            EXPECT_GE(root.CountChildren("Layer"), 2);
            // Steps back from Scene to the Page, because the actions counted next are the page's
            // own children.
            root.LeaveChild();
            EXPECT_GE(root.CountChildren("Action"), 1) << "a page without actions passes unseen";
        } while (root.NextSibling("Page"));
        root.LeaveChild();
    } while (root.NextSibling("Chapter"));
    // Back on Story, whose children include the Cast looked up below.
    root.LeaveChild();
    EXPECT_GE(pages, 3);
    ASSERT_TRUE(root.EnterChild("Cast"));
    ASSERT_TRUE(root.EnterChild("Member"));
    EXPECT_FALSE(root.ReadString("name", "").empty());
    EXPECT_TRUE(root.EnterChild("Image"));
}

TEST_F(SampleStory, EveryPictureItNamesIsInTheArchiveAndDecodes) {
    std::set<std::string> textures;
    // The walk starts at Story, so it covers the cast as well as the pages. Pictures named
    // elsewhere in the index are not collected.
    qrXML story(archive_.GetIndex());
    ASSERT_TRUE(story.EnterChild("Story"));
    CollectTextures(story, textures);
    // The set holds a name once however often it is used, so this asks for five different
    // pictures. It also keeps the loop below from passing on an empty set.
    EXPECT_GE(textures.size(), 5u);
    for (const std::string& name : textures) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(archive_.HasAsset(name));
        std::unique_ptr<qrExternalAsset> asset(archive_.OpenAsset(name));
        void* data = nullptr;
        int size = 0;
        // The pointer is tested first, so a failed open ends the test instead of calling through
        // null.
        ASSERT_TRUE(asset && asset->ReadAll(data, size));
        int width = 0, height = 0, channels = 0;
        EXPECT_TRUE(
            stbi_info_from_memory(static_cast<const stbi_uc*>(data), size, &width, &height, &channels));
        EXPECT_GT(width, 0);
    }
}

// The buttons' plates have rounded corners: what lies outside them is clear, in every look.
TEST_F(SampleStory, TheButtonsAreClearOutsideTheirRoundedCorners) {
    for (const char* name : {"button", "button-hover", "button-pressed"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<qrExternalAsset> asset(archive_.OpenAsset(name));
        void* data = nullptr;
        int size = 0;
        ASSERT_TRUE(asset && asset->ReadAll(data, size));
        int width = 0, height = 0, channels = 0;
        // Asking for 4 channels puts alpha at byte 3 of each pixel whatever the file stores;
        // channels receives the file's own count. The buffer belongs to stb_image, hence the
        // deleter.
        const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
            stbi_load_from_memory(static_cast<const stbi_uc*>(data), size, &width, &height, &channels, 4),
            stbi_image_free);
        // The worst case is the square's inner corner at (4,4). It lies 10 and 10 from the arc's
        // centre at (14,14), about 14.14 away and so just beyond the radius.
        ASSERT_TRUE(pixels);
        // A 4-pixel square in each corner lies wholly outside a corner of radius 14.
        for (const int left : {0, width - 4})
            for (const int top : {0, height - 4})
                for (int y = top; y < top + 4; ++y)
                    for (int x = left; x < left + 4; ++x)
                        EXPECT_EQ(pixels.get()[(y * width + x) * 4 + 3], 0) << "at " << x << "," << y;
    }
}

// Each page change shows another of the transitions, one of them holding the story still.
TEST_F(SampleStory, EachPageChangeUsesAnotherTransition) {
    qrXML& root = archive_.GetIndex();
    ASSERT_TRUE(root.EnterChild("Story"));
    std::vector<std::string> types;
    int pausing = 0;
    ASSERT_TRUE(root.EnterChild("Chapter"));
    do {
        ASSERT_TRUE(root.EnterChild("Page"));
        do {
            vylPage page;
            ASSERT_TRUE(page.Load(&root));
            // In a do-while, continue jumps to the condition, so NextSibling still moves on to the
            // next page.
            if (!page.IsTransitionEnabled()) continue;
            const vylTransitionSettings& settings = page.GetTransitionSettings();
            std::unique_ptr<vylPageTransition> transition(
                vylTransitionRegistry::Instance()->Create(settings.GetType()));
            EXPECT_NE(transition, nullptr) << page.GetName() << ": " << settings.GetType();
            EXPECT_GT(settings.GetTime(), 0.0f) << page.GetName();
            // Keeps the part before the first hyphen, so variants of one transition count as the
            // same: "flip-x" would give "flip". Without a hyphen find() returns npos and substr
            // keeps the whole name.
            types.push_back(settings.GetType().substr(0, settings.GetType().find('-')));
            pausing += settings.GetWaitToComplete() ? 1 : 0;
        } while (root.NextSibling("Page"));
        root.LeaveChild();
    } while (root.NextSibling("Chapter"));
    vylTransitionRegistry::Destroy();
    // Sorting makes the page order irrelevant. The comparison then demands exactly six pages with
    // a transition, and a repeated kind fails it.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"color", "cross", "flash", "flip", "gradcross", "turn"}));
    EXPECT_EQ(pausing, 1);
}

} // namespace
