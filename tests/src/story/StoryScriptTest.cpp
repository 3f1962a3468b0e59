// Scripts in a played story: handles kept across page changes, structure changes and screen
// closes; an object destroying itself in its own handler; the story moved and games loaded by
// commands that run after the script, and the story's input handlers answering after a load;
// the camera; objects made at run time; every member of the scene, layer, page, chapter,
// screen, story and camera types declared as scripts call them; and what scripts hold kept
// within their memory limit: a statement's temporaries, what the story's own members make for a
// statement, the names scripts give objects and the titles they give saved games, what objects
// keep of the texts scripts give them, and game variables that game memory let go of while a
// script holds them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/text/TextDrawing.h"
#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "app/vylApplication.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrWeakRef.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/objects/qrButton.h"
#include "scene/objects/qrImage.h"
#include "scene/qrObject.h"
#include "script/ASKeptText.h"
#include "script/ASMemory.h"
#include "story/gamestate/vylGameStateProvider.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"
#include "text/qrSmartText.h"
#include "text/qrTextBase.h"

namespace {

using storytest::Parse;
using Lines = std::vector<std::string>;

const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Test">
  <Settings canvas-size="800,600"/>
</Project>)";

const char* const kStory = R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11">
      <Scene><Layer name="Main"><Group name="Door" size="10,10"/><Group name="Lamp" size="4,4"/></Layer></Scene>
      <Action type="t-block" id="a" ticks="100000"/>
    </Page>
    <Page name="Yard" uid="12"><Action type="t-block" id="b" ticks="100000"/></Page>
  </Chapter>
  <Chapter name="Two"><Page name="Gate" uid="13"><Action type="t-block" id="c" ticks="100000"/></Page></Chapter>
  <Screens><Screen name="Options" uid="50"><Scene><Layer><Group name="Panel"/></Layer></Scene></Screen></Screens>
</Story>)";

class LoadingProvider : public vylGameStateProvider {
public:
    // Slot 3 holds a game that the load would refuse.
    bool HasState(int slot) override { return slot == 1 || slot == 3; }
    bool CanLoad(int slot) override { return slot == 1; }
    vylGameStateInfo* GetStateInfo(int) override { return nullptr; }
    bool Save(int slot, const std::string& title) override {
        ScriptEngineFixture::lines.push_back("provider saves " + std::to_string(slot) + " titled " +
                                             std::to_string(title.size()) + " bytes");
        return true;
    }
    bool Load(int slot) override {
        ScriptEngineFixture::lines.push_back("provider loads " + std::to_string(slot));
        return true;
    }
};

class StoryScriptTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
    }
    void TearDown() override { app.reset(); }
    void Start(const std::string& structure = kStory) {
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        settings.width = 800;
        settings.height = 600;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        qrXML project = Parse(kProject);
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        qrXML story = Parse(structure);
        Story().ReadStructure(&story);
        Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
        app->FitStageToScreen();
    }
    void Frame() {
        win32::AdvanceTickCount(16);
        app->OnUpdate(0.016f);
    }
    bool Run(const std::string& statement) { return engine->ExecuteString(statement); }
    vylStoryManager& Story() { return app->GetStoryManager(); }
    vylStoryPlayer& Player() { return app->GetStoryPlayer(); }
    std::string CurrentPage() {
        return Story().GetCurrentPage() ? Story().GetCurrentPage()->GetName() : "<none>";
    }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(StoryScriptTest, HandlesKeptAcrossPageChangesAndANewStructureNeverReachFreedObjects) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", R"(
Object@ door;
SceneLayer@ layer;
Page@ hall;
Chapter@ one;
__Scene@ scene;
event Hall.OnEnter { @door = Scene.GetObject('door'); @layer = Scene.GetLayer(0); @hall = sender;
    @one = Novel.GetCurrentChapter(); @scene = Scene; }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("log(door.name + ' ' + layer.name + ' ' + hall.name + ' ' + one.AsString() + ' ' + "
                    "scene.AsString());"));
    EXPECT_EQ(lines.back(), "Door Main Hall One [Chapter] [Scene] (Active = true)");
    ASSERT_TRUE(Run("Novel.NextPage();"));
    Frame();
    EXPECT_EQ(CurrentPage(), "Yard");
    // Leaving the page rebuilds its layers from their definitions: the old layer and its
    // objects are gone, and the handles say so instead of reaching freed memory.
    ASSERT_TRUE(
        Run("log('[' + door.name + '] ' + door.GetUID() + ' ' + hall.name + ' ' + scene.AsString());"))
        << (messages.empty() ? "" : messages.back().second);
    EXPECT_EQ(lines.back(), "[] 0 Hall [Scene] (Active = false)");
    messages.clear();
    EXPECT_FALSE(Run("layer.GetObjectCount();"));
    EXPECT_TRUE(Messaged(2, "The layer is gone"));
    // A new structure: every old page, scene and chapter is gone.
    Player().EndStory();
    qrXML story = Parse(kStory);
    Story().ReadStructure(&story);
    for (const char* call : {"hall.AsString();", "one.GetPageCount();", "scene.GetLayerCount();"}) {
        messages.clear();
        EXPECT_FALSE(Run(call)) << call;
        EXPECT_FALSE(messages.empty()) << call;
    }
}

TEST_F(StoryScriptTest, AnObjectDestroyingItselfInItsOwnHandlerGoesAtTheEndOfTheFrame) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", R"(
event Door.OnUpdate { sender.Destroy(); log('still running ' + sender.GetUID()); }
event Door.OnDestroy { log('destroyed'); }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    vylSceneLayer* layer = Story().GetCurrentScene()->GetLayerByIndex(0);
    qrWeakRef<vylObject> door(layer->FindObjectByName("Door"));
    Story().GetCast().SetActorObject("door", door.Get());
    lines.clear();
    Frame();
    EXPECT_EQ(lines, (Lines{"destroyed", "still running 0"}));
    EXPECT_EQ(door.Get(), nullptr);
    EXPECT_EQ(layer->GetObjectCount(), 1u);
    EXPECT_EQ(Story().GetCast().GetActorObject("door"), nullptr);
    Frame();
}

