// The sample story played as the build packs it, on the offscreen device with pointer events as
// the window sends them: the title screen comes in with its fade and zoom, "Start" leaves it
// for the story, and dragging the options screen's slider changes the sparkles its text shows.
// Its clouds scroll, and still fill the view when the camera closes in; its stars turn and
// glimmer as the story plays, and a save slot shows the picture and date of the game saved there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylContentReceiver.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "input/qrInputManager.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/objects/qrImage.h"
#include "script/ASVariant.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylAction.h"
#include "story/vylActionRegistry.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylChapter.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "text/qrTextBase.h"
#include "widgets/vylPrefab.h"
#include "widgets/vylSlider.h"
#include "widgets/vylText.h"

namespace {

// Holds the page for the reader, whatever the sample's own waits do here.
class HoldAction : public vylAction {
public:
    HoldAction() : vylAction(1) {}
    void Execute() override { SetDone(false); }
    std::string GetKey() const override { return "wait"; }
    std::string GetDescription() const override { return "Holds the page"; }
    std::string GetDisplayName() const override { return "Hold"; }
};

class SamplePlay : public ::testing::Test, public vylContentReceiver {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        win32::UseManualTickCount(100000);
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        vylActionRegistry::Instance()->Register("wait", &vylActionRegistry::Table::CreateDefault<HoldAction>,
                                                true);
        auto provider = std::make_unique<vylArchivedAssetProvider>();
        vylArchivedAssetProvider& archives = *provider;
        qrAssetManager::Instance()->SetExternalProvider(provider.release());
        vylContentLoader loader(archives, *this);
        ASSERT_TRUE(loader.LoadFile(VYL_SAMPLE_ARCHIVE));
        SetUpPlayerAudio();
        app->FitStageToScreen();
        ASSERT_TRUE(app->StartPlay());
        Frames(1);
    }
    void TearDown() override {
        app.reset();
        qrAudioDeviceRegistry::Destroy();
        win32::UseRealTickCount();
    }

