// A page's pictures decoded on worker threads as the story player enters the page: its
// background, its scene's images (their masks, the animations they name, the shared layers it
// shows), and a screen's as it opens; each texture's load takes the picture decoded for it. A
// picture that is refused or broken, or past the textures' budget, fails with the message and
// the empty image it always had, and the decoded pictures held ahead of the loads stay within
// their own budget; pages that each fit the textures' budget follow each other when nothing
// draws the page left. The story comes
// from a content archive the test writes, loaded as the host loads it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylContentReceiver.h"
#include "assets/qrAssetManager.h"
#include "assets/qrPicturePrefetch.h"
#include "assets/qrTexture.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "platform/win32/TickCount.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylStoryCommand.h"

namespace {

constexpr unsigned kWidth = 48;
constexpr unsigned kHeight = 32;
constexpr std::uint64_t kDecodedBytes = kWidth * kHeight * 4;

// A picture of its own for every seed.
std::string Picture(unsigned seed) {
    std::vector<std::uint32_t> argb(kWidth * kHeight);
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
            argb[y * kWidth + x] =
                0xFF000000u | ((x * 5 + seed * 40) & 0xFF) << 16 | ((y * 7) & 0xFF) << 8 | seed;
    return test::EncodePng(kWidth, kHeight, argb);
}

// A picture whose header claims 9000 x 9000 pixels: above the limit, refused unread.
std::string HugeHeader() {
    return test::WithClaimedSize(Picture(9), 9000, 9000);
}

// The first page sends the story on to the second at once, so that the story player enters
// the page under test while the story plays.
std::string Project(const std::string& pages, const std::string& extra, const std::string& resources) {
    return R"(<Project type="Vyloria Visual Novel" name="Pictures"><Settings canvas-size="800,600"/><Story>)" +
           extra +
           R"(<Chapter name="One"><Page name="Start" uid="11"><Action type="goto" page-uid="12"/></Page>)" +
           pages + "</Chapter></Story><Resources>" + resources + "</Resources></Project>";
}

// A page (its name, uid and other attributes in `head`) of images named after their textures
// and `more` objects, then `rest` (its transition and actions).
std::string PageOf(const std::string& head, const std::vector<std::string>& textures, const std::string& rest,
                   const std::string& more = "") {
    std::string scene;
    for (const std::string& texture : textures)
        scene += "<Image name=\"" + texture + "\" texture=\"" + texture + "\"/>";
    return "<Page " + head + R"(><Scene><Layer name="Main">)" + scene + more + "</Layer></Scene>" + rest +
           "</Page>";
}

// Images named after their textures, on a page that then waits.
std::string Gallery(const std::vector<std::string>& textures, const std::string& more = "") {
    return PageOf(R"(name="Gallery" uid="12")", textures,
                  R"(<Action type="t-block" id="stay" ticks="100000"/>)", more);
}

// The player of the story in the archive, on the offscreen device.
class PagePictures : public ::testing::Test, public vylContentReceiver {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        win32::UseManualTickCount(100000);
        test::RegisterTestActions();
        qrPicturePrefetch::ResetTotals();
    }
    void TearDown() override {
        app.reset();
        qrPicturePrefetch::SetHeldBudget(qrPicturePrefetch::kHeldBudget);
        win32::UseRealTickCount();
    }

    // Writes the archive: the index, and each picture under "images/<name>.png". Every texture
    // of `textures` gets a definition, with a picture or without.
    void Play(const std::string& pages, const std::vector<std::string>& textures,
              const std::map<std::string, std::string>& pictures, const std::string& extra = "",
              const std::string& resources = "") {
        std::string definitions = resources;
        test::ZipBuilder zip;
        for (const std::string& name : textures) {
            definitions += "<Texture name=\"" + name + "\" source=\"images/" + name + ".png\"/>";
            const auto picture = pictures.find(name);
            if (picture != pictures.end()) zip.Add("images/" + name + ".png", picture->second, true);
        }
        zip.Add("index.xml", Project(pages, extra, definitions));
        test::WriteFile("story.vyp", zip.Bytes());

        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        auto provider = std::make_unique<vylArchivedAssetProvider>();
        vylArchivedAssetProvider& archives = *provider;
        qrAssetManager::Instance()->SetExternalProvider(provider.release());
        vylContentLoader loader(archives, *this);
        ASSERT_TRUE(loader.LoadFile("story.vyp"));
        app->FitStageToScreen();
        if (textureRoom > 0)
            qrDirectXDevice::Instance()->SetTextureBudget(qrDXTexture::GetHeldBytes() + textureRoom);
        ASSERT_TRUE(app->StartPlay());
        for (int frame = 0; frame < 5 && Story().GetCurrentPage()->GetName() != "Gallery"; ++frame) {
            win32::AdvanceTickCount(20);
            app->Tick();
        }
        ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Gallery");
    }