TEST_F(StoryScriptTest, StoryCommandsAndLoadsRunAfterTheScriptReturns) {
    Start();
    ASSERT_TRUE(Run("log('' + Novel.NextPage() + Novel.LoadGameState(1));"));
    EXPECT_EQ(lines.back(), "falsefalse");
    EXPECT_TRUE(Messaged(2, "Script error (NextPage): Story is not playing"));
    EXPECT_TRUE(Messaged(2, "Script error (LoadGameState): Story is not playing"));
    app->GetGameStateManager().SetProvider(std::make_unique<LoadingProvider>());
    ASSERT_TRUE(BuildScripts({{"story", R"(
event Lamp.OnUpdate { if (_VAR('loaded') == 0) { _VAR('loaded') = 1;
    log('asked ' + Novel.LoadGameState(2) + Novel.LoadGameState(3) + Novel.LoadGameState(1));
    log('handler ends'); } }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    lines.clear();
    Frame();
    EXPECT_EQ(lines, (Lines{"asked falsefalsetrue", "handler ends", "provider loads 1"}));
    lines.clear();
    ASSERT_TRUE(Run("log('' + Novel.ChangePage(null) + Novel.CloseScreen() + Novel.OpenScreen('Options'));"));
    EXPECT_EQ(lines.back(), "falsefalsetrue");
    Frame();
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    ASSERT_TRUE(Run(
        "log(Scene.GetObject('panel').name); Novel.CloseScreen(); Novel.ChangePage(Novel.GetPage('Gate'));"));
    EXPECT_EQ(lines.back(), "Panel");
    Frame();
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(CurrentPage(), "Gate");
    ASSERT_TRUE(Run("log((Novel.GetPage('gate') is null) + ' ' + Novel.GetPageByUID(12).name + ' ' + "
                    "Novel.GetChapterCount() + ' ' + Novel.GetScreenCount());"));
    EXPECT_EQ(lines.back(), "true Yard 2 1");
}

// A saved game loaded builds the scripts anew: the story's handlers of the reader's clicks and
// keys answer as before the load, each time.
TEST_F(StoryScriptTest, TheStorysInputHandlersAnswerAfterASavedGameIsLoaded) {
    Start();
    auto provider = std::make_unique<vylWxGameStateProvider>();
    provider->Scan("Save/", vylProjectManager::Instance()->GetProjectId());
    app->GetGameStateManager().SetProvider(std::move(provider));
    ASSERT_TRUE(BuildScripts({{"story", R"(
event Novel.OnMouseClick { log('click ' + mouseButton); }
event Novel.OnKeyDown { log('key ' + keyCode); }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Novel.SaveGameState(1);"));
    Frame();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(Run("Novel.LoadGameState(1);"));
        Frame();
        lines.clear();
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kRightDown, 0, 0);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kRightUp, 0, 0);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kKeyDown, 65, 0);
        Frame();
        EXPECT_EQ(lines, (Lines{"click 3", "key 65"}));
    }
    EXPECT_EQ(LogText().find("Failed to prepare context"), std::string::npos);
}

// Two pages whose entry and exit handlers send the reader to each other: each change queues
// two more, and only the newest is kept, so the story changes page once a frame for ever with
// one change waiting.
TEST_F(StoryScriptTest, PagesSendingTheReaderToEachOtherFromTheirEventsKeepOneChangeWaiting) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", R"(
event Hall.OnEnter { Novel.ChangePage(Novel.GetPageByUID(12)); }
event Hall.OnExit { Novel.ChangePage(Novel.GetPageByUID(12)); }
event Yard.OnEnter { Novel.ChangePage(Novel.GetPageByUID(11)); }
event Yard.OnExit { Novel.ChangePage(Novel.GetPageByUID(11)); }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    for (int frame = 0; frame < 100; ++frame) {
        Frame();
        ASSERT_EQ(CurrentPage(), frame % 2 ? "Hall" : "Yard") << frame;
        ASSERT_EQ(Player().GetCommands().size(), 1u) << frame;
    }
}

TEST_F(StoryScriptTest, TheCameraPansTurnsAndZoomsOnlyDuringPlay) {
    Start();
    qrObject* camera = app->GetCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(Run("Camera.zoom = 3; Camera.Reset(1);"));
    EXPECT_NE(LogText().find("[Warning] Camera can only be transformed during play"), std::string::npos);
    EXPECT_FLOAT_EQ(camera->GetScale(), 1.0f);
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Camera.zoom = 0; Camera.rotation = 0.5; Camera.pan = Vector2(100, -50);"));
    EXPECT_FLOAT_EQ(camera->GetScale(), 0.001f);
    EXPECT_FLOAT_EQ(camera->GetRotation(), -0.5f);
    EXPECT_EQ(camera->GetPosition(), (qrVector2{300, 350}));
    ASSERT_TRUE(Run("log('' + Camera.rotation + ' ' + Camera.pan.x + ',' + Camera.pan.y);"));
    EXPECT_EQ(lines.back(), "0.5 100,-50");
    ASSERT_TRUE(Run("Camera.Reset(1);"));
    for (int i = 0; i < 70; ++i)
        Frame();
    EXPECT_NEAR(camera->GetPosition().x, 400.0f, 1e-3);
    EXPECT_NEAR(camera->GetScale(), 1.0f, 1e-4);
    ASSERT_TRUE(Run("Camera.Pan(Vector2(10, 0), -3);"));
    Frame();
    EXPECT_NEAR(camera->GetPosition().x, 390.0f, 1e-3);
}

TEST_F(StoryScriptTest, ObjectsMadeDuringPlayAreNotSaved) {
    Start();
    ASSERT_TRUE(
        Run("Object@ o = Scene.CreateObjectByType('Group'); log(o.name + ' ' + o.IsOfType('Group'));"));
    EXPECT_EQ(lines.back(), "Group true");
    ASSERT_TRUE(app->StartPlay());
    test::LogCapture log;
    ASSERT_TRUE(Run("Object@ o = Scene.CreateObjectByType('Sparkle'); log('' + (o is null));"));
    EXPECT_EQ(lines.back(), "true");
    EXPECT_TRUE(log.Contains("Script: CreateObjectByType: Sparkle is not a valid object type"));
    ASSERT_TRUE(
        Run("SceneLayer@ l = Scene.GetLayer(0); Object@ o = Scene.CreateObjectByType('Group', l); "
            "log(l.GetObjectCount() + ' ' + l.GetObjectOrder(o) + ' ' + (Scene.GetLayer(1) is null) + ' ' + "
            "Scene.GetLayerOrder(null) + ' ' + l.AsString());"));
    EXPECT_EQ(lines.back(), "4 3 true 4294967295 Main [SceneLayer] (Locked = false)");
    const vylSceneLayer* layer = Story().GetCurrentScene()->GetLayerByIndex(0);
    EXPECT_FALSE(layer->GetObjects()[2]->IsNotSaved()); // made before play
    EXPECT_TRUE(layer->GetObjects()[3]->IsNotSaved());
}

// Markup in a string, as scripts give it to CreateObjectFromVYM, leaves the rest of its
// statement as written: the scene named after it is the scene, in the story's scripts and in a
// statement alike.
TEST_F(StoryScriptTest, MarkupInAStringLeavesTheRestOfItsStatementAsWritten) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", R"(
Object@ made(const string &in name) {
    return Scene.CreateObjectFromVYM("<Group name='" + name + "' size='5,5'/>", Scene.GetLayer('Main'));
}
)"}}));
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Scene.CreateObjectFromVYM(\"<Group name='x' size='5,5'/>\", Scene.GetLayer('Main'));"));
    ASSERT_TRUE(Run("log(made('y').name + \";\" + Scene.GetLayer('Main').GetObjectCount());"));
    EXPECT_EQ(lines.back(), "y;4");
    const vylSceneLayer* main = Story().GetCurrentScene()->GetLayer("Main");
    ASSERT_EQ(main->GetObjectCount(), 4u);
    EXPECT_EQ(main->GetObjects()[2]->GetName(), "x");
    EXPECT_EQ(main->GetObjects()[3]->GetName(), "y");
}

// A scene that holds as many objects as it may takes none a script makes: the script is given
// null, whichever way it made the object, and the log says so once.
TEST_F(StoryScriptTest, AScriptMakesNothingOnAFullScene) {
    Start();
    ASSERT_TRUE(app->StartPlay());
    const vylScene* scene = Story().GetCurrentScene();
    const std::size_t full = scene->GetSceneObjectCount();
    const storytest::LoweredSceneBound lowered(full);
    test::LogCapture log;
    for (const char* make :
         {"Scene.CreateObjectByType('Group')", "Scene.CreateObjectByType('Group', Scene.GetLayer(0))",
          "Scene.CreateObjectFromVYM('<Group name=\"made\"/>')"}) {
        SCOPED_TRACE(make);
        ASSERT_TRUE(Run(std::string("Object@ o = ") + make + "; log('' + (o is null));"));
        EXPECT_EQ(lines.back(), "true");
    }
    EXPECT_EQ(scene->GetSceneObjectCount(), full);
    EXPECT_TRUE(log.Contains("is not added: the scene would hold more objects than it may"));
}

// Shared layers that scripts fill, each on a page that shows it alone (up to the bound, three
// here), stand on stage as they are when a page shows them together: the page "Both" shows the
// first layer's three objects and leaves out the second's, with a line in the log.
TEST_F(StoryScriptTest, SharedLayersScriptsFillStandWithinTheBoundOnAPageShowingThemTogether) {
    const char* const story = R"(<Story>
  <Global><Layer name="G1"/><Layer name="G2"/></Global>
  <Chapter name="One">
    <Page name="First" uid="11"><Scene><Layer name="G1" import="true"/></Scene>
      <Action type="t-block" id="a" ticks="100000"/></Page>
    <Page name="Second" uid="12"><Scene><Layer name="G2" import="true"/></Scene>
      <Action type="t-block" id="b" ticks="100000"/></Page>
    <Page name="Both" uid="13"><Scene><Layer name="G1" import="true"/><Layer name="G2" import="true"/></Scene>
      <Action type="t-block" id="c" ticks="100000"/></Page>
  </Chapter>
</Story>)";
    Start(story);
    const storytest::LoweredSceneBound lowered(3);
    test::LogCapture log;
    ASSERT_TRUE(app->StartPlay());
    for (const char* layer : {"G1", "G2"}) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(Run(std::string("int made = 0; for (int i = 0; i < 4; ++i) if (Scene.CreateObjectByType("
                                    "'Group', Scene.GetLayer('") +
                        layer + "')) !is null) ++made; log('' + made);"));
        EXPECT_EQ(lines.back(), "3");
        ASSERT_TRUE(Run("Novel.NextPage();"));
        Frame();
    }
    ASSERT_EQ(CurrentPage(), "Both");
    const vylScene& both = *Story().GetCurrentScene();
    unsigned shown = 0;
    for (unsigned l = 0; l < both.GetLayerCount(); ++l)
        for (const auto& object : both.GetLayerByIndex(l)->GetObjects())
            shown += object->GetInstance() != nullptr;
    EXPECT_EQ(shown, 3u);
    EXPECT_EQ(both.GetLayer("G1")->GetRoot()->GetChildCount(), 3u);
    EXPECT_EQ(both.GetLayer("G2")->GetRoot()->GetChildCount(), 0u);
    EXPECT_TRUE(
        log.Contains("Scene: the page \"Both\" shows more objects than may stand on stage (3): its last "
                     "3 objects are left out"));
}