    // vylContentReceiver, as the host hands content over.
    void ClearContent() override {}
    void ReadProject(qrXML& root) override {
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&root));
        ASSERT_TRUE(root.EnterChild("Story"));
        app->GetStoryManager().ReadStructure(&root);
        root.LeaveChild();
    }
    void ReadResources(qrXML& resources) override { (void)resources; }
    // The scripts as the host loads them; they build when play starts.
    void FinishContent(qrXML& root) override {
        ASSERT_TRUE(app->CreateScriptEngine());
        vylScriptEngineHolder::Instance()->GetEngine()->Load(&root);
        app->GetStoryManager().SetCurrentPage(app->GetStoryManager().GetChapter(0)->GetPage(0), 0);
    }

    vylStoryManager& Story() { return app->GetStoryManager(); }
    vylStoryPlayer& Player() { return app->GetStoryPlayer(); }
    static std::string Variable(const std::string& name) {
        const ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
        return variable ? variable->GetText() : "<none>";
    }
    void Frames(int count, unsigned milliseconds = 20) {
        for (int i = 0; i < count; ++i) {
            win32::AdvanceTickCount(milliseconds);
            app->Tick();
        }
    }
    // The story's time passing where a test only waits for it (a screen opening, a fade, a
    // steady animation): the player's clock runs 100 ms a frame, so fewer frames are drawn.
    void Wait(unsigned milliseconds) { Frames(static_cast<int>((milliseconds + 99) / 100), 100); }
    static void Send(int code, int x = 0, int y = 0) {
        qrInputManager::Instance()->DispatchEvent(code, x, y);
    }
    // A click at a stage point (the window's centre shows the stage's 400, 300).
    void Click(int x, int y) {
        Send(qrInputManager::kMouseMove, x - 400, y - 300);
        Send(qrInputManager::kLeftDown);
        Send(qrInputManager::kLeftUp);
        Frames(1);
    }
    std::string ScreenName() const {
        const vylScreenPage* screen = app->GetStoryManager().GetCurrentScreen();
        return screen ? screen->GetName() : "(none)";
    }
    // The story objects of the current scene's layers (the lantern's sparkles among them).
    unsigned ObjectsOnStage() {
        const vylScene* scene = Story().GetCurrentScene();
        unsigned count = 0;
        for (unsigned i = 0; i < scene->GetLayerCount(); ++i)
            count += scene->GetLayerByIndex(i)->GetObjectCount();
        return count;
    }
    template <class T>
    T* OnScreen(const std::string& name) {
        vylObject* object = Story().GetCurrentScene()->FindObject(name);
        return object ? dynamic_cast<T*>(object->GetInstance()) : nullptr;
    }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(SamplePlay, TheTitleScreenZoomsInAndStartLeavesItForTheStory) {
    EXPECT_EQ(Story().GetCurrentPage()->GetName(), "Arrival");
    Click(732, 30); // the interface's "Menu"
    ASSERT_EQ(ScreenName(), "Title");
    qrObject* root = Story().GetTopScreen()->root;
    EXPECT_LT(root->GetScale(), 0.82f); // "Fade and zoom in" starts small and clear
    EXPECT_LT(root->GetOpacity(), 0.1f);
    Wait(800);
    EXPECT_FLOAT_EQ(root->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(root->GetOpacity(), 1.0f);
    // Mira has stepped onto the title, beside its buttons, drawn with the screen.
    const vylObject* mira = Story().GetCast().GetActorObject("mira");
    ASSERT_NE(mira, nullptr);
    const qrObject* picture = mira->GetInstance();
    ASSERT_NE(picture, nullptr);
    const qrObject* holder = picture->GetParent();
    while (holder && holder != root)
        holder = holder->GetParent();
    EXPECT_EQ(holder, root);
    EXPECT_EQ(picture->GetPosition(), (qrVector2{560, 210}));
    EXPECT_FLOAT_EQ(picture->GetOpacity(), 1.0f);

    Click(400, 288); // "Start"
    EXPECT_EQ(ScreenName(), "(none)");
    EXPECT_EQ(Story().GetCurrentPage()->GetName(), "Arrival");
    EXPECT_EQ(Story().GetCast().GetActorObject("mira"), nullptr); // she goes with the title
    Wait(800);                                                    // the title fades away
    EXPECT_EQ(Story().GetScreenContainer()->GetChildCount(), 0u);
}

// The slider runs a script with whole numbers, so its text never shows a float's sixteen
// digits however far the knob is dragged; the night's lantern then scatters as many sparkles.
TEST_F(SamplePlay, TheOptionsSliderSetsTheSparklesItsTextShowsAndTheLanternScatters) {
    Click(400, 288); // "Start" on the title screen
    app->GetStoryPlayer().GotoPage(Story().ResolveDestination(21), true);
    Frames(1);
    ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Stars");
    Click(68, 30); // the night page's "Options"
    ASSERT_EQ(ScreenName(), "Options");
    Wait(600);
    auto* label = OnScreen<vylText>("sparkles-label");
    auto* slider = OnScreen<vylSlider>("sparkles-slider");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(label->GetDisplayText(), "Lantern sparkles: 6");

    // The knob sits at the middle of the groove (stage 400, 326): 100 pixels to the right is
    // 9.26 sparkles, and to the left end none.
    const struct {
        int x;
        const char* shown;
    } drags[] = {{100, "9"}, {-250, "0"}, {250, "12"}, {100, "9"}};
    int from = 0;
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.x);
        Send(qrInputManager::kMouseMove, from, 26);
        Send(qrInputManager::kLeftDown);
        Send(qrInputManager::kMouseMove, drag.x, 26);
        Send(qrInputManager::kLeftUp);
        from = std::clamp(drag.x, -184, 184);
        Frames(1);
        EXPECT_EQ(label->GetDisplayText(), std::string("Lantern sparkles: ") + drag.shown);
        EXPECT_EQ(Variable("sparkles"), drag.shown);
    }

    Click(400, 424); // "Back"
    Wait(600);
    ASSERT_EQ(ScreenName(), "(none)");
    const unsigned before = ObjectsOnStage();
    Click(400, 364); // the lantern
    EXPECT_EQ(ObjectsOnStage(), before + 9);
}