    void ClearContent() override {}
    void ReadProject(qrXML& root) override {
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&root));
        ASSERT_TRUE(root.EnterChild("Story"));
        Story().ReadStructure(&root);
        root.LeaveChild();
    }
    void ReadResources(qrXML&) override {}
    void FinishContent(qrXML&) override { Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0); }

    vylStoryManager& Story() { return app->GetStoryManager(); }
    // The name of the texture the named object of the current scene shows, "(none)" without.
    std::string Shown(const std::string& name) {
        const vylObject* object = Story().GetCurrentScene()->FindObject(name);
        const qrObject* live = object ? object->GetInstance() : nullptr;
        if (!live) return "(no object)";
        const qrTexture* texture = live->GetTexture();
        return texture && texture->GetD3DTexture() ? texture->GetName() : "(none)";
    }
    static const qrPicturePrefetch::Totals& Totals() { return qrPicturePrefetch::GetTotals(); }

    // Bytes the textures may take beyond what they hold once the story is loaded; 0: the
    // device's own budget.
    std::uint64_t textureRoom = 0;
    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(PagePictures, EnteringAPageOrOpeningAScreenDecodesItsPicturesOnTheWorkers) {
    const std::vector<std::string> textures = {"Back",   "P0",   "P1",    "P2",     "Inner",
                                               "Masked", "Veil", "Strip", "Shared", "Knob"};
    std::map<std::string, std::string> pictures;
    for (unsigned i = 0; i < textures.size(); ++i)
        pictures[textures[i]] = Picture(i);
    const std::string page =
        R"(<Page name="Gallery" uid="12" background="Back"><Scene><Layer name="Main">
             <Image name="P0" texture="P0"/><Image name="P1" texture="P1"/><Image name="P2" texture="P2"/>
             <Group name="Frame"><Image name="Inner" texture="Inner"/></Group>
             <Image name="Masked" texture="Masked"><Mask texture="Veil"/></Image>
             <Image name="Spinner" animation="Spin"/>
             <Image name="Again" texture="P0"/>
           </Layer><Layer name="Interface" import="true"/></Scene>
           <Action type="t-block" id="stay" ticks="100000"/></Page>)";
    const std::string shared =
        R"(<Global><Layer name="Interface"><Image name="Shared" texture="Shared"/></Layer></Global>
        <Screens><Screen name="Options" uid="50"><Scene><Layer><Image name="Knob" texture="Knob"/></Layer></Scene></Screen></Screens>)";
    const std::string spin = R"(<Animation name="Spin"><Sequence name="go" time="1" texture="Strip">
        <Frame x="0" y="0" width="48" height="32"/></Sequence></Animation>)";
    Play(page, textures, pictures, shared, spin);

    // Every picture of the page, each once, went to the workers and came back to its load.
    EXPECT_EQ(Totals().queued, 9u);
    EXPECT_EQ(Totals().handedOut, 9u);
    EXPECT_EQ(Totals().taken, 9u);
    for (const char* name : {"P0", "P1", "P2", "Masked", "Shared"})
        EXPECT_EQ(Shown(name), name);
    EXPECT_EQ(Shown("Again"), "P0");
    EXPECT_NE(Story().GetCurrentPage()->GetBackground().GetTexture(), nullptr);
    for (const char* loaded : {"Inner", "Veil", "Strip"})
        EXPECT_NE(qrAssetManager::Instance()->FindLoaded("Texture", loaded), nullptr) << loaded;

    app->GetStoryPlayer().QueueCommand({vylStoryCommand::kOpenScreen, "", 50});
    app->OnUpdate(0.0f);
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Shown("Knob"), "Knob");
    EXPECT_EQ(Totals().taken, 10u);
}