// A screen's scene is drawn in one container, without one per layer: what a script makes on a
// screen, on its default layer or a layer it names, is drawn on the screen and goes with it.
TEST_F(StoryScriptTest, ObjectsMadeOnAScreenAreDrawnOnIt) {
    Start();
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Novel.OpenScreen('Options');"));
    Frame();
    const vylOpenScreen* top = Story().GetTopScreen();
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(Run("Object@ a = Scene.CreateObjectByType('Group'); a.name = 'A'; "
                    "Object@ b = Scene.CreateObjectByType('Group', Scene.GetLayer(0)); b.name = 'B';"));
    const vylScene& scene = top->screen->GetScene();
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        const vylObject* made = scene.FindObject(name);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->GetInstance(), nullptr);
        EXPECT_EQ(made->GetInstance()->GetParent(), top->root);
    }
    ASSERT_EQ(top->root->GetChildCount(), 3u); // the panel, then what was made, in order
    EXPECT_EQ(top->root->GetChild(1), scene.FindObject("A")->GetInstance());
    EXPECT_EQ(top->root->GetChild(2), scene.FindObject("B")->GetInstance());
    ASSERT_TRUE(Run("Novel.CloseScreen();"));
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Story().GetScreenContainer()->GetChildCount(), 0u);
}

// What a script makes on a screen in the layer "HUD", which the screen shares with the pages,
// goes with the screen, closed by itself or by a jump from it, as an actor it brings there does:
// the next page showing the layer shows no stray of it. What the page made there stays. It goes
// with the screen it came with, whatever the order: "Other", which shows "HUD" too, opens over
// "Options" once the object was made there and brings "Options" back on top.
TEST_F(StoryScriptTest, ObjectsMadeOnAScreenInALayerItSharesWithThePageGoWithIt) {
    const char* const story = R"(<Story>
  <Global><Layer name="HUD"><Group name="Clock" size="10,10"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/><Layer name="Main"/></Scene>
      <Action type="t-block" id="a" ticks="100000"/></Page>
    <Page name="Yard" uid="12"><Scene><Layer name="HUD" import="true"/></Scene>
      <Action type="t-block" id="b" ticks="100000"/></Page>
  </Chapter>
  <Screens><Screen name="Options" uid="50"><Scene><Layer name="HUD" import="true"/>
    <Layer name="Own"><Group name="Panel"/></Layer></Scene></Screen>
    <Screen name="Other" uid="51"><Scene><Layer name="HUD" import="true"/></Scene></Screen></Screens>
</Story>)";
    Start(story);
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Scene.CreateObjectByType('Group', Scene.GetLayer('HUD')).name = 'ByThePage';"));
    const vylSceneLayer* hud = Story().FindGlobalLayer("HUD");
    const std::vector<std::vector<const char*>> closings = {
        {"Novel.CloseScreen();"},
        {"Novel.OpenScreen('Other');", "Novel.OpenScreen('Options');", "Novel.CloseScreen();",
         "Novel.CloseScreen();"},
        {"Novel.NextPage();"},
    };
    for (const std::vector<const char*>& closing : closings) {
        SCOPED_TRACE(closing.front());
        ASSERT_TRUE(Run("Novel.OpenScreen('Options');"));
        Frame();
        ASSERT_NE(Story().GetTopScreen(), nullptr);
        ASSERT_TRUE(Run("Scene.CreateObjectByType('Group', Scene.GetLayer('HUD')).name = 'ByTheScreen';"));
        for (const char* statement : closing) {
            ASSERT_TRUE(Run(statement));
            Frame();
        }
        ASSERT_EQ(Story().GetTopScreen(), nullptr);
        EXPECT_EQ(hud->GetObjectCount(), 2u);
        ASSERT_GE(hud->GetObjectCount(), 2u);
        EXPECT_EQ(hud->GetObjects()[1]->GetName(), "ByThePage");
    }
    ASSERT_EQ(CurrentPage(), "Yard");
    const qrObject* shown = Story().GetCurrentScene()->GetLayer("HUD")->GetRoot();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetChildCount(), 2u);
}