TEST_F(SamplePlay, CloudsScrollAndStarsTurnAndGlimmerWhileTheStoryPlays) {
    Wait(800);
    Click(400, 288); // "Start" closes the title screen that opens over the first page
    ASSERT_EQ(ScreenName(), "(none)");
    qrObject* clouds = Story().GetCurrentScene()->FindObject("clouds")->GetInstance();
    const float drifted = clouds->GetGeometry().GetUVOffsetU();
    Wait(1000); // a second of a minute-long drift
    EXPECT_NEAR(clouds->GetGeometry().GetUVOffsetU() - drifted, 1.0f / 60.0f, 0.002f);

    app->GetStoryPlayer().GotoPage(Story().ResolveDestination(21), true);
    Frames(1);
    ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Stars");
    qrObject* star = Story().GetCurrentScene()->FindObject("star")->GetInstance();
    qrObject* glimmer = Story().GetCurrentScene()->FindObject("glimmer")->GetInstance();
    const float turned = star->GetRotation();
    Wait(800); // half a glimmer, from dim and small to bright and large or back
    EXPECT_NEAR(star->GetRotation() - turned, 0.8f * 40.0f * 0.017453292f, 0.01f);
    EXPECT_GE(glimmer->GetOpacity(), 0.3f);
    EXPECT_LE(glimmer->GetOpacity(), 1.0f);
    const float opacity = glimmer->GetOpacity();
    Wait(400);
    EXPECT_NE(glimmer->GetOpacity(), opacity);
}

TEST_F(SamplePlay, ASaveSlotShowsThePictureAndDateOfTheGameSavedThere) {
    test::ScopedWorkDir dir;
    auto owned = std::make_unique<vylWxGameStateProvider>();
    owned->Scan("Save/", -1);
    app->GetGameStateManager().SetProvider(std::move(owned));
    Click(732, 30);
    Wait(800);
    Click(400, 352); // "Saved games"
    ASSERT_EQ(ScreenName(), "Saves");
    Wait(600);
    const auto slot = [&](const char* group, const char* name) {
        qrObject* object = Story().GetCurrentScene()->FindObject(group)->GetInstance();
        return object ? object->FindChild(name) : nullptr;
    };
    qrObject* picture = slot("slot-1", "thumbnail");
    auto* date = dynamic_cast<qrTextBase*>(slot("slot-1", "date"));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(date, nullptr);
    EXPECT_FALSE(picture->IsVisible()); // nothing saved there yet
    EXPECT_EQ(date->GetText(), "");

    Click(200, 164); // slot 1's "Save"
    qrTexture* saved = qrAssetManager::Instance()->FindGeneratedTexture("GameStateThumbnail#1");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(picture->GetTexture(), saved);
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_EQ(date->GetText(),
              app->GetGameStateManager().GetProvider()->GetStateInfo(1)->stamp.Format(false));
    EXPECT_FALSE(slot("slot-2", "thumbnail")->IsVisible());
    EXPECT_EQ(dynamic_cast<qrTextBase*>(slot("slot-2", "date"))->GetText(), "");
}

// The night page: its landscape drifts, its scripts count the nights, the clicked lantern
// fades out and scatters sparkles, the star swaps its picture, and a button opens the options.
TEST_F(SamplePlay, TheNightPageScriptsAnswerTheReader) {
    Click(400, 288); // "Start" on the title screen
    app->GetStoryPlayer().GotoPage(Story().ResolveDestination(21), true);
    Frames(1);
    ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Stars");
    const ASVariant* visits = vylProjectManager::Instance()->GetGameMemory().GetVariable("visits", false);
    ASSERT_NE(visits, nullptr);
    EXPECT_EQ(visits->GetText(), "1");
    Wait(1000);
    // The landscape drifts towards (-40, 0); the camera, with the dialogue box, stays.
    EXPECT_GT(Story().GetCurrentScene()->GetLayer("Landscape")->GetRoot()->GetPosition().x, 400.0f);
    EXPECT_EQ(app->GetCamera()->GetPosition().x, 400.0f);

    auto* star = dynamic_cast<qrImage*>(Story().GetCurrentScene()->FindObject("star")->GetInstance());
    ASSERT_NE(star, nullptr);
    Click(150, 120); // the star turns about its centre
    EXPECT_EQ(star->GetTextureName(), "glow");

    qrObject* lantern = Story().GetCurrentScene()->FindObject("lantern")->GetInstance();
    const unsigned before = ObjectsOnStage();
    Click(400, 364);
    Wait(800);
    EXPECT_FALSE(lantern->IsVisible());
    EXPECT_EQ(ObjectsOnStage(), before + 6);

    Click(68, 30); // the night page's "Options"
    Frames(1);
    EXPECT_EQ(ScreenName(), "Options");
}

