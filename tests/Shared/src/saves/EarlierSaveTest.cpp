// A game saved by an earlier player, loaded by this one as a reader loads it: the story read from
// its archive with its scripts, as the host reads it, and the save found and loaded through the
// real provider from the story's first page. The save (tests/data/saves/shared-layer-twice) was
// written by the player of commit 9a58e5f, which listed a shared layer as often as a page named
// it; the page's objects the story gave no uid find theirs derived as that player derived them,
// so each comes back on its layer, in its place, as play left it. Leans on the offscreen device
// and the content loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GraphicsFixture.h"
#include "SavingPlayer.h"
#include "StoryReceiver.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "render/qrDirectXDevice.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/qrObject.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The story's structure, and its scripts loaded and built, as the host reads an archive.
class HostReceiver : public StoryReceiver {
public:
    explicit HostReceiver(vylApplication& application)
        : StoryReceiver(application), application_(application) {}
    void FinishContent(qrXML& root) override {
        ASSERT_TRUE(application_.CreateScriptEngine());
        qrScriptEngine* engine = vylScriptEngineHolder::Instance()->GetEngine();
        engine->Load(&root);
        ASSERT_TRUE(engine->Build());
        StoryReceiver::FinishContent(root);
    }

private:
    vylApplication& application_;
};

// Where an object stands and how it shows, to the digits a stage draws.
std::string ViewText(const qrObject& object) {
    const qrColor& colour = object.GetColor();
    char text[160];
    std::snprintf(text, sizeof text, "at %.2f,%.2f scale %.3f turn %.3f colour %.3f,%.3f,%.3f,%.3f %s",
                  object.GetPosition().x, object.GetPosition().y, object.GetScale(), object.GetRotation(),
                  colour.r, colour.g, colour.b, colour.a, object.IsVisible() ? "shown" : "hidden");
    return text;
}

class EarlierSaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override { ASSERT_TRUE(context.Ok()); }
    void TearDown() override { app.reset(); }

    // The player started on the story's archive, at its first page, saves kept in "Save/".
    void StartPlayer() {
        app.reset();
        app = std::make_unique<RecordingApplication>();
        HostReceiver receiver(*app);
        ASSERT_NO_FATAL_FAILURE(StartSavingPlayer(*app, kArchive, receiver, 800, 600, provider));
        ASSERT_TRUE(app->StartPlay());
        Frames(3);
        ASSERT_EQ(PageName(), "Title");
    }
    void Frames(int count) { PlayFrames(*app, count); }
    void Click() { ClickAndPlay(*app); }
    std::string PageName() const { return app->GetStoryManager().GetCurrentPage()->GetName(); }
    const vylScene& Scene() const { return app->GetStoryManager().GetCurrentPage()->GetScene(); }

    // The stage as it draws, back to front: the camera's children, a layer's container by its
    // layer's name and each of its children by the story object it shows (name, uid, the layer
    // that holds the object), each with its view; anything else by its type.
    Lines Stage() const {
        std::unordered_map<const qrObject*, const vylSceneLayer*> containers;
        std::unordered_map<const qrObject*, const vylObject*> shown;
        for (unsigned i = 0; const vylSceneLayer* layer = Scene().GetLayerByIndex(i); ++i) {
            containers.emplace(layer->GetRoot(), layer);
            for (const auto& object : layer->GetObjects())
                shown.emplace(object->GetInstance(), object.get());
        }
        Lines lines;
        for (const qrObject* child : app->GetCamera()->GetChildren()) {
            const auto layer = containers.find(child);
            if (layer == containers.end()) {
                const bool screens = child == app->GetStoryManager().GetScreenContainer();
                lines.push_back(screens ? "screens" : child->GetTypeName());
                continue;
            }
            lines.push_back("layer " + layer->second->GetName() + " " + ViewText(*child));
            for (const qrObject* live : child->GetChildren()) {
                const auto object = shown.find(live);
                if (object == shown.end()) {
                    lines.push_back("  " + std::string(live->GetTypeName()) + " of no story object");
                    continue;
                }
                const vylObject& held = *object->second;
                lines.push_back("  " + held.GetName() + " #" + std::to_string(held.GetUID()) + " on " +
                                (held.GetLayer() ? held.GetLayer()->GetName() : "no layer") + " " +
                                ViewText(*live));
            }
        }
        return lines;
    }
    // Each layer's objects as the stage shows them, by uid: "layer: uid uid ...", back to front.
    Lines ObjectsByLayer() const {
        Lines lines;
        for (unsigned i = 0; const vylSceneLayer* layer = Scene().GetLayerByIndex(i); ++i) {
            std::string line = layer->GetName() + ":";
            for (const qrObject* live : layer->GetRoot()->GetChildren())
                for (const auto& object : layer->GetObjects())
                    if (object->GetInstance() == live) line += " " + std::to_string(object->GetUID());
            lines.push_back(line);
        }
        return lines;
    }
    // The same as the save of `slot` lists them: its scene's layers in the order the game drew
    // them, a layer named again (the shared one, listed as often as the page named it) once.
    Lines SavedObjectsByLayer(int slot) const {
        qrXML index = *provider->GetStateInfo(slot)->GetDocument();
        Lines lines;
        if (!index.EnterChild("Scene") || !index.EnterChild("Layer")) return lines;
        do {
            std::string line = index.ReadString("name", "") + ":";
            if (index.EnterFirstChild()) {
                do {
                    line += " " + std::to_string(index.ReadInt("uid", 0));
                } while (index.NextElement());
                index.LeaveChild();
            }
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
        } while (index.NextSibling("Layer"));
        return lines;
    }
    test::Pixels Drawn() {
        app->Render();
        return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    }

    static constexpr const char* kArchive = "twice.vyp";
    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    std::unique_ptr<RecordingApplication> app;
    vylWxGameStateProvider* provider = nullptr;
};