// The current page's picture changed from a script over a second: the old picture stays over
// the new one, fading out, and is gone after the time; other pages and no time change at once.
TEST_F(StoryScriptTest, ABackgroundSetWithATimeCrossFadesFromTheOldPicture) {
    Start();
    // Pictures in the catalog, of one colour each.
    qrXML catalog =
        Parse(R"(<R><Texture name="red" source="red.png"/><Texture name="blue" source="blue.png"/></R>)");
    for (const auto& [name, colour] : {std::pair{"red", 0xFFFF0000u}, std::pair{"blue", 0xFF0000FFu}})
        test::WriteFile(std::string(name) + ".png", test::EncodePng(2, 2, {colour, colour, colour, colour}));
    qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);
    ASSERT_TRUE(app->StartPlay());
    qrObject* camera = app->GetCamera();
    const unsigned children = camera->GetChildCount();
    ASSERT_TRUE(Run("Page@ p = Novel.GetCurrentPage(); p.EnableBackground(true); "
                    "log(p.SetBackgroundImage('red') + ' ' + p.SetBackgroundImage('sky', 1));"));
    EXPECT_EQ(lines.back(), "true false");
    EXPECT_EQ(camera->GetChildCount(), children); // nothing to fade from the first time
    const auto centre = [this] {
        app->Render();
        return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice()).At(400, 300);
    };
    EXPECT_TRUE(test::ColorNear(centre(), 0xFFFF0000u)) << test::ColorText(centre());

    ASSERT_TRUE(Run("log('' + Novel.GetCurrentPage().SetBackgroundImage('blue', 1));"));
    EXPECT_EQ(lines.back(), "true");
    EXPECT_EQ(Story().GetCurrentPage()->GetBackground().GetTextureName(), "blue");
    ASSERT_EQ(camera->GetChildCount(), children + 1);
    auto* picture = dynamic_cast<qrImage*>(camera->GetChild(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetTexture()->GetName(), "red");
    app->OnUpdate(0.5f);
    EXPECT_TRUE(test::ColorNear(centre(), 0xFF800080u, 8)) << test::ColorText(centre()); // half and half
    app->OnUpdate(0.6f);
    Frame();
    EXPECT_EQ(camera->GetChildCount(), children);
    EXPECT_TRUE(test::ColorNear(centre(), 0xFF0000FFu)) << test::ColorText(centre());

    // At once without a time, and on a page off the stage (which keeps only the name).
    ASSERT_TRUE(Run("Novel.GetCurrentPage().SetBackgroundImage('red', 0); "
                    "Novel.GetNextPage().SetBackgroundImage('blue', 1);"));
    EXPECT_EQ(camera->GetChildCount(), children);
    EXPECT_TRUE(test::ColorNear(centre(), 0xFFFF0000u)) << test::ColorText(centre());
    const vylPageBackground& yard = Story().GetChapter(0)->GetPage(1)->GetBackground();
    EXPECT_EQ(yard.GetTextureName(), "blue");
    EXPECT_EQ(yard.GetTexture(), nullptr);
}

// A text given a font asset from a script draws with it at once; a name that is no font asset
// leaves it as it was.
TEST_F(StoryScriptTest, ATextTakesAFontAssetFromAScript) {
    Start();
    test::MakeTinyFontAsset();
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Text@ t = cast<Text>(Scene.CreateObjectByType('Text')); t.SetText('AB'); "
                    "log(t.SetFont('Missing') + ' ' + t.SetFont('Tiny') + ' ' + t.GetFont());"));
    EXPECT_EQ(lines.back(), "false true Tiny");
    const vylSceneLayer* layer = Story().GetCurrentScene()->GetLayerByIndex(0);
    auto* text = dynamic_cast<qrSmartText*>(layer->GetObjects().back()->GetInstance());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetFontKind(), qrSmartText::kBitmapFont);
    EXPECT_NE(text->GetBitmapFont(), nullptr);
    // Laid out again with the font's glyphs: B (kerned) ends at 13, both glyphs at 9.
    EXPECT_EQ(text->GetSize(), (qrVector2{13, 9}));
}