TEST_F(SamplePlay, TheMenuButtonPrefabKeepsItsDefinition) {
    auto* prefab = dynamic_cast<vylPrefab*>(qrAssetManager::Instance()->GetAsset("Prefab", "menu-button"));
    ASSERT_NE(prefab, nullptr);
    qrXML definition(*prefab->GetDefinition());
    EXPECT_TRUE(definition.EnterChild("Button"));
    EXPECT_EQ(definition.ReadString("click-sound", ""), "click");
}

// The view closes in on Mira ("I carry the matches"): the landscape still fills the frame, its
// clouds reaching the right edge instead of ending short of it over the bare sky.
TEST_F(SamplePlay, TheCloudsFillTheViewWhileTheCameraClosesInOnMira) {
    Frames(40);
    Click(400, 288); // "Start" on the title screen
    auto* line = OnScreen<qrTextBase>("line");
    ASSERT_NE(line, nullptr);
    for (int i = 0; i < 200 && line->GetText().rfind("I carry", 0) != 0; ++i) {
        Frames(5);
        Click(400, 560); // in the dialogue box
    }
    ASSERT_EQ(line->GetText().rfind("I carry", 0), 0u) << line->GetText();
    Frames(100); // the camera at rest
    const test::Pixels withClouds = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    OnScreen<qrObject>("clouds")->SetVisible(false);
    Frames(1);
    const test::Pixels bare = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    // The clouds' band: some of the last columns show cloud, not the sky behind it.
    int clouded = 0;
    for (unsigned y = 20; y < 200; ++y)
        for (unsigned x = 784; x < 800; ++x)
            clouded += withClouds.At(x, y) != bare.At(x, y);
    EXPECT_GT(clouded, 0);
}

// The fork in the way: both actors walk on, the stranger is renamed, and a click on the menu's
// first button takes the river route, whose background fades to the night sky and back.
TEST_F(SamplePlay, TheMenuAtTheForkFollowsTheRouteClicked) {
    Player().GotoPage(Story().ResolveDestination(16), true);
    vylChoiceMenuManager* menus = vylChoiceMenuManager::Instance();
    for (int i = 0; i < 400 && !menus->GetOpenMenu(); ++i) {
        Wait(100);
        Click(400, 560); // in the dialogue box
    }
    ASSERT_NE(menus->GetOpenMenu(), nullptr);
    EXPECT_EQ(Story().GetCast().GetMember("stranger")->GetName(), "Wren");
    for (const char* actor : {"mira", "stranger"})
        EXPECT_NE(Story().GetCast().GetActorOnStage(actor, Story().GetCurrentScene()), nullptr) << actor;
    Wait(400); // the buttons come to rest
    const test::Pixels shown = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());

    Click(400, 267); // "Follow the river"
    EXPECT_EQ(menus->GetOpenMenu(), nullptr);
    EXPECT_EQ(Variable("route"), "river");
    Wait(2000); // the old sky fades out over 1.5 seconds
    EXPECT_EQ(Story().GetCurrentPage()->GetBackground().GetTextureName(), "sky-night");
    const test::Pixels after = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    // The menu's buttons are gone from the middle, and the sky above the hills is the night's.
    EXPECT_NE(shown.At(400, 267), after.At(400, 267));
    EXPECT_NE(shown.At(400, 10), after.At(400, 10));

    // Out of the valley the dusk's sky comes back, as the next pages have it.
    for (int i = 0; i < 40 && Story().GetCurrentPage()->GetBackground().GetTextureName() != "sky-dawn"; ++i) {
        Wait(100);
        Click(400, 560);
    }
    Wait(2000);
    EXPECT_EQ(Story().GetCurrentPage()->GetBackground().GetTextureName(), "sky-dawn");
    const test::Pixels climbed = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    EXPECT_EQ(climbed.At(400, 10), shown.At(400, 10));
}

} // namespace