// Each refused or broken picture among good ones: the message it always had, an image without
// a picture, and the good ones still decoded ahead.
TEST_F(PagePictures, ARefusedOrBrokenPictureFailsAsItAlwaysDid) {
    const std::string picture = Picture(5);
    const struct {
        const char* name;
        std::string bytes; // empty: not in the archive
        const char* message;
    } cases[] = {
        {"NoPicture", "\x89PNG\r\n\x1a\n not a picture at all",
         "Unable to load source 'images/NoPicture.png'"},
        {"CutShort", picture.substr(0, picture.size() / 2), "Unable to load source 'images/CutShort.png'"},
        {"Huge", HugeHeader(), "9000 x 9000 pixels, more than the"},
        {"Missing", "", "Unable to load source 'images/Missing.png'"},
    };
    std::vector<std::string> textures = {"Good0", "Good1"};
    std::map<std::string, std::string> pictures = {{"Good0", Picture(0)}, {"Good1", Picture(1)}};
    for (const auto& broken : cases) {
        textures.insert(textures.begin() + 1, broken.name);
        if (!broken.bytes.empty()) pictures[broken.name] = broken.bytes;
    }
    test::LogCapture log;
    Play(Gallery(textures), textures, pictures);

    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.name);
        EXPECT_TRUE(log.Contains(broken.message));
        EXPECT_EQ(Shown(broken.name), "(none)");
    }
    EXPECT_EQ(Shown("Good0"), "Good0");
    EXPECT_EQ(Shown("Good1"), "Good1");
    // The two good pictures came from the workers; of the others only the one cut short has a
    // header worth decoding: it was decoded again by its load, which failed.
    EXPECT_EQ(Totals().queued, 3u);
    EXPECT_EQ(Totals().taken, 2u);
}

// Pictures decoded ahead count against the textures' budget as they are uploaded, as any
// picture does: past it they are refused as out of video memory, with the same messages.
TEST_F(PagePictures, PicturesPastTheTextureBudgetAreRefusedAsAnyPictureIs) {
    textureRoom = kDecodedBytes * 3 / 2;
    const std::vector<std::string> textures = {"P0", "P1", "P2"};
    std::map<std::string, std::string> pictures;
    for (unsigned i = 0; i < textures.size(); ++i)
        pictures[textures[i]] = Picture(i);
    test::LogCapture log;
    Play(Gallery(textures), textures, pictures);

    EXPECT_EQ(Shown("P0"), "P0");
    for (const char* refused : {"P1", "P2"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Shown(refused), "(none)");
        EXPECT_TRUE(log.Contains(std::string("Texture named '") + refused +
                                 "': Unable to load source 'images/" + refused + ".png'"));
    }
    EXPECT_TRUE(log.Contains("Failed to create texture: Out of video memory"));
    EXPECT_LE(qrDXTexture::GetHeldBytes(), qrDirectXDevice::Instance()->GetTextureBudget());
    EXPECT_EQ(Totals().taken, 1u);
    // Those the textures had no room for were left to their loads, not decoded ahead.
    EXPECT_EQ(Totals().handedOut, 1u);
}

// A page of more pictures than the budget holds decodes them a few at a time: never more
// decoded pixels held ahead of the loads than the budget, and still every picture ahead.
TEST_F(PagePictures, ThePicturesHeldAheadStayWithinTheBudget) {
    qrPicturePrefetch::SetHeldBudget(kDecodedBytes * 3 / 2);
    std::vector<std::string> textures;
    std::map<std::string, std::string> pictures;
    for (unsigned i = 0; i < 8; ++i) {
        textures.push_back("P" + std::to_string(i));
        pictures[textures.back()] = Picture(i);
    }
    Play(Gallery(textures), textures, pictures);

    EXPECT_EQ(Totals().taken, 8u);
    EXPECT_EQ(Totals().handedOut, 8u);
    EXPECT_EQ(Totals().peakHeld, kDecodedBytes);
    for (const std::string& name : textures)
        EXPECT_EQ(Shown(name), name);
}