// Every member of these types, as scripts call them: a misspelt or missing declaration fails.
TEST_F(StoryScriptTest, EveryMemberIsDeclared) {
    ASSERT_TRUE(BuildScripts({{"all", R"(
void all(Object@ o) {
    __Scene@ s = Scene;
    Vector2 size = s.size;
    array<SceneLayer@> layers; s.EnumerateLayers(layers);
    array<Object@> objects; s.EnumerateObjects(objects); s.EnumerateObjectsByName('x', objects);
    @o = s.GetObject('x'); @o = s.GetObject(UID(1));
    SceneLayer@ l = s.GetLayer(0); @l = s.GetLayer('x'); @l = s.GetLayerByUID(UID(1)); @l = s.GetDefaultLayer();
    uint n = s.GetLayerCount() + s.GetLayerOrder(l); s.OrderLayer(l, 0);
    @o = s.CreateObjectByName('x', l); @o = s.CreateObjectByName('x'); @o = s.CreateObjectByType('x', l);
    @o = s.CreateObjectByType('x'); @o = s.CreateObjectFromVYM('x', l); @o = s.CreateObjectFromVYM('x');
    string t = s.AsString() + l.name + l.AsString(); l.locked = !l.locked;
    @o = l.GetRootObject(); UID u = l.GetUID(); l.EnumerateObjects(objects); n = l.GetObjectCount();
    @o = l.GetObject('x'); @o = l.GetObject(0); @o = l.GetObjectByUID(u); @o = l.GetObjectAt(1, 2);
    @o = l.GetObjectAt(Vector2(1, 2)); l.EnumerateObjectsWithin(objects, Vector4(0, 0, 1, 1));
    n = l.GetObjectOrder(o); bool b = l.OrderObject(o, 0);
    Page@ p = Novel.GetCurrentPage(); @p = Novel.GetNextPage(); @s = p.GetScene(); @p = p.GetNextPage();
    @p = p.GetPreviousPage(); array<string> threads; p.EnumerateThreads(threads); p.EnableBackground(true);
    Color c = p.GetColor(); p.SetColor(c); t = p.GetBackgroundImage() + p.name + p.AsString();
    b = p.SetBackgroundImage('x') || p.SetBackgroundImage('x', 1) || p.CanSave() || p.CanLoad();
    u = p.GetUID(); Chapter@ ch = p.GetChapter();
    array<Page@> pages; ch.EnumeratePages(pages); @p = ch.GetPage(0); @p = ch.GetPage('x');
    n = ch.GetPageOrder(p) + ch.GetPageCount(); @p = ch.GetPageBefore(p); @p = ch.GetPageAfter(p);
    t = ch.AsString() + ch.name;
    @ch = Novel.GetNextChapter(); @ch = Novel.GetCurrentChapter(); @ch = Novel.GetChapter(0);
    @ch = Novel.GetChapter('x'); @p = Novel.GetPage('x'); @p = Novel.GetPageByUID(u);
    array<Chapter@> chapters; Novel.EnumerateChapters(chapters); n = Novel.GetChapterCount();
    b = Novel.NextPage() || Novel.NextChapter() || Novel.PlayThread('x') || Novel.ChangePage(p)
        || Novel.IsWaiting() || Novel.GoToLabel('x');
    Novel.Exit(); Novel['x'] = 1;
    array<ScreenPage@> screens; Novel.EnumerateScreens(screens); n = Novel.GetScreenCount();
    ScreenPage@ sp = screens[0]; @s = sp.GetScene(); t = sp.AsString() + sp.name; u = sp.GetUID();
    b = Novel.OpenScreen(sp) || Novel.OpenScreen('x') || Novel.CloseScreen() || Novel.HasGameState(1)
        || Novel.SaveGameState(1) || Novel.SaveGameState(1, 'x') || Novel.LoadGameState(1);
    t = Novel.GetGameStateThumbnail(1);
    Vector2 v = Camera.pan; Camera.pan = v; float f = Camera.rotation + Camera.zoom; Camera.rotation = f;
    Camera.zoom = f; Camera.Reset(); Camera.Reset(1); Camera.Reset(1, false); Camera.Pan(v); Camera.Pan(v, 1);
    Camera.Pan(v, 1, true); Camera.Rotate(f); Camera.Rotate(f, 1); Camera.Rotate(f, 1, false); Camera.Zoom(f);
    Camera.Zoom(f, 1); Camera.Zoom(f, 1, true); Camera.Transform(v, 1, 0); Camera.Transform(v, 1, 0, 1);
    Camera.Transform(v, 1, 0, 1, false);
}
)"}}));
}

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Eight arguments, each written as `argument` is, for a function of eight strings.
std::string EightOf(const std::string& argument) {
    std::string text = argument;
    for (int i = 1; i < 8; ++i)
        text += ", " + argument;
    return text;
}

const std::string kEightStrings = "const string &in a, const string &in b, const string &in c, "
                                  "const string &in d, const string &in e, const string &in f, "
                                  "const string &in g, const string &in h";

// Every string a statement makes counts from the moment it is made until it goes, temporaries
// too: eight arguments of 2 MB each pass a limit set 8 MB above what the scripts held, and the
// one that would pass it is refused before it is made, the call never running, whether the
// call would have returned or looped until its time-out; what they held is given back.
TEST_F(StoryScriptTest, AStatementsTemporariesCountWhileTheyLive) {
    Start();
    const std::string functions = "void called(" + kEightStrings + ") { log('called'); }\n" +
                                  "void looping(" + kEightStrings + ") { while (true) advance(10); }\n";
    ASSERT_TRUE(BuildScripts({{"story", functions}}));
    ASSERT_TRUE(app->StartPlay());
    // Within the limit the call runs. What the scripts hold after a statement is what they held
    // before it, but for the little the library keeps of compiling and failing statements.
    const std::string within = "string x; x.resize(262144); called(" + EightOf("x + x") + ");";
    ASSERT_TRUE(Run(within));
    const std::size_t before = ASMemoryHeld();
    const MemoryLimit limit(before + 8 * kMegabyte);
    const std::string twoMegabytes = "string x; x.resize(2097152); ";
    const struct {
        const char* what;
        std::string statement;
    } cases[] = {
        {"joined", "string x; x.resize(1048576); called(" + EightOf("x + x") + ");"},
        {"parts taken", twoMegabytes + "called(" + EightOf("x.substr(0)") + ");"},
        {"numbers joined", twoMegabytes + "called(" + EightOf("x + 1.5") + ");"},
        {"numbers joined in front", twoMegabytes + "called(" + EightOf("true + x") + ");"},
        {"integers formatted", "called(" + EightOf("formatInt(1, '', 2097152)") + ");"},
        {"floats formatted", "called(" + EightOf("formatFloat(1, '', 0, 2097152)") + ");"},
        {"a variant's text",
         twoMegabytes + "Variant@ v = Variant(x); called(" + EightOf("v.AsString()") + ");"},
        {"joined, for a call that loops", "string x; x.resize(1048576); looping(" + EightOf("x + x") + ");"},
    };
    for (const auto& c : cases) {
        lines.clear();
        messages.clear();
        const std::size_t heap = ASHeapInUse();
        EXPECT_FALSE(Run(c.statement)) << c.what;
        EXPECT_TRUE(lines.empty()) << c.what;
        EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, "Out of memory"}})) << c.what;
        EXPECT_LT(ASMemoryHeld(), before + kMegabyte / 64) << c.what;
        EXPECT_LT(ASHeapInUse(), heap + kMegabyte) << c.what;
    }
    lines.clear();
    messages.clear();
    ASSERT_TRUE(Run(within));
    EXPECT_EQ(lines, Lines{"called"});
    EXPECT_TRUE(messages.empty());
    EXPECT_LT(ASMemoryHeld(), before + kMegabyte / 64);
}

// What the story's own members make for a script is not counted as it is made (a page's name,
// 1 MB here, each time a script reads it); a statement that lasts reads the heap, from its
// start: eight such names made before a loop pass a limit 4 MB above what the scripts held, and
// the statement is stopped for its memory at its first reading, not at its time-out. Runs the
// loop nests (a statement run each pass) go on with its base, and memory the
// statement let go of that was counted makes no room for what was not.
TEST_F(StoryScriptTest, WhatAStatementMakesUncountedCountsFromItsStart) {
    std::string structure = kStory;
    structure.replace(structure.find("name=\"Yard\""), 11, "name=\"" + std::string(kMegabyte, 'y') + "\"");
    Start(structure);
    const std::string functions = "array<string> kept;\n" + std::string("void looping(") + kEightStrings +
                                  ") { while (true) advance(10); }\n" + "void nesting(" + kEightStrings +
                                  ") { while (true) { fire('inner'); advance(10); } }\n";
    ASSERT_TRUE(BuildScripts({{"story", functions}}));
    ASSERT_TRUE(app->StartPlay());
    firings["inner"] = [this] { EXPECT_TRUE(Run("log('inner');")); };
    const std::string names = EightOf("Novel.GetPageByUID(12).name");
    const struct {
        const char* what;
        std::string first;
        std::string statement;
    } cases[] = {
        {"a loop", "", "looping(" + names + ");"},
        {"a loop that runs statements nested in it", "", "nesting(" + names + ");"},
        {"a loop after letting go of what was counted", "kept.resize(1); kept[0].resize(3145728);",
         "kept.resize(0); looping(" + names + ");"},
    };
    for (const auto& c : cases) {
        if (!c.first.empty()) {
            ASSERT_TRUE(Run(c.first)) << c.what;
        }
        const MemoryLimit limit(ASMemoryHeld() + 4 * kMegabyte);
        lines.clear();
        messages.clear();
        const std::uint32_t start = ::GetTickCount();
        EXPECT_FALSE(Run(c.statement)) << c.what;
        EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, OutOfMemoryMessage()}})) << c.what;
        EXPECT_LE(::GetTickCount() - start, 2 * vylAngelScriptEngine::kHeapReadInterval) << c.what;
    }
}