// The save of "Hall" an earlier player wrote once its actions had moved, tinted, faded and hidden
// objects of every layer and a script had drawn the layers in another order, loaded from the
// title by a reader who started this player: the stage is the one this player plays to that
// wait, whole (each layer's container in the order play drew them, each object in its layer's
// container, in the saved order, with the uid play derives and the view play left) and to the
// pixel; and the uids and order are those the save holds. The objects of "Top", after the page
// names the shared "HUD" a second time, derive theirs counting that repeat, as the save does.
TEST_F(EarlierSaveTest, AnEarlierPlayersSaveOfAPageNamingASharedLayerTwiceLoadsAsPlayed) {
    const std::string folder = test::DataPath("saves/shared-layer-twice/");
    const std::string story = test::ReadFile(folder + "index.xml");
    const std::string save = test::ReadFile(folder + "Save1.sav");
    ASSERT_FALSE(story.empty());
    ASSERT_FALSE(save.empty());
    test::WriteFile(kArchive, test::ZipBuilder().Add("index.xml", story).Bytes());

    // The story played now to the wait the save was made at.
    ASSERT_NO_FATAL_FAILURE(StartPlayer());
    Click();
    Frames(30);
    ASSERT_EQ(PageName(), "Hall");
    const Lines played = Stage();
    const test::Pixels playedPixels = Drawn();
    // What play did, so that the stage compared below holds it.
    const struct {
        const char* line; // its start
        const char* holds;
    } done[] = {
        {"layer Top ", ""}, // behind everything
        {"  mira #", " on Top at 380.00,260.00 "},
        {"  veil #", " colour 0.251,0.753,1.000,0.502 shown"},
        {"  badge #", " hidden"},
        {"layer HUD ", ""},
        {"  gauge #", " on HUD at 20.00,560.00 "},
        {"  coin #", " colour 1.000,0.376,0.376,0.753 shown"},
        {"layer Main ", ""},
        {"  door #", " colour 1.000,0.502,0.502,1.000 shown"},
        {"  lamp #", " colour 1.000,1.000,1.000,0.376 shown"},
        {"layer Back ", ""}, // over everything
        {"  sky #", " hidden"},
        {"  hill #", " on Back at 80.00,420.00 "},
        {"screens", ""},
    };
    ASSERT_EQ(played.size(), std::size(done)) << testing::PrintToString(played);
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].rfind(done[i].line, 0), 0u) << played[i];
        EXPECT_NE(played[i].find(done[i].holds), std::string::npos) << played[i];
    }

    // A reader who started the player again loads the earlier save from the title.
    fs::create_directories("Save");
    test::WriteFile("Save/Save1.sav", save);
    ASSERT_NO_FATAL_FAILURE(StartPlayer());
    ASSERT_TRUE(provider->HasState(1));
    ASSERT_TRUE(app->GetGameStateManager().LoadState(1));
    // The picture of the stage before the load has faded out.
    Frames(100);
    ASSERT_EQ(PageName(), "Hall");
    EXPECT_EQ(Stage(), played);
    EXPECT_EQ(ObjectsByLayer(), SavedObjectsByLayer(1));
    const test::Pixels loadedPixels = Drawn();
    ASSERT_EQ(loadedPixels.argb.size(), playedPixels.argb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < playedPixels.argb.size(); ++i)
        differing += test::ColorNear(loadedPixels.argb[i], playedPixels.argb[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(app->messages.empty()) << testing::PrintToString(app->messages);
}

} // namespace