// Pictures the page names that are never loaded (objects of a kind the player does not know)
// are let go of as the loads pass them, so the pictures after them are still decoded ahead,
// one at a time within the budget; a picture two textures share is decoded once.
TEST_F(PagePictures, PicturesTheLoadsPassOverGiveWayToTheNext) {
    qrPicturePrefetch::SetHeldBudget(kDecodedBytes * 3 / 2);
    const std::vector<std::string> textures = {"Lost0", "Lost1", "P0", "P1", "P2", "P3"};
    std::map<std::string, std::string> pictures;
    for (unsigned i = 0; i < textures.size(); ++i)
        pictures[textures[i]] = Picture(i);
    // The lost pictures are named inside a group, by children of a kind the player does not
    // know: the group is built, its children are not.
    const std::string page = R"(<Page name="Gallery" uid="12"><Scene><Layer name="Main">
             <Group name="Lost"><Gizmo name="L0" texture="Lost0"/><Gizmo name="L1" texture="Lost1"/></Group>
             <Gizmo name="G0" texture="Lost0"/><Gizmo name="G1" texture="Lost1"/>
             <Image name="P0" texture="P0"/><Image name="P1" texture="P1"/>
             <Image name="P2" texture="P2"/><Image name="P3" texture="P3"/>
             <Image name="Twin" texture="Twin"/>
           </Layer></Scene><Action type="t-block" id="stay" ticks="100000"/></Page>)";
    test::LogCapture log;
    Play(page, textures, pictures, "", R"(<Texture name="Twin" source="images/P1.png"/>)");

    for (const char* lost : {"G0", "G1"})
        EXPECT_TRUE(log.Contains(std::string("Failed to create object from resource: ") + lost)) << lost;
    for (const char* name : {"P0", "P1", "P2", "P3", "Twin"})
        EXPECT_EQ(Shown(name), name);
    EXPECT_EQ(Totals().queued, 6u);
    // The first lost picture went to a worker and was let go of when P0 was loaded; P0 was
    // decoded by its load, and each of the others went to a worker as the one before was taken.
    EXPECT_EQ(Totals().passedOver, 1u);
    EXPECT_EQ(Totals().handedOut, 4u);
    EXPECT_EQ(Totals().taken, 4u);
    EXPECT_EQ(Totals().peakHeld, kDecodedBytes);
}

// An object of a kind the player does not know is reported and left off the stage; its picture,
// which nothing would show, is neither read nor decoded.
TEST_F(PagePictures, APictureOnlyAnObjectOfAnUnknownKindNamesIsNotRead) {
    const std::vector<std::string> textures = {"Lost", "P0"};
    const std::map<std::string, std::string> pictures = {{"Lost", Picture(1)}, {"P0", Picture(2)}};
    test::LogCapture log;
    Play(Gallery({"P0"}, R"(<Gizmo name="G" texture="Lost"/>)"), textures, pictures);

    EXPECT_TRUE(log.Contains("Failed to create object from resource: G"));
    EXPECT_EQ(Shown("P0"), "P0");
    EXPECT_EQ(Totals().queued, 1u);
    EXPECT_EQ(Totals().taken, 1u);
    EXPECT_EQ(qrAssetManager::Instance()->FindLoaded("Texture", "Lost"), nullptr);
}

// A page whose every other picture is named inside a group by a child of a kind the player does
// not know: each load finds its own picture among the rest without looking at those queued before
// it, and the loads go past each picture once, so the pictures looked at grow with the page's
// pictures, not with their square.
TEST_F(PagePictures, TheLoadsLookAtEachPictureAFewTimesHoweverManyTheyPassOver) {
    constexpr unsigned kCount = 32;
    std::vector<std::string> textures;
    std::map<std::string, std::string> pictures;
    std::string objects;
    for (unsigned i = 0; i < kCount; ++i) {
        textures.push_back("P" + std::to_string(i));
        pictures[textures.back()] = Picture(i);
        const std::string named =
            " name=\"O" + std::to_string(i) + "\" texture=\"" + textures.back() + "\"/>";
        objects += i % 2 == 0 ? "<Image" + named
                              : "<Group name=\"G" + std::to_string(i) + "\"><Gizmo" + named + "</Group>";
    }
    const std::string page = R"(<Page name="Gallery" uid="12"><Scene><Layer name="Main">)" + objects +
                             R"(</Layer></Scene><Action type="t-block" id="stay" ticks="100000"/></Page>)";
    Play(page, textures, pictures);

    for (unsigned i = 0; i < kCount; i += 2)
        EXPECT_EQ(Shown("O" + std::to_string(i)), "P" + std::to_string(i));
    EXPECT_EQ(Totals().queued, kCount);
    EXPECT_EQ(Totals().taken, kCount / 2);
    // Once to match its load, once as the loads go past it.
    EXPECT_LE(Totals().examined, 2 * kCount);
}