// Names are identifiers, and an object keeps each one a script gives it: a name of more than
// 1024 bytes (an object's, a handler's, an asset's, a sequence's or a state's) is refused with
// a script exception that says so, and the object keeps what it had.
TEST_F(StoryScriptTest, NamesScriptsGiveObjectsAreBounded) {
    Start();
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(Run("Object@ o = Scene.CreateObjectByType('Image'); o.name = 'Picture';"
                    "@o = Scene.CreateObjectByType('Text'); o.name = 'Words';"
                    "@o = Scene.CreateObjectByType('Set'); o.name = 'States';"));
    const std::string refused = "A name is longer than " + std::to_string(kASMaxNameLength) + " bytes";
    const struct {
        const char* what;
        const char* set;
        const char* read;
        const char* kept;
    } cases[] = {
        {"a handler's name", "Scene.GetObject('door').OnUpdate = n;", "Scene.GetObject('door').OnUpdate", ""},
        {"a handler's name", "Scene.GetObject('lamp').OnMouseClick = n;",
         "Scene.GetObject('lamp').OnMouseClick", ""},
        {"a texture's name", "cast<Image>(Scene.GetObject('picture')).SetTexture(n);",
         "cast<Image>(Scene.GetObject('picture')).GetTexture()", "null"},
        {"a shape's name", "cast<Image>(Scene.GetObject('picture')).SetShape(n);", "", ""},
        {"a sequence's name", "cast<Image>(Scene.GetObject('picture')).ChangeAnimation(n);", "", ""},
        {"a font's name", "cast<Text>(Scene.GetObject('words')).SetFont(n);", "", ""},
        {"a state's name", "cast<Set>(Scene.GetObject('states')).ChangeState(n);", "", ""},
        // Last: the name that fits renames the door.
        {"an object's name", "Scene.GetObject('door').name = n;", "Scene.GetObject('door').name", "Door"},
    };
    for (const auto& c : cases) {
        for (const std::size_t length : {kASMaxNameLength + 1, kASMaxNameLength}) {
            const bool fits = length <= kASMaxNameLength;
            messages.clear();
            lines.clear();
            const std::string name = "string n = '" + std::string(length, 'n') + "'; ";
            EXPECT_EQ(Run(name + c.set), fits) << c.what << " " << length;
            EXPECT_EQ(Messaged(2, refused), !fits) << c.what << " " << length;
            if (fits || *c.read == '\0') continue;
            ASSERT_TRUE(Run(std::string("log(") + c.read + ");")) << c.what;
            EXPECT_EQ(lines, Lines{c.kept}) << c.what;
        }
    }
}

// Saved games keep their titles, in memory and on disk, beyond any script: a title of more than
// 1024 bytes is refused with a script exception that says so, and nothing is saved.
TEST_F(StoryScriptTest, TitlesScriptsGiveSavedGamesAreBounded) {
    Start();
    app->GetGameStateManager().SetProvider(std::make_unique<LoadingProvider>());
    ASSERT_TRUE(app->StartPlay());
    const std::string refused = "A title is longer than " + std::to_string(kASMaxTitleLength) + " bytes";
    for (const std::size_t length : {kASMaxTitleLength + 1, kASMaxTitleLength}) {
        const bool fits = length <= kASMaxTitleLength;
        messages.clear();
        lines.clear();
        EXPECT_EQ(Run("Novel.SaveGameState(2, '" + std::string(length, 't') + "');"), fits) << length;
        EXPECT_EQ(Messaged(2, refused), !fits) << length;
        EXPECT_EQ(lines, fits ? Lines{"provider saves 2 titled 1024 bytes"} : Lines{}) << length;
    }
}

// Game memory counts its variables on its own; one it lets go of (erased here) while a script
// still holds it counts from then on among what the scripts hold, so a script that fills such
// variables and keeps them stops with "Out of memory" at the scripts' limit.
TEST_F(StoryScriptTest, AGameVariableLetGoOfWhileAScriptHoldsItCountsAsTheScripts) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", "array<Variant@> kept;"}}));
    ASSERT_TRUE(app->StartPlay());
    const std::size_t heap = ASHeapInUse();
    const MemoryLimit limit(ASMemoryHeld() + 8 * kMegabyte);
    const std::string erasures[] = {
        "Novel['k'] = 1; Variant@ h = Novel['k']; _VAR_ERASE('k');",
        "Object@ o = Scene.GetObject('door'); o['k'] = 1; Variant@ h = o['k']; _VAR_ERASE(o, 'k');",
    };
    for (const std::string& erasure : erasures) {
        messages.clear();
        int kept = 0;
        while (kept < 20 && Run(erasure + " string s; s.resize(1048576); h = s; kept.insertLast(h);"))
            ++kept;
        EXPECT_LT(kept, 8) << erasure;
        EXPECT_TRUE(Messaged(2, "Out of memory")) << erasure;
        EXPECT_LE(ASMemoryHeld(), ASMemoryLimit()) << erasure;
        ASSERT_TRUE(Run("kept.resize(0);"));
    }
    EXPECT_LT(ASHeapInUse(), heap + 2 * kMegabyte);
}

// Two texts, two buttons with a label, and a group holding two texts that are no story
// objects of their own, all on the first page.
const char* const kKeepingStory = R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11">
      <Scene><Layer name="Main">
        <Text name="Words" text="Before"/><Text name="Words2" text="Before"/>
        <Button name="Knob" caption="Before"><Default><Text name="Label"/></Default></Button>
        <Button name="Knob2" caption="Before"><Default><Text name="Label"/></Default></Button>
        <Group name="Box"><Text name="Inner" text="Before"/><Text name="Inner2" text="Before"/></Group>
      </Layer></Scene>
      <Action type="t-block" id="a" ticks="100000"/>
    </Page>
    <Page name="Yard" uid="12"><Action type="t-block" id="b" ticks="100000"/></Page>
  </Chapter>
</Story>)";

// A script function that makes a text of n bytes of words.
const char* const kWordsOf = "string words(uint n) { string s = 'words '; while (s.length() < n) s += s; "
                             "return s.substr(0, n); }";

// What an object keeps of a text a script gives it counts among what the scripts hold for as
// long as the object keeps it, at what the object lays it out into: a text's words, a button's
// caption, the words of a text inside a group, and an object made from markup, each given by a
// statement of its own as script actions give them. Under a limit that holds one object's text
// but not two, the second is refused with "Out of memory" before anything is set, and keeps
// what it had; once the page is left and its objects are gone, it fits again.
TEST_F(StoryScriptTest, WhatObjectsKeepOfScriptsTextsCountsWhileTheyKeepIt) {
    Start(kKeepingStory);
    ASSERT_TRUE(BuildScripts({{"story", kWordsOf}}));
    ASSERT_TRUE(app->StartPlay());
    constexpr std::size_t kBytes = 4096;
    const std::size_t text = qrTextBase::MaxBytesPerTextByte();
    const std::size_t caption = 2 + qrButton::kStateCount * text;
    const auto liveText = [this](const char* object, int child) -> std::string {
        const vylObject* story = Story().GetCurrentScene()->FindObject(object);
        const qrObject* live = story ? story->GetInstance() : nullptr;
        if (live && child >= 0) live = live->GetChildren()[static_cast<std::size_t>(child)];
        if (const auto* words = dynamic_cast<const qrTextBase*>(live)) return words->GetText();
        if (const auto* button = dynamic_cast<const qrButton*>(live)) return button->GetCaption();
        return "<none>";
    };
    const struct {
        const char* what;
        std::string first;
        std::string second;
        std::size_t kept; // for the first
        std::function<std::string()> secondKeeps;
    } cases[] = {
        {"a text's words", "cast<Text>(Scene.GetObject('words')).SetText(words(4096));",
         "cast<Text>(Scene.GetObject('words2')).SetText(words(4096));", kBytes * (text + 1),
         [&] { return liveText("Words2", -1); }},
        {"a button's caption", "cast<Button>(Scene.GetObject('knob')).SetCaption(words(4096));",
         "cast<Button>(Scene.GetObject('knob2')).SetCaption(words(4096));", kBytes * (caption + 1),
         [&] { return liveText("Knob2", -1); }},
        {"the words of a text inside a group",
         "cast<Text>(Scene.GetObject('box').GetChild(0)).SetText(words(4096));",
         "cast<Text>(Scene.GetObject('box').GetChild(1)).SetText(words(4096));", kBytes * text,
         [&] { return liveText("Box", 1); }},
        {"an object made from markup", "Scene.CreateObjectFromVYM('<Text text=\"' + words(4096) + '\"/>');",
         "cast<Text>(Scene.GetObject('words2')).SetText(words(4096));", (kBytes + 10) * (text + 1),
         [&] { return liveText("Words2", -1); }},
    };
    for (const auto& c : cases) {
        // As the next run would before it starts: what the last case's objects kept is given back.
        ASForgetGoneHolders();
        const MemoryLimit limit(ASMemoryHeld() + c.kept + c.kept / 2);
        messages.clear();
        EXPECT_TRUE(Run(c.first)) << c.what;
        EXPECT_TRUE(messages.empty()) << c.what;
        EXPECT_FALSE(Run(c.second)) << c.what;
        EXPECT_EQ(messages, (std::vector<std::pair<int, std::string>>{{2, "Out of memory"}})) << c.what;
        EXPECT_TRUE(c.secondKeeps() == "Before") << c.what;
        // The page's objects go with the page, and what they kept with them.
        Player().GotoPage(Story().ResolveDestination(12), true);
        Frame();
        Player().GotoPage(Story().ResolveDestination(11), true);
        Frame();
        messages.clear();
        EXPECT_TRUE(Run(c.second)) << c.what;
        EXPECT_TRUE(messages.empty()) << c.what;
        EXPECT_TRUE(c.secondKeeps() != "Before") << c.what;
        Player().GotoPage(Story().ResolveDestination(12), true);
        Frame();
        Player().GotoPage(Story().ResolveDestination(11), true);
        Frame();
    }
}

// What a text object keeps of a script's text once it is laid out and drawn is no more than
// what counts for it, whatever the text is made of; and a shorter text, which frees nothing
// the object laid the longer one out into, gives nothing back.
TEST_F(StoryScriptTest, WhatATextKeepsOfAScriptsTextIsNoMoreThanWhatCounts) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", std::string(kWordsOf) + R"(
string lines(uint n) { string s; s.resize(n); for (uint i = 0; i < n; ++i) s[i] = 10; return s; }
string accents(uint n) { string s = '\xc3\xa9'; while (s.length() < n) s += s; return s; }
string nothing(uint n) { string s; s.resize(n); return s; }
Text@ made(const string &in markup) { return cast<Text>(Scene.CreateObjectFromVYM(markup)); }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    const char* const kText = "'<Text font=\"DejaVu Sans\" size=\"200,100\"/>'";
    const char* const kWrapped = "'<Text font=\"DejaVu Sans\" size=\"200,100\" wrap=\"true\"/>'";
    const struct {
        const char* what;
        std::string statement;
    } cases[] = {
        {"words", std::string("made(") + kText + ").SetText(words(65536));"},
        {"wrapped words", std::string("made(") + kWrapped + ").SetText(words(65536));"},
        {"lines", std::string("made(") + kText + ").SetText(lines(65536));"},
        {"two-byte characters", std::string("made(") + kText + ").SetText(accents(65536));"},
        {"NULs", std::string("made(") + kText + ").SetText(nothing(65536));"},
        {"words, then fewer",
         std::string("Text@ t = made(") + kText + "); t.SetText(words(65536)); t.SetText('few');"},
    };
    for (const auto& c : cases) {
        const std::size_t heap = ASHeapInUse();
        const std::size_t held = ASMemoryHeld();
        ASSERT_TRUE(Run(c.statement)) << c.what;
        Frame();
        app->Render();
        const std::size_t grown = ASHeapInUse() - heap;
        EXPECT_GT(grown, std::size_t{65536} * 8) << c.what;
        EXPECT_GE(ASMemoryHeld() - held, grown) << c.what;
    }
}

// A page with a text of its own and the Global layer "HUD" with a text; the page after shows
// no HUD; the screen "A" has a text, the screen "B" a panel.
const char* const kTextsOnStageStory = R"(<Story>
  <Global><Layer name="HUD"><Text name="Note" text="Before"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/>
      <Layer name="Main"><Text name="Words" text="Before"/></Layer></Scene>
      <Action type="t-block" id="a" ticks="100000"/></Page>
    <Page name="Yard" uid="12"><Action type="t-block" id="b" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="A" uid="50"><Scene><Layer><Text name="Said" text="Before"/></Layer></Scene></Screen>
    <Screen name="B" uid="51"><Scene><Layer><Group name="Panel"/></Layer></Scene></Screen>
  </Screens>
</Story>)";