// Two pages that each fit the textures' budget but not together, visited in turn by "goto".
// Where nothing draws the page left (no transition, or one of no time), the pictures only it
// shows go before the next page's are decoded ahead and uploaded, and none is refused. A crossfade draws both
// pages at once, so what passes the budget is refused as any picture is.
TEST_F(PagePictures, PagesThatEachFitTheTextureBudgetFollowEachOther) {
    // "Both" is shown on both pages.
    const std::vector<std::string> first = {"A0", "A1", "Both"}, second = {"B0", "B1", "Both"};
    const std::vector<std::string> textures = {"BackA", "A0", "A1", "BackB", "B0", "B1", "Both"};
    std::map<std::string, std::string> pictures;
    for (unsigned i = 0; i < textures.size(); ++i)
        pictures[textures[i]] = Picture(i);
    const struct {
        const char* name;
        const char* transition;
        bool bothDrawn;
    } cases[] = {
        {"no transition", "", false},
        {"transition of no time", R"(<Transition type="cross" time="0"/>)", false},
        {"crossfade", R"(<Transition type="cross" time="0.1"/>)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto then = [&c](int uid) {
            return c.transition + std::string(R"(<Action type="t-block" id="look" ticks="1"/>)") +
                   R"(<Action type="goto" page-uid=")" + std::to_string(uid) + R"("/>)";
        };
        Play(PageOf(R"(name="Gallery" uid="12" background="BackA")", first, then(13)) +
                 PageOf(R"(name="Other" uid="13" background="BackB")", second, then(12)),
             textures, pictures);
        // Room for one picture more than the first page's, beside the transitions' targets.
        qrDirectXDevice* device = qrDirectXDevice::Instance();
        device->SetTextureBudget(qrDXTexture::GetHeldBytes() + kDecodedBytes);
        test::LogCapture log;
        const qrPicturePrefetch::Totals before = Totals();
        int changes = 0;
        for (int frame = 0; frame < 100 && changes < 4; ++frame) {
            const vylPage* page = Story().GetCurrentPage();
            win32::AdvanceTickCount(20);
            app->Tick();
            if (Story().GetCurrentPage() == page) continue;
            ++changes;
            for (const std::string& name : changes % 2 == 1 ? second : first)
                EXPECT_EQ(Shown(name), name) << "after change " << changes;
            const qrTexture* background = Story().GetCurrentPage()->GetBackground().GetTexture();
            EXPECT_TRUE(background && background->GetD3DTexture()) << "after change " << changes;
        }
        ASSERT_EQ(changes, 4);
        EXPECT_LE(qrDXTexture::GetHeldBytes(), device->GetTextureBudget());
        if (c.bothDrawn) {
            EXPECT_TRUE(log.Contains("Failed to create texture: Out of video memory"));
        } else {
            EXPECT_FALSE(log.Contains("Out of video memory"));
            std::vector<std::string> errors;
            for (const auto& [text, type] : log.messages)
                if (type == qrDebug::kError) errors.push_back(text);
            EXPECT_EQ(errors, std::vector<std::string>{});
            // Every picture the pages entered had to load (at least their own two images at each
            // change) was decoded on the workers for it.
            const std::size_t queued = Totals().queued - before.queued;
            EXPECT_GE(queued, 4u * 2);
            EXPECT_EQ(Totals().handedOut - before.handedOut, queued);
            EXPECT_EQ(Totals().taken - before.taken, queued);
            // What the next page shows too stays loaded.
            EXPECT_FALSE(log.Contains("(texture.both)"));
        }
        app.reset();
    }
}

} // namespace