// What a live text laid a script's text out into stays while it lives, and goes with it: a
// screen's text, or one of a shared layer, given a long text and then a short one counts the
// long one's layout while it is shown (on a screen brought back on top too, which keeps its
// live objects), and nothing of it once the screen closed or the page left the layer, though
// their story objects stay all story; as a page's own text does once the page is left, and a
// screen's text made from markup that held the long text. A long text the story object still
// keeps counts for what its next showing lays it out into, in a text of its own or in one a
// group made from markup holds. The long text's layout takes 60% of the room under the limit,
// so a string of 60% fits only once it is gone: then three in a row are made, as after a
// 3-byte text.
TEST_F(StoryScriptTest, WhatATextLaidOutCountsGoesWithTheLiveText) {
    constexpr std::size_t kRoom = 16 * kMegabyte;
    const std::size_t longText = kRoom * 6 / 10 / (qrTextBase::MaxBytesPerTextByte() + 1);
    const std::string setLong = "SetText(words(" + std::to_string(longText) + "));";
    const std::string said = "cast<Text>(Scene.GetObject('said')).";
    const std::string longThenShort = said + setLong + " " + said + "SetText('short');";
    const std::string large = "string s; s.resize(" + std::to_string(kRoom * 6 / 10) + ");";
    const std::function<void()> toYard = [this] {
        Player().GotoPage(Story().ResolveDestination(12), true);
        Frame();
    };
    const struct Step {
        std::string statement;
        std::function<void()> then;
    } openA{"Novel.OpenScreen('A');", {}}, close{"Novel.CloseScreen();", {}};
    const auto text = [](const char* object, const std::string& set) {
        const std::string cast = std::string("cast<Text>(Scene.GetObject('") + object + "')).";
        return Step{cast + set + " " + cast + "SetText('short');", {}};
    };
    // An object made on the current scene from markup that holds the long text between `open`
    // and `close`; the statement goes on after the call.
    const auto fromMarkup = [longText](const std::string& before, const std::string& open,
                                       const std::string& close, const std::string& after) {
        return before + "Scene.CreateObjectFromVYM('" + open + "' + words(" + std::to_string(longText) +
               ") + '" + close + "')" + after;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        int made;
    } cases[] = {
        {"a 3-byte text on a screen that closed", {openA, {said + "SetText('abc');", {}}, close}, 3},
        {"a long text, then a short one, on a screen that closed", {openA, {longThenShort, {}}, close}, 3},
        {"the same on a text of a shared layer the next page does not show",
         {text("note", setLong), {"", toYard}},
         3},
        {"the same on the page's own text, the page left", {text("words", setLong), {"", toYard}}, 3},
        {"the same on a screen brought back on top, still open",
         {openA, {longThenShort, {}}, {"Novel.OpenScreen('B');", {}}, {"Novel.OpenScreen('A');", {}}},
         0},
        {"the same on a screen brought back on top, then closed",
         {openA,
          {longThenShort, {}},
          {"Novel.OpenScreen('B');", {}},
          {"Novel.OpenScreen('A');", {}},
          close,
          close},
         3},
        {"a long text a closed screen keeps", {openA, {said + setLong, {}}, close}, 0},
        {"a long text a screen's text was made from, then a short one, the screen closed",
         {openA,
          {fromMarkup("Text@ t = cast<Text>(", "<Text text=\"", "\"/>", "); t.SetText('short');"), {}},
          close},
         3},
        {"a long text inside a group made from markup, which a closed screen keeps",
         {openA, {fromMarkup("", "<Group><Text text=\"", "\"/></Group>", ";"), {}}, close},
         0},
    };
    for (const auto& c : cases) {
        if (app) {
            app.reset();
            InstallEngine();
            test::RegisterTestActions();
        }
        Start(kTextsOnStageStory);
        ASSERT_TRUE(BuildScripts({{"story", kWordsOf}}));
        ASSERT_TRUE(app->StartPlay());
        const MemoryLimit limit(ASMemoryHeld() + kRoom);
        for (const Step& step : c.steps) {
            if (!step.statement.empty()) {
                EXPECT_TRUE(Run(step.statement)) << c.what << ": " << step.statement;
            }
            if (step.then) step.then();
            Frame();
        }
        int made = 0;
        for (int i = 0; i < 3; ++i)
            made += Run(large) ? 1 : 0;
        EXPECT_EQ(made, c.made) << c.what;
    }
}

// The Global layer "HUD" with a text, shown by the page and by four screens.
const char* const kSharedTextStory = R"(<Story>
  <Global><Layer name="HUD"><Text name="Note" text="Before"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Scene><Layer name="HUD" import="true"/></Scene>
      <Action type="t-block" id="a" ticks="100000"/></Page>
  </Chapter>
  <Screens>
    <Screen name="S1" uid="51"><Scene><Layer name="HUD" import="true"/></Scene></Screen>
    <Screen name="S2" uid="52"><Scene><Layer name="HUD" import="true"/></Scene></Screen>
    <Screen name="S3" uid="53"><Scene><Layer name="HUD" import="true"/></Scene></Screen>
    <Screen name="S4" uid="54"><Scene><Layer name="HUD" import="true"/></Scene></Screen>
  </Screens>
</Story>)";

// Each screen over the page that shows a shared layer lays out once more, in a text of its own,
// the text a script gave the layer's text, and each of those layouts counts while its screen
// stands. The long text's layout takes 30% of the room under the limit: the page and two screens
// lay it out, and the two screens after them are built without it, each with a line in the log,
// showing the one below. What the heap took for the screens is no more than what counts, and
// all of it is given back as they close.
TEST_F(StoryScriptTest, EachScreenShowingASharedTextCountsWhatItLaysOutOfIt) {
    Start(kSharedTextStory);
    ASSERT_TRUE(BuildScripts({{"story", kWordsOf}}));
    ASSERT_TRUE(app->StartPlay());
    constexpr std::size_t kRoom = 16 * kMegabyte;
    const std::size_t longText = kRoom * 3 / 10 / (qrTextBase::MaxBytesPerTextByte() + 1);
    const MemoryLimit limit(ASMemoryHeld() + kRoom);
    ASSERT_TRUE(Run("cast<Text>(Scene.GetObject('note')).SetText(words(" + std::to_string(longText) + "));"));
    Frame();
    app->Render();
    const std::size_t heap = ASHeapInUse();
    const std::size_t held = ASMemoryHeld();
    for (const char* screen : {"S1", "S2", "S3", "S4"}) {
        ASSERT_TRUE(Run(std::string("Novel.OpenScreen('") + screen + "');"));
        Frame();
    }
    app->Render();
    ASSERT_EQ(Story().GetCurrentScreen()->GetName(), "S4");
    EXPECT_EQ(storytest::TextsOf(*app->GetCamera(), longText), 3);
    const vylObject* note = Story().FindGlobalLayer("HUD")->FindObjectByName("Note");
    const auto* shown = dynamic_cast<const qrTextBase*>(note->GetInstance());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetText().size(), longText);
    const std::string log = LogText();
    const std::string line = "Scene: \"Note\" is left out";
    int leftOut = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++leftOut;
    EXPECT_EQ(leftOut, 2) << log;
    // What the heap grew by is no more than what the counts grew by.
    EXPECT_LE(ASHeapInUse() + held, heap + ASMemoryHeld());

    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Run("Novel.CloseScreen();"));
        Frame();
    }
    ASSERT_EQ(Story().GetCurrentScreen(), nullptr);
    ASForgetGoneHolders();
    EXPECT_LT(ASMemoryHeld(), held + kRoom / 50);
}

} // namespace
