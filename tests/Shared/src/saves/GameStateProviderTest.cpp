// The saved-game provider on the sample story, played by the story application on the
// offscreen device: a save and a load give back the page, the scene by uid, game memory, the
// action runner, the story log, the music, the camera and each layer's, the actors with their
// names and the page background; the index's form; slot rules and titles; a failed write leaves
// the previous save; a load that cannot be carried out changes nothing, a save stacking more
// copies of lists than its story holds action lists among them, while a save naming each of a
// page's many threads loads them all and its page changes; the scan of the save folder keeps
// one file a slot by date, then name, and skips damaged and foreign files; the list's picture
// is the texture's, reduced, and both come at their sizes on any canvas; a translucent layer is
// drawn at the stage's scale after a save drew it first, across saves and after a resize.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "SavingPlayer.h"
#include "SoundWriter.h"
#include "StoryReceiver.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylZipReader.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/ContentPath.h"
#include "core/TextConversion.h"
#include "core/WholeFile.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "input/qrInputManager.h"
#include "platform/win32/CRuntime.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDirectXDevice.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrContainerImage.h"
#include "script/ASVariant.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylActionList.h"
#include "story/vylActionRegistry.h"
#include "story/vylActor.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylCastManager.h"
#include "story/vylChapter.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "text/qrTextBase.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSampleUid = 20240518;

test::Pixels DecodePng(const std::string& png) {
    test::Pixels out;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                          static_cast<int>(png.size()), &width, &height, &channels, 4);
    if (!rgba) return out;
    out.width = static_cast<unsigned>(width);
    out.height = static_cast<unsigned>(height);
    for (int i = 0; i < width * height; ++i) {
        const stbi_uc* p = rgba + 4 * i;
        out.argb.push_back((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                           (std::uint32_t{p[1]} << 8) | p[2]);
    }
    stbi_image_free(rgba);
    return out;
}

// The average colour of the part of `picture` that pixel (x, y) of a width x height reduction
// covers, each pixel of it counted by the area of it covered.
std::uint32_t AreaAverage(const test::Pixels& picture, unsigned x, unsigned y, unsigned width,
                          unsigned height) {
    const double sx = static_cast<double>(picture.width) / width;
    const double sy = static_cast<double>(picture.height) / height;
    double sums[4] = {};
    for (unsigned py = 0; py < picture.height; ++py) {
        const double dy = std::min(py + 1.0, (y + 1) * sy) - std::max<double>(py, y * sy);
        if (dy <= 0.0) continue;
        for (unsigned px = 0; px < picture.width; ++px) {
            const double dx = std::min(px + 1.0, (x + 1) * sx) - std::max<double>(px, x * sx);
            if (dx <= 0.0) continue;
            for (int c = 0; c < 4; ++c)
                sums[c] += dx * dy * ((picture.At(px, py) >> (8 * c)) & 0xFFu);
        }
    }
    std::uint32_t colour = 0;
    for (int c = 0; c < 4; ++c)
        colour |= static_cast<std::uint32_t>(sums[c] / (sx * sy) + 0.5) << (8 * c);
    return colour;
}

class GameStateProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
        StartPlayer();
    }
    // The player as it starts: the application, the archive and the save provider.
    void StartPlayer(const std::string& archive = VYL_SAMPLE_ARCHIVE, int width = 800, int height = 600) {
        app = std::make_unique<RecordingApplication>();
        StoryReceiver receiver(*app);
        StartSavingPlayer(*app, archive, receiver, width, height, provider);
    }
    void TearDown() override {
        ClearWholeFileFailure();
        app.reset();
    }

    void Play() { ASSERT_TRUE(app->StartPlay()); }
    vylStoryManager& Story() { return app->GetStoryManager(); }
    vylStoryPlayer& Player() { return app->GetStoryPlayer(); }
    vylPage* Page(unsigned chapter, unsigned page) { return Story().GetChapter(chapter)->GetPage(page); }
    static ASVariant* Variable(const std::string& name) {
        return vylProjectManager::Instance()->GetGameMemory().GetVariable(name, true);
    }
    void Frames(int count) { PlayFrames(*app, count); }
    void Click() { ClickAndPlay(*app); }
    // What the runner would write now.
    std::string RunnerText() {
        qrXML xml("Actions");
        Player().GetActionRunner()->Save(&xml);
        return xml.ToString();
    }
    // The page "Hall" brings Mira on and opens the screen "Notes", which brings the stranger
    // into its layer: its own "Faces", or "HUD", the story's layer that the page shows too (with
    // a badge the page moves to 300,200 first, when asked). Played until both stand, the screen
    // open.
    void PlayVisitWithTheStrangerIn(const std::string& layer, bool badge = false) {
        const bool shared = layer == "HUD";
        const std::string badgeImage =
            badge ? R"(<Image name="badge" texture="mira" position="10,10" size="20,20" uid="610"/>)" : "";
        const std::string global =
            shared ? R"(<Global><Layer name="HUD" uid="600">)" + badgeImage + "</Layer></Global>" : "";
        const std::string hud = shared ? R"(<Layer name="HUD" import="true"/>)" : "";
        const std::string screens = hud + (shared ? "" : R"(<Layer name="Faces" uid="701"/>)");
        const std::string move = badge ? R"(<Action type="move" object="badge" time="0" to="300,200"/>)" : "";
        qrXML story = storytest::Parse("<Story>" + global + R"(<Chapter name="Visit">
      <Page name="Hall" uid="61">
        <Scene>)" + hud + R"(<Layer name="Characters" uid="601"/></Scene>)" +
                                       move + R"(
        <Action type="actor-enter" actor="mira" layer="Characters" location="1"/>
        <Action type="if"><Else action="open-screen" screen="Notes"/></Action>
        <Action type="wait" mode="user"/>
      </Page></Chapter>
      <Screens><Screen name="Notes" uid="71"><Scene>)" +
                                       screens + R"(</Scene>
        <Action type="actor-enter" actor="stranger" layer=")" +
                                       layer + R"(" location="3"/>
        <Action type="wait" mode="user"/>
        <Action type="if"><Else action="close-screen"/></Action>
      </Screen></Screens>
      <Cast><Member id="mira" name="Mira"><Image name="mira" texture="mira" size="220,400"/></Member>
        <Member id="stranger" name="Stranger"><Image name="stranger" texture="mira" size="220,400"/></Member></Cast>
    </Story>)");
        Story().ReadStructure(&story);
        Story().SetCurrentPage(Story().ResolveDestination(61), 0);
        Play();
        Frames(3);
    }
    // The save's two pictures, decoded, each of its own size.
    static void ReadPictures(const std::string& file, test::Pixels& square, test::Pixels& list) {
        std::string why, large, small;
        auto zip = vylSaveFile::Open(file, why);
        ASSERT_NE(zip, nullptr) << why;
        ASSERT_TRUE(vylSaveFile::ReadPicture(*zip, vylSaveFile::kTextureEntry, 256, 256, large, why)) << why;
        ASSERT_TRUE(vylSaveFile::ReadPicture(*zip, vylSaveFile::kListEntry, 80, 60, small, why)) << why;
        square = DecodePng(large);
        list = DecodePng(small);
        ASSERT_EQ(square.width, 256u);
        ASSERT_EQ(square.height, 256u);
        ASSERT_EQ(list.width, 80u);
        ASSERT_EQ(list.height, 60u);
    }
    static std::vector<std::string> ChildNames(qrXML xml) {
        std::vector<std::string> names;
        if (!xml.EnterFirstChild()) return names;
        do {
            names.push_back(xml.GetName());
        } while (xml.NextElement());
        return names;
    }

    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    std::unique_ptr<RecordingApplication> app;
    vylWxGameStateProvider* provider = nullptr;
};

TEST_F(GameStateProviderTest, ASaveGivesBackTheWholeGameWhenLoaded) {
    // Music the archive does not hold, from the working folder.
    test::WriteFile("theme.wav", test::SquareWav(44100, 8000));
    SetContentFolder("");
    ASSERT_TRUE(SetUpPlayerAudio());
    qrXML catalog = storytest::Parse("<Resources><Audio name='theme' src='theme.wav'/></Resources>");
    app->RegisterResources(&catalog);
    Play();
    vylPage* lantern = Story().ResolveDestination(12); // "The lantern"
    Player().GotoPage(lantern, true);
    ASSERT_EQ(Story().GetCurrentPage(), lantern);

    // The state of a game in progress.
    vylScene& scene = lantern->GetScene();
    vylObject* lamp = scene.FindObjectByUID(113);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(lamp->GetInstance(), nullptr);
    lamp->GetInstance()->SetPosition(qrVector2{10.0f, 20.0f});
    Variable("gold")->SetString("42");
    Player().GetStoryLog().AddParagraph(12, "Mira", "The lantern is lit.");
    vylActionList* list = Player().GetActionRunner()->CreateOwnedList();
    qrXML actions = storytest::Parse(R"(<List><Action type="t-block" id="walk" ticks="5"/></List>)");
    list->Load(&actions);
    Player().GetActionRunner()->PushContext(list, 7);
    Player().GetActionRunner()->Update(0.1f);
    const std::string runnerBefore = RunnerText();
    qrObject* camera = app->GetCamera();
    camera->SetPosition(qrVector2{380.0f, 290.0f});
    camera->SetScale(1.5f);
    camera->AddModifier(new qrObjectModRotate(0.0f, 1.0f, 10.0f, false));
    camera->UpdateModifiers(2.0f);
    vylCastManager& cast = Story().GetCast();
    vylObject* mira = cast.GetOrCreateActorObject("mira");
    ASSERT_NE(mira, nullptr);
    scene.GetLayer("Characters")->InsertObjectAt(mira, 0);
    const std::uint32_t miraUid = mira->GetUID();
    cast.GetMember("mira")->SetName("Mira the Brave");
    lantern->GetBackground().SetColor(qrColor(1.0f, 0.0f, 0.0f, 1.0f));
    lantern->GetBackground().SetImage("sky-night", true);
    vylAudioManager::Instance()->Play(dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAudio("theme")),
                                      vylAudioManager::kMusic, 0.5f, 0.0f, vylAudioManager::kLoop);
    ASSERT_TRUE(vylAudioManager::Instance()->GetBgmState()->active);

    ASSERT_TRUE(app->GetGameStateManager().SaveState(4, "Lit"));
    EXPECT_TRUE(fs::exists("Save/Save4.sav"));
    EXPECT_TRUE(app->messages.empty());
    // The story's thumbnail of the slot is the stage's picture.
    qrTexture* thumbnail = qrAssetManager::Instance()->FindGeneratedTexture("GameStateThumbnail#4");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetWidth(), 256);

    // Everything changes.
    Player().GotoPage(Page(1, 0), true);
    Variable("gold")->SetString("0");
    Player().GetStoryLog().Clear();
    camera->ClearModifiers(true);
    camera->SetPosition(qrVector2{0.0f, 0.0f});
    cast.GetMember("mira")->SetName("Someone");
    vylAudioManager::Instance()->StopChannel(vylAudioManager::kMusic);

    // A fresh scan reads the file back, as the next start of the player would.
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(app->GetGameStateManager().LoadState(4));
    EXPECT_EQ(Story().GetCurrentPage(), lantern);
    EXPECT_EQ(Variable("gold")->AsString(), "42");
    EXPECT_EQ(RunnerText(), runnerBefore);
    const vylStoryLog::Entries* log = Player().GetStoryLog().FindPage(12);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->size(), 1u);
    EXPECT_EQ(log->front().GetPhrase(), "The lantern is lit.");
    lamp = lantern->GetScene().FindObjectByUID(113);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(lamp->GetInstance(), nullptr);
    EXPECT_EQ(lamp->GetInstance()->GetPosition(), (qrVector2{10.0f, 20.0f}));
    EXPECT_EQ(camera->GetPosition(), (qrVector2{380.0f, 290.0f}));
    EXPECT_FLOAT_EQ(camera->GetScale(), 1.5f);
    ASSERT_NE(camera->FindModifier("rotate"), nullptr);
    camera->UpdateModifiers(3.0f); // two seconds saved, three more: half way
    EXPECT_NEAR(camera->GetRotation(), 0.5f, 1e-5f);
    vylObject* actor = cast.GetActorObject("mira");
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetUID(), miraUid);
    EXPECT_EQ(cast.GetMember("mira")->GetName(), "Mira the Brave");
    EXPECT_TRUE(lantern->GetBackground().IsCustom());
    EXPECT_EQ(lantern->GetBackground().GetCustomColor(), qrColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lantern->GetBackground().GetTextureName(), "sky-night");
    EXPECT_NE(lantern->GetBackground().GetTexture(), nullptr);
    const vylBgmState* music = vylAudioManager::Instance()->GetBgmState();
    EXPECT_TRUE(music->active);
    EXPECT_EQ(music->name, "theme");
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_TRUE(music->loop);
}

// Where a camera's container stands.
struct View {
    qrVector2 position;
    float scale;
    float rotation;
};

View ViewOf(const qrObject& container) {
    return {container.GetPosition(), container.GetScale(), container.GetRotation()};
}

void ExpectView(const qrObject& container, const View& expected, const std::string& what) {
    SCOPED_TRACE(what);
    // The index writes numbers to six digits.
    EXPECT_NEAR(container.GetPosition().x, expected.position.x, 0.01f);
    EXPECT_NEAR(container.GetPosition().y, expected.position.y, 0.01f);
    EXPECT_NEAR(container.GetScale(), expected.scale, 1e-5f);
    EXPECT_NEAR(container.GetRotation(), expected.rotation, 1e-5f);
}

// "Arrival" closes in on Mira with a 1.5 s move of its two layers' cameras, then puts them back
// at rest. A load shows each layer's camera as the save found it, and a move still running goes
// on to its end; the story's camera stays as it was. A save of an older player, which holds no
// layer's camera, leaves the layers at rest. An older player reading a new save finds nothing
// but moves of its camera under "Camera".
TEST_F(GameStateProviderTest, EachLayersCameraComesBackAsSavedAndItsMoveGoesOn) {
    Play();
    const auto line = [this] {
        vylObject* box = Story().GetCurrentScene()->FindObject("line");
        const auto* text = box ? dynamic_cast<const qrTextBase*>(box->GetInstance()) : nullptr;
        return text ? text->GetText() : std::string("<none>");
    };
    // Clicks through the paragraphs until `phrase` is shown whole.
    const auto readTo = [&](const std::string& phrase) {
        for (int i = 0; i < 400; ++i) {
            Frames(5);
            if (!Player().IsWaiting()) continue;
            if (line() == phrase) return;
            Click();
        }
        FAIL() << "never shown: " << phrase << " (shown: " << line() << ")";
    };
    const auto layer = [this](const char* name) -> qrObject& {
        return *Story().GetCurrentScene()->GetLayer(name)->GetRoot();
    };
    const char* const kLayers[] = {"Landscape", "Characters"};
    const View rest{{400.0f, 300.0f}, 1.0f, 0.0f};
    // Zoomed 1.6 times on the pan 140,-80 about the canvas centre.
    const View onMira{{400.0f - 1.6f * 140.0f, 300.0f + 1.6f * 80.0f}, 1.6f, 0.0f};

    const auto pointAt = [](int x, int y) {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, x, y);
    };
    Frames(40); // the title screen opens
    pointAt(400, 288);
    Click();           // "Start"
    pointAt(400, 520); // the dialogue box
    ASSERT_NO_FATAL_FAILURE(
        readTo("There it is, at the top of the path. Shall we go up before it gets dark?"));
    Click();
    Frames(25); // half a second of the move
    ASSERT_NE(layer("Landscape").FindModifier("scale"), nullptr);
    std::map<std::string, View> midMove;
    for (const char* name : kLayers)
        midMove[name] = ViewOf(layer(name));
    ASSERT_GT(midMove["Characters"].scale, 1.05f);
    ASSERT_LT(midMove["Characters"].scale, 1.55f);
    const View camera = ViewOf(*app->GetCamera());
    ASSERT_TRUE(app->GetGameStateManager().SaveState(1, ""));

    ASSERT_NO_FATAL_FAILURE(readTo("I carry the matches; you carry the courage."));
    std::map<std::string, View> zoomed;
    for (const char* name : kLayers) {
        ExpectView(layer(name), onMira, name);
        zoomed[name] = ViewOf(layer(name));
    }
    ASSERT_TRUE(app->GetGameStateManager().SaveState(2, ""));
    // The same save as an older player writes it.
    qrXML older = *provider->GetStateInfo(2)->GetDocument();
    older.WriteInt("slot", 3);
    static const std::regex layerCamera(R"(<LayerCamera[^>]*/>|<LayerCamera[\s\S]*?</LayerCamera>)");
    const std::string stripped = std::regex_replace(older.ToString(), layerCamera, "");
    ASSERT_EQ(stripped.find("LayerCamera"), std::string::npos);
    ASSERT_TRUE(older.Parse(stripped));
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Older.sav", older, "", "", why)) << why;
    provider->Scan("Save/", kSampleUid);

    Click(); // the layers go back to rest
    Frames(100);
    for (const char* name : kLayers)
        ExpectView(layer(name), rest, std::string("played on: ") + name);

    // Saved while the layers moved, the story's camera standing still: "Camera" holds no move.
    qrXML saved = *provider->GetStateInfo(1)->GetDocument();
    ASSERT_TRUE(saved.EnterChild("Camera"));
    EXPECT_FALSE(saved.EnterFirstChild());

    const struct {
        const char* name;
        int slot;
        std::map<std::string, View> loaded; // as the load shows them
        View end;                           // once any move is over
    } cases[] = {
        {"saved once the move was over", 2, zoomed, onMira},
        {"saved while the move ran", 1, midMove, onMira},
        {"saved by an older player", 3, {{"Landscape", rest}, {"Characters", rest}}, rest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player().GotoPage(Story().ResolveDestination(16), true); // "The fork"
        Frames(2);
        ASSERT_TRUE(app->GetGameStateManager().LoadState(c.slot));
        ASSERT_EQ(Story().GetCurrentPage()->GetName(), "Arrival");
        for (const char* name : kLayers)
            ExpectView(layer(name), c.loaded.at(name), std::string("loaded: ") + name);
        ExpectView(*app->GetCamera(), camera, "loaded: the story's camera");
        Frames(100);
        for (const char* name : kLayers)
            ExpectView(layer(name), c.end, std::string("later: ") + name);
        ExpectView(*app->GetCamera(), camera, "later: the story's camera");
    }
}

// A member renamed by an action keeps the name in a player started afresh on the save, and
// the actor it brought on stage can still leave by its id.
TEST_F(GameStateProviderTest, ARenamedActorKeepsItsNameInANewPlayerAndStillLeaves) {
    Play();
    Player().GotoPage(Story().ResolveDestination(16), true); // "The fork"
    const auto run = [](const std::string& element) {
        qrXML xml = storytest::Parse(element);
        std::unique_ptr<vylAction> action(vylActionRegistry::Instance()->Create(xml.ReadString("type", "")));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->Load(&xml));
        action->Execute();
    };
    run(R"(<Action type="actor-enter" actor="stranger" layer="Characters" location="3"/>)");
    run(R"(<Action type="actor-rename" actor="stranger" name="Wren"/>)");
    ASSERT_NE(Story().GetCast().GetActorOnStage("stranger", Story().GetCurrentScene()), nullptr);
    ASSERT_TRUE(app->GetGameStateManager().SaveState(6, ""));

    app.reset();
    StartPlayer();
    Play();
    ASSERT_TRUE(app->GetGameStateManager().LoadState(6));
    EXPECT_EQ(Story().GetCast().GetMember("stranger")->GetName(), "Wren");
    EXPECT_EQ(Story().GetCast().GetMember("mira")->GetName(), "Mira");
    ASSERT_NE(Story().GetCast().GetActorOnStage("stranger", Story().GetCurrentScene()), nullptr);
    run(R"(<Action type="actor-leave" actor="stranger"/>)");
    EXPECT_EQ(Story().GetCast().GetActorObject("stranger"), nullptr);
    EXPECT_EQ(Story().GetCurrentScene()->FindObject("Actor: stranger"), nullptr);
}

// An actor still on stage when its page is left goes with that page's scene; the cast lets go
// of it too, so what comes after never reaches the freed object: the actor speaking on the
// next page, a save and a load there, the actor entering again, and the story played again.
TEST_F(GameStateProviderTest, AnActorLeftOnStageGoesWithItsPageAndTheCastForgetsIt) {
    qrXML story = storytest::Parse(R"(<Story><Chapter name="Stage">
      <Page name="Arrives" uid="41">
        <Scene><Layer name="Characters" uid="401"/></Scene>
        <Action type="actor-enter" actor="mira" layer="Characters" location="1"/>
      </Page>
      <Page name="Stays" uid="42">
        <Scene><Layer name="Characters" uid="402"/><Layer name="Box" uid="403">
          <Text name="line" font="DejaVu Sans" font-size="20" size="700,90" uid="404">
            <Traits><ShowDialogue/></Traits></Text></Layer></Scene>
        <Action type="say" who="mira" phrase="Still here?"/>
        <Action type="actor-enter" actor="mira" layer="Characters" location="2"/>
        <Action type="say" who="mira" phrase="Here again."/>
      </Page></Chapter>
      <Cast><Member id="mira" name="Mira"><Image name="mira" texture="mira" size="220,400"/></Member></Cast>
    </Story>)");
    Story().ReadStructure(&story);
    vylPage* arrives = Story().ResolveDestination(41);
    vylPage* stays = Story().ResolveDestination(42);
    vylCastManager& cast = Story().GetCast();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "played" : "played again");
        Story().SetCurrentPage(arrives, 0);
        Play();
        Frames(3); // the actor enters, the page ends and the next one speaks
        ASSERT_EQ(Story().GetCurrentPage(), stays);
        EXPECT_EQ(cast.GetActorObject("mira"), nullptr);

        ASSERT_TRUE(app->GetGameStateManager().SaveState(5, ""));
        ASSERT_TRUE(app->GetGameStateManager().LoadState(5));
        EXPECT_EQ(cast.GetActorObject("mira"), nullptr);
        Frames(1);
        Click();
        vylObject* mira = cast.GetActorOnStage("mira", Story().GetCurrentScene());
        ASSERT_NE(mira, nullptr);
        EXPECT_EQ(stays->GetScene().GetLayer("Characters")->IndexOfObject(mira), 0);

        Click();
        EXPECT_FALSE(Player().IsRunning());
        EXPECT_EQ(cast.GetActorObject("mira"), nullptr);
        arrives = Story().ResolveDestination(41); // the story read back as it was
        stays = Story().ResolveDestination(42);
    }
}

// An actor brought on by a screen stands in the screen's scene, which no save holds: a save made
// with the screen open, and one made after it closed (the cast forgets the screen's actors with
// it), keep only the page's actors and load. A save that still names the screen's actor, as
// earlier versions wrote, loads too, without it.
TEST_F(GameStateProviderTest, AnActorBroughtOnByAScreenNeverCostsASave) {
    PlayVisitWithTheStrangerIn("Faces");
    vylCastManager& cast = Story().GetCast();
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    vylObject* stranger = cast.GetActorObject("stranger");
    ASSERT_NE(stranger, nullptr);
    const int strangerUid = static_cast<int>(stranger->GetUID());
    const int miraUid = static_cast<int>(cast.GetActorObject("mira")->GetUID());
    const auto actorsOf = [this](int slot) {
        qrXML index = *provider->GetStateInfo(slot)->GetDocument();
        std::vector<std::string> actors;
        if (!index.EnterChild("ActorObjects") || !index.EnterChild("Actor")) return actors;
        do {
            actors.push_back(index.ReadString("name", "") + " " + index.ReadString("object-uid", ""));
        } while (index.NextSibling("Actor"));
        return actors;
    };
    const std::vector<std::string> miraOnly{"mira " + std::to_string(miraUid)};
    ASSERT_TRUE(provider->Save(1, "screen open"));
    EXPECT_EQ(actorsOf(1), miraOnly);

    Click();
    ASSERT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(cast.GetActorObject("stranger"), nullptr);
    ASSERT_TRUE(provider->Save(2, "screen closed"));
    EXPECT_EQ(actorsOf(2), miraOnly);
    // Written as before: the screen's actor listed beside the page's.
    qrXML stale = *provider->GetStateInfo(2)->GetDocument();
    stale.WriteInt("slot", 3);
    ASSERT_TRUE(stale.EnterChild("ActorObjects"));
    stale.AddChild("Actor");
    stale.WriteString("name", "stranger");
    stale.WriteInt("object-uid", strangerUid);
    stale.LeaveChild();
    stale.LeaveChild();
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Save3.sav", stale, "", "", why)) << why;

    provider->Scan("Save/", kSampleUid);
    for (int slot : {1, 2, 3}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(provider->CanLoad(slot));
        ASSERT_TRUE(app->GetGameStateManager().LoadState(slot));
        ASSERT_NE(cast.GetActorObject("mira"), nullptr);
        EXPECT_EQ(static_cast<int>(cast.GetActorObject("mira")->GetUID()), miraUid);
        EXPECT_EQ(Story().GetCurrentScene()->FindObjectByUID(miraUid), cast.GetActorObject("mira"));
        EXPECT_EQ(cast.GetActorObject("stranger"), nullptr);
    }
}

// An actor a screen brings into a layer it shares with the page is the screen's, though the
// page's scene lists the layer: once the screen closed, a save keeps only the page's actors and
// objects, and loads without her.
TEST_F(GameStateProviderTest, AnActorAScreenBroughtIntoASharedLayerIsNotSavedOnceItClosed) {
    PlayVisitWithTheStrangerIn("HUD");
    vylCastManager& cast = Story().GetCast();
    ASSERT_NE(cast.GetActorObject("stranger"), nullptr);
    ASSERT_NE(cast.GetActorObject("mira"), nullptr);
    const int miraUid = static_cast<int>(cast.GetActorObject("mira")->GetUID());
    Click();
    ASSERT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(cast.GetActorObject("stranger"), nullptr);
    const vylSceneLayer* hud = Story().FindGlobalLayer("HUD");
    EXPECT_EQ(hud->GetObjectCount(), 0u);

    ASSERT_TRUE(provider->Save(2, "screen closed"));
    provider->Scan("Save/", kSampleUid);
    qrXML index = *provider->GetStateInfo(2)->GetDocument();
    ASSERT_TRUE(index.EnterChild("ActorObjects"));
    ASSERT_TRUE(index.EnterChild("Actor"));
    EXPECT_EQ(index.ReadString("name", ""), "mira");
    EXPECT_FALSE(index.NextSibling("Actor"));
    ASSERT_TRUE(app->GetGameStateManager().LoadState(2));
    ASSERT_NE(cast.GetActorObject("mira"), nullptr);
    EXPECT_EQ(static_cast<int>(cast.GetActorObject("mira")->GetUID()), miraUid);
    EXPECT_EQ(cast.GetActorObject("stranger"), nullptr);
    EXPECT_EQ(hud->GetObjectCount(), 0u);
}

// A game loaded from a screen (its "Load" button) closes the screen as the page is left, after
// the cast has let go of every actor: the actor the screen brought into its own layer goes with
// it all the same, so the screen opened again does not show her beside the one it brings on.
TEST_F(GameStateProviderTest, AnActorOfTheScreenAGameIsLoadedFromGoesWithIt) {
    PlayVisitWithTheStrangerIn("Faces");
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    ASSERT_TRUE(provider->Save(1, "screen open"));
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(app->GetGameStateManager().LoadState(1));
    Frames(2);
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Story().GetCast().GetActorObject("stranger"), nullptr);
    const vylScene& notes = Story().GetScreens().front()->GetScene();
    EXPECT_EQ(notes.GetLayer("Faces")->GetObjectCount(), 0u);
}

// A game saved while a screen showing the page's shared layer is open keeps that layer as the
// page shows it: the screen draws its objects as the story wrote them, and the actor it brought
// there stands on the screen alone. Loaded, the badge stands where the page moved it, and no
// stranger is left in the layer.
TEST_F(GameStateProviderTest, AGameSavedUnderAScreenKeepsTheSharedLayerAsThePageShowsIt) {
    PlayVisitWithTheStrangerIn("HUD", true);
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    vylSceneLayer* hud = Story().FindGlobalLayer("HUD");
    ASSERT_EQ(hud->GetObjectCount(), 2u); // the badge and the screen's stranger
    ASSERT_NE(hud->FindObjectByName("badge")->GetInstance(), nullptr);
    EXPECT_EQ(hud->FindObjectByName("badge")->GetInstance()->GetPosition(), (qrVector2{10, 10}));

    ASSERT_TRUE(provider->Save(3, "screen open"));
    provider->Scan("Save/", kSampleUid);
    qrXML index = *provider->GetStateInfo(3)->GetDocument();
    ASSERT_TRUE(index.EnterChild("ActorObjects"));
    std::vector<std::string> actors;
    if (index.EnterChild("Actor")) {
        do {
            actors.push_back(index.ReadString("name", ""));
        } while (index.NextSibling("Actor"));
    }
    EXPECT_EQ(actors, std::vector<std::string>{"mira"});

    ASSERT_TRUE(app->GetGameStateManager().LoadState(3));
    Frames(2);
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(hud->GetObjectCount(), 1u);
    const vylObject* badge = hud->FindObjectByName("badge");
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(badge->GetInstance(), nullptr);
    EXPECT_EQ(badge->GetInstance()->GetPosition(), (qrVector2{300, 200}));
    EXPECT_EQ(Story().GetCast().GetActorObject("stranger"), nullptr);
}

// The paragraph a game was saved on is shown again when the game is loaded, and the saved
// log read after it: the page's story log text shows the saved paragraphs, each once, from the
// first frame after the load, whatever it showed before.
TEST_F(GameStateProviderTest, TheStoryLogTextShowsTheLoadedLogOnceFromTheNextFrame) {
    qrXML story = storytest::Parse(R"(<Story><Chapter name="Night">
      <Page name="Stars" uid="51">
        <Scene><Layer name="Box" uid="501">
          <Text name="line" font="DejaVu Sans" font-size="20" size="700,90" uid="502">
            <Traits><ShowDialogue/></Traits></Text>
          <Text name="log" font="DejaVu Sans" font-size="16" size="340,380" uid="503">
            <Traits><ShowLog/></Traits></Text></Layer></Scene>
        <Action type="say" phrase="One."/>
        <Action type="say" phrase="Two."/>
        <Action type="say" phrase="Three."/>
        <Action type="say" phrase="Four."/>
      </Page></Chapter>
    </Story>)");
    Story().ReadStructure(&story);
    Story().SetCurrentPage(Story().ResolveDestination(51), 0);
    Play();
    const auto shown = [this] {
        vylObject* log = Story().GetCurrentScene()->FindObject("log");
        const auto* text = log ? dynamic_cast<const qrTextBase*>(log->GetInstance()) : nullptr;
        return text ? text->GetText() : std::string("<none>");
    };
    Frames(2);
    Click();
    ASSERT_EQ(shown(), "One.\n\nTwo.\n\n");
    ASSERT_TRUE(app->GetGameStateManager().SaveState(7, ""));

    for (const bool playedOn : {false, true}) {
        SCOPED_TRACE(playedOn ? "loaded after the next paragraph" : "loaded where it was saved");
        if (playedOn) Click();
        ASSERT_TRUE(app->GetGameStateManager().LoadState(7));
        Frames(1);
        EXPECT_EQ(shown(), "One.\n\nTwo.\n\n");
        Click();
        EXPECT_EQ(shown(), "One.\n\nTwo.\n\nThree.\n\n");
    }
}

TEST_F(GameStateProviderTest, TheIndexHoldsItsPartsInOrderAndTheFileItsEntries) {
    Play();
    ASSERT_TRUE(provider->Save(2, ""));
    std::string why;
    auto zip = vylSaveFile::Open("Save/Save2.sav", why);
    ASSERT_NE(zip, nullptr) << why;
    EXPECT_EQ(zip->GetEntryCount(), 3u);
    const std::string bytes = test::ReadFile("Save/Save2.sav");
    EXPECT_LT(bytes.find("index.xml"), bytes.find("thumb_texture.png"));
    EXPECT_LT(bytes.find("thumb_texture.png"), bytes.find("thumb.png"));
    std::string text;
    ASSERT_TRUE(vylSaveFile::ReadEntry(*zip, "index.xml", text, why));
    EXPECT_EQ(text.rfind("<VyloriaState slot=\"2\" uid=\"20240518\" page-uid=\"11\" timestamp=\"", 0), 0u)
        << text.substr(0, 120);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 17), "</VyloriaState>\r\n");
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "a line feed without CR at " << at;
    qrXML index;
    ASSERT_TRUE(vylSaveFile::ReadIndex(*zip, index, why));
    // No music plays and nobody was renamed: no "BGM" and no "CastNames".
    EXPECT_EQ(ChildNames(index),
              (std::vector<std::string>{"Title", "Scene", "ActorObjects", "Actions", "Camera", "LayerCamera",
                                        "LayerCamera", "LayerCamera", "Memory", "Log", "Background"}));
    ASSERT_TRUE(index.EnterChild("Title"));
    EXPECT_EQ(index.GetText(), "Saved game #2");
}

// The stage is drawn once for a save: the list's picture is the texture's, each pixel the
// average of the part of the texture's picture it covers, so both show one frame. Both decode,
// and the texture's loads again from the file.
TEST_F(GameStateProviderTest, TheListPictureIsTheTexturePictureReduced) {
    Play();
    ASSERT_TRUE(provider->Save(2, ""));
    test::Pixels square, list;
    ASSERT_NO_FATAL_FAILURE(ReadPictures("Save/Save2.sav", square, list));
    int differing = 0;
    for (UINT y = 0; y < list.height; ++y) {
        for (UINT x = 0; x < list.width; ++x) {
            if (!test::ColorNear(list.At(x, y), AreaAverage(square, x, y, list.width, list.height), 1))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    std::unique_ptr<qrTexture> loaded(provider->LoadThumbnail("Save/Save2.sav"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetWidth(), 256);
}

// A save carries both pictures at their own sizes whatever the canvas, also one smaller than
// either picture, either way or one way only. Each shows what the stage shows a quarter of the way
// in from either side: the page's blue, with a red picture over the left half where the canvas has
// a pixel for it. The story's thumbnail of the slot is the texture's picture, now and after a scan.
TEST_F(GameStateProviderTest, ASaveOnACanvasSmallerThanItsPicturesCarriesBothAtTheirSizes) {
    constexpr std::uint32_t kRed = 0xFFCC3333u;
    constexpr std::uint32_t kBlue = 0xFF2040C0u;
    struct Case {
        int width, height;
    };
    const Case cases[] = {{64, 48}, {40, 30}, {1, 1}, {200, 40}, {60, 300}, {200, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "canvas " << c.width << " x " << c.height);
        const std::string index = win32::Format(
            R"(<Project type="Vyloria Visual Novel" version="1.8" name="Small" uid="77">
              <Settings canvas-size="%d,%d"/><Story><Chapter name="One">
              <Page name="Only" uid="11" color="#2040C0"><Scene><Layer name="L" uid="101">
                <Image name="left" texture="red" size="50%%,100%%" uid="102"/></Layer></Scene>
              <Action type="wait" mode="user"/></Page></Chapter></Story>
              <Resources><Texture name="red" source="red.png"/></Resources></Project>)",
            c.width, c.height);
        test::WriteFile("small.vyp",
                        test::ZipBuilder()
                            .Add("index.xml", index)
                            .Add("red.png", test::EncodePng(4, 4, std::vector<std::uint32_t>(16, kRed)))
                            .Bytes());
        fs::remove_all("Save");
        app.reset();
        StartPlayer("small.vyp", c.width, c.height);
        Play();
        Frames(1);
        app->Render();
        const test::Pixels stage = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
        ASSERT_EQ(stage.width, static_cast<unsigned>(c.width));
        const std::uint32_t left = stage.At(c.width / 4, c.height / 2);
        const std::uint32_t right = stage.At(3 * c.width / 4, c.height / 2);
        EXPECT_TRUE(test::ColorNear(left, c.width > 1 ? kRed : kBlue)) << test::ColorText(left);
        EXPECT_TRUE(test::ColorNear(right, kBlue)) << test::ColorText(right);
        ASSERT_TRUE(provider->Save(1, ""));

        test::Pixels square, list;
        ASSERT_NO_FATAL_FAILURE(ReadPictures("Save/Save1.sav", square, list));
        // A quarter of the way in from either side, half way down.
        const auto expectStage = [left, right](const test::Pixels& picture) {
            const unsigned y = picture.height / 2;
            for (auto [x, colour] : {std::pair{picture.width / 4, left}, {3 * picture.width / 4, right}})
                EXPECT_TRUE(test::ColorNear(picture.At(x, y), colour, 3))
                    << picture.width << " x " << picture.height << " at " << x << "," << y << ": "
                    << test::ColorText(picture.At(x, y)) << " expected " << test::ColorText(colour);
        };
        expectStage(square);
        expectStage(list);

        qrTexture* thumbnail = qrAssetManager::Instance()->FindGeneratedTexture("GameStateThumbnail#1");
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->GetWidth(), 256);
        EXPECT_EQ(thumbnail->GetHeight(), 256);
        expectStage(test::ReadTexture(thumbnail->GetD3DTexture()));
        provider->Scan("Save/", 77);
        const vylGameStateInfo* info = provider->GetStateInfo(1);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->thumbnail, nullptr);
        EXPECT_EQ(info->thumbnail->GetWidth(), 256);
        EXPECT_EQ(info->thumbnail->GetHeight(), 256);
        expectStage(test::ReadTexture(info->thumbnail->GetD3DTexture()));
    }
}

// A layer at half opacity draws through its canvas at the scale the stage is shown at. A save
// made before the first frame (an autosave at the page's start) draws the canvas first, at the
// picture's scale; the first frame then makes it at the stage's. A later save leaves the
// surface alone, and a window half as large has it made for that from the frame after. Each
// frame shows the red picture's right edge sharp: half red over the page's blue, then blue, with
// no pixel between.
TEST_F(GameStateProviderTest, ATranslucentLayerIsDrawnAtTheScaleTheStageIsShownAt) {
    constexpr std::uint32_t kRed = 0xFFCC3333u;
    constexpr std::uint32_t kBlue = 0xFF2040C0u;
    constexpr std::uint32_t kHalf = 0xFF763A7Au;
    const std::string index = R"(<Project type="Vyloria Visual Novel" version="1.8" name="Fog" uid="78">
          <Settings canvas-size="200,150"/><Story><Chapter name="One">
          <Page name="Only" uid="11" color="#2040C0"><Scene><Layer name="L" uid="101">
            <Image name="left" texture="red" size="50%,100%" uid="102"/></Layer></Scene>
          <Action type="wait" mode="user"/></Page></Chapter></Story>
          <Resources><Texture name="red" source="red.png"/></Resources></Project>)";
    test::WriteFile("fog.vyp",
                    test::ZipBuilder()
                        .Add("index.xml", index)
                        .Add("red.png", test::EncodePng(4, 4, std::vector<std::uint32_t>(16, kRed)))
                        .Bytes());
    app.reset();
    StartPlayer("fog.vyp", 800, 600);
    Play();
    Frames(1);
    qrObject* root = app->GetSceneRoot();
    ASSERT_FLOAT_EQ(root->GetScale(), 4.0f);
    auto* layer = dynamic_cast<qrActiveContainer*>(app->GetCamera()->FindChild("L"));
    ASSERT_NE(layer, nullptr);
    layer->SetOpacity(0.5f);

    // The edge is at 400 on the 800 x 600 window at either scale (the stage is centred).
    const auto frame = [this](const char* when) {
        SCOPED_TRACE(when);
        app->Render();
        const test::Pixels drawn = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
        int edge = -1;
        for (unsigned x = 380; x < 420; ++x) {
            const std::uint32_t colour = drawn.At(x, 300);
            if (edge < 0 && test::ColorNear(colour, kBlue, 3)) edge = static_cast<int>(x);
            const bool expected =
                edge < 0 ? test::ColorNear(colour, kHalf, 3) : test::ColorNear(colour, kBlue, 3);
            EXPECT_TRUE(expected) << "at " << x << ": " << test::ColorText(colour);
        }
        EXPECT_NEAR(edge, 400, 1);
    };

    ASSERT_TRUE(provider->Save(1, ""));
    ASSERT_NE(layer->GetCanvas(), nullptr);
    EXPECT_FLOAT_EQ(layer->GetCanvas()->GetContentScale(), 256.0f / 200.0f);
    frame("the first frame, after the save");
    EXPECT_FLOAT_EQ(layer->GetCanvas()->GetContentScale(), 4.0f);
    EXPECT_EQ(layer->GetCanvas()->GetCanvasWidth(), 800);
    const qrDXRenderSurface* surface = layer->GetCanvas()->GetRenderSurface();
    ASSERT_NE(surface, nullptr);

    ASSERT_TRUE(provider->Save(2, ""));
    EXPECT_EQ(layer->GetCanvas()->GetRenderSurface(), surface);
    frame("a frame after a later save");
    EXPECT_EQ(layer->GetCanvas()->GetRenderSurface(), surface);

    // The window made half as large: the stage's fit halves.
    root->SetScale(2.0f);
    frame("the first frame at half the size");
    frame("the second");
    EXPECT_FLOAT_EQ(layer->GetCanvas()->GetContentScale(), 2.0f);
    EXPECT_EQ(layer->GetCanvas()->GetCanvasWidth(), 400);
}

TEST_F(GameStateProviderTest, SlotsTitlesAndTheFirstFreeSlot) {
    // Nothing is saved while no story plays.
    EXPECT_FALSE(provider->Save(1, "early"));
    EXPECT_FALSE(fs::exists("Save"));
    EXPECT_EQ(provider->FirstFreeSlot(), 1);
    Play();
    ASSERT_TRUE(provider->Save(0, ""));
    EXPECT_EQ(provider->GetStateInfo(0)->title, "Quick save");
    EXPECT_EQ(provider->GetStateInfo(0)->filePath, "Save/Save0.sav");
    ASSERT_TRUE(provider->Save(7, ""));
    EXPECT_EQ(provider->GetStateInfo(7)->title, "Saved game #7");
    EXPECT_TRUE(fs::exists("Save/Save7.sav"));
    for (int outside : {-1, 100, 1000})
        EXPECT_FALSE(provider->Save(outside, "x")) << outside;
    EXPECT_FALSE(provider->HasState(100));

    ASSERT_TRUE(provider->Save(1, "a"));
    ASSERT_TRUE(provider->Save(3, "b"));
    EXPECT_EQ(provider->FirstFreeSlot(), 2);
    // Titles that XML cannot hold as they are come back from the file.
    const std::string odd = "x]]>y\r\nz\x01";
    ASSERT_TRUE(provider->Save(2, odd));
    provider->Scan("Save/", kSampleUid);
    ASSERT_NE(provider->GetStateInfo(2), nullptr);
    EXPECT_EQ(provider->GetStateInfo(2)->title, odd);
    EXPECT_EQ(provider->FirstFreeSlot(), 4);
    // Slot 4's file belongs to another project, slot 5's cannot be read: a new save takes 6.
    fs::copy_file("Save/Save1.sav", "Save/Save4.sav");
    std::string text = test::ReadFile("Save/Save4.sav");
    test::WriteFile("Save/Save4.sav", test::Patched(text, "uid=\"20240518\"", "uid=\"20240519\""));
    test::WriteFile("Save/Save5.sav", "not a zip");
    provider->Scan("Save/", kSampleUid);
    EXPECT_FALSE(provider->HasState(4));
    EXPECT_EQ(provider->FirstFreeSlot(), 6);
}

TEST_F(GameStateProviderTest, AFailedWriteIsReportedAndLeavesThePreviousSave) {
    Play();
    ASSERT_TRUE(provider->Save(3, "first"));
    qrTexture* thumbnail = qrAssetManager::Instance()->FindGeneratedTexture("GameStateThumbnail#3");
    ASSERT_NE(thumbnail, nullptr);
    const qrDXTexture* picture = thumbnail->GetDeviceTexture();
    for (WholeFileStep step : {WholeFileStep::kCreate, WholeFileStep::kWrite, WholeFileStep::kSync,
                               WholeFileStep::kClose, WholeFileStep::kRename}) {
        app->messages.clear();
        InjectWholeFileFailure(step);
        EXPECT_FALSE(app->GetGameStateManager().SaveState(3, "second"));
        EXPECT_EQ(app->messages, (std::vector<std::string>{"Error: Unable to save game"}));
        EXPECT_EQ(provider->GetStateInfo(3)->title, "first");
        EXPECT_EQ(thumbnail->GetDeviceTexture(), picture);
    }
    provider->Scan("Save/", kSampleUid);
    ASSERT_NE(provider->GetStateInfo(3), nullptr);
    EXPECT_EQ(provider->GetStateInfo(3)->title, "first");
    EXPECT_TRUE(provider->Load(3));

    // A folder that cannot be made.
    test::WriteFile("NotAFolder", "");
    provider->Scan("NotAFolder/", kSampleUid);
    app->messages.clear();
    EXPECT_FALSE(provider->Save(1, "x"));
    EXPECT_EQ(app->messages, (std::vector<std::string>{"Error: Unable to save game"}));
}

// The variables of the top scope by name, with their texts.
std::map<std::string, std::string> GlobalTexts() {
    std::map<std::string, std::string> texts;
    for (const auto& [name, variable] :
         vylProjectManager::Instance()->GetGameMemory().TopScope()->GetGlobals())
        texts[name] = variable->AsString();
    return texts;
}

// A script that fills game memory stops at its bound, so whatever the story does, its save
// holds no more variables than fit the bound, and the next start reads every one back.
TEST_F(GameStateProviderTest, GameMemoryStopsAtItsBoundAndItsSaveComesBackWhole) {
    const std::size_t bound = std::size_t{64} << 10;
    const storytest::LoweredMemoryBound lowered(bound);
    vylProjectManager::Instance()->GetGameMemory().Reset(); // a scope made with the bound
    ASSERT_TRUE(app->CreateScriptEngine());                 // as the host does with the content
    Play();
    qrScriptEngine* engine = vylScriptEngineHolder::Instance()->GetEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->ExecuteString("string value = formatInt(7, '0', 100);\n"
                                       "for (uint i = 0; i < 5000; ++i) _VAR('v' + i) = value;"));
    const std::map<std::string, std::string> filled = GlobalTexts();
    EXPECT_GT(filled.size(), 100u);
    EXPECT_LT(filled.size(), 5000u);
    const vylMemoryScope* scope = vylProjectManager::Instance()->GetGameMemory().TopScope();
    EXPECT_LE(scope->GetBudget().GetHeld(), bound);
    // A value that would pass the bound is not taken, from a script or not.
    EXPECT_FALSE(engine->ExecuteString("string big = formatInt(7, '0', 70000); _VAR('v0') = big;"));
    Variable("v1")->SetString(std::string(bound, 'x'));
    EXPECT_EQ(GlobalTexts(), filled);

    ASSERT_TRUE(provider->Save(1, "full"));
    vylProjectManager::Instance()->GetGameMemory().Reset();
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(provider->Load(1));
    EXPECT_EQ(GlobalTexts(), filled);
}

// What a script may put in a variable, whatever XML can carry of it.
std::vector<std::string> OddValues() {
    using namespace std::string_literals;
    return {// NUL bytes, which the XML writer cuts the text at.
            "in\0side"s, "\0at the start"s, std::string(3, '\0'),
            // Other control characters, broken UTF-8 and characters that XML forbids.
            "bell \a, escape \x1b, form feed \f, \x01 and \x1f", "a broken \xC3 sequence", "\xFF\xFE",
            "overlong \xC0\xAF", "a surrogate \xED\xA0\x80", "past U+10FFFF \xF4\x90\x80\x80",
            "U+FFFF \xEF\xBF\xBF",
            // What XML carries only piece by piece.
            "carriage\rreturns\r\n", "x]]>y",
            // What it carries as it stands.
            "ordinary text, 3 gold", "UTF-8 \xC3\xA5 \xF0\x9F\x8C\x99, <tags> & \"quotes\"", "",
            // Values that look like what is written for the values above.
            "QUJD", "AA==", "base64"};
}

// Whatever a variable holds comes back whole from a save, and the file holds nothing that XML
// forbids: a NUL byte, another control character or broken UTF-8 would be cut off or refused by
// a reader.
TEST_F(GameStateProviderTest, EveryValueOfAVariableComesBackWholeFromASave) {
    ASSERT_TRUE(app->CreateScriptEngine());
    Play();
    qrScriptEngine* engine = vylScriptEngineHolder::Instance()->GetEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->ExecuteString("string s; s.resize(1000); s[999] = 65; Novel['z'] = s;"));
    const std::vector<std::string> values = OddValues();
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    for (std::size_t i = 0; i < values.size(); ++i) {
        Variable("v" + std::to_string(i))->SetString(values[i]);
        memory.GetObjectVariable(113, "w" + std::to_string(i), true)->SetString(values[i]);
    }
    const std::map<std::string, std::string> before = GlobalTexts();
    ASSERT_EQ(before.at("z").size(), 1000u);

    ASSERT_TRUE(app->GetGameStateManager().SaveState(1, ""));
    std::string why;
    auto zip = vylSaveFile::Open("Save/Save1.sav", why);
    ASSERT_NE(zip, nullptr) << why;
    std::string text;
    ASSERT_TRUE(vylSaveFile::ReadEntry(*zip, "index.xml", text, why)) << why;
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                            [](char c) {
                                return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' &&
                                       c != '\r';
                            }),
              0);
    WString wide;
    EXPECT_TRUE(TryUtf8ToWide(text, wide));

    memory.Reset();
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(app->GetGameStateManager().LoadState(1));
    const std::map<std::string, std::string> after = GlobalTexts();
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, value] : before) {
        const auto found = after.find(name);
        ASSERT_NE(found, after.end()) << name;
        EXPECT_EQ(found->second, value) << name;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ASVariant* w = memory.GetObjectVariable(113, "w" + std::to_string(i), false);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->AsString(), values[i]) << i;
    }
}

// A save written before values were encoded loads as it did: every value is read as it was
// written, also one that looks encoded.
TEST_F(GameStateProviderTest, ASaveWrittenBeforeReadsItsValuesAsTheyStand) {
    Play();
    Variable("gold")->SetString("1");
    ASSERT_TRUE(provider->Save(1, ""));
    std::string why;
    auto zip = vylSaveFile::Open("Save/Save1.sav", why);
    ASSERT_NE(zip, nullptr) << why;
    std::string text;
    ASSERT_TRUE(vylSaveFile::ReadEntry(*zip, "index.xml", text, why)) << why;
    const std::size_t open = text.find("<Memory>");
    const std::size_t close = text.find("</Memory>");
    ASSERT_NE(close, std::string::npos);
    ASSERT_LT(open, close);
    // Game memory as the player wrote it before: a carriage return as a reference between
    // sections, control characters and broken UTF-8 as they are, "]]>" split between sections.
    text.replace(open, close - open,
                 "<Memory>\r\n"
                 "\t\t<Variable name=\"cr\"><![CDATA[a]]>&#13;<![CDATA[b]]></Variable>\r\n"
                 "\t\t<Variable name=\"control\"><![CDATA[\x01\x1f]]></Variable>\r\n"
                 "\t\t<Variable name=\"broken\"><![CDATA[\xC3 \xFF]]></Variable>\r\n"
                 "\t\t<Variable name=\"marker\"><![CDATA[x]]]]><![CDATA[>y]]></Variable>\r\n"
                 "\t\t<Variable name=\"looks\"><![CDATA[QUJD]]></Variable>\r\n"
                 "\t\t<Variable name=\"plain\">no section &amp; &lt;</Variable>\r\n"
                 "\t\t<Object uid=\"113\">\r\n"
                 "\t\t\t<Variable name=\"w\"><![CDATA[AA==]]></Variable>\r\n"
                 "\t\t</Object>\r\n"
                 "\t");
    test::WriteFile("Save/Save1.sav", test::ZipBuilder().Add("index.xml", text).Bytes());
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(provider->Load(1));
    EXPECT_EQ(GlobalTexts(), (std::map<std::string, std::string>{{"cr", "a\rb"},
                                                                 {"control", "\x01\x1f"},
                                                                 {"broken", "\xC3 \xFF"},
                                                                 {"marker", "x]]>y"},
                                                                 {"looks", "QUJD"},
                                                                 {"plain", "no section & <"}}));
    const ASVariant* w = vylProjectManager::Instance()->GetGameMemory().GetObjectVariable(113, "w", false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->AsString(), "AA==");
}

// A game memory within its bound always saves, whatever its values hold: the bounds of the
// memory and of what a reader takes are lowered alike, and values that XML would carry only
// piece by piece (a carriage return each, a "]]>" each) take most of the memory.
TEST_F(GameStateProviderTest, AFullGameMemorySavesWhateverItsValuesHold) {
    const storytest::LoweredMemoryBound lowered(vylMemoryScope::kMaxBytes >> 10);
    const vylSaveFile::IndexBounds reader = vylSaveFile::GetIndexBounds();
    vylSaveFile::SetIndexBounds({reader.bytes >> 10, reader.nodes >> 10});
    vylProjectManager::Instance()->GetGameMemory().Reset(); // a scope made with the bound
    Play();
    std::string lines;
    for (int i = 0; i < 5000; ++i)
        lines += "line\r\n";
    Variable("lines")->SetString(lines);
    std::string markers;
    for (int i = 0; i < 7000; ++i)
        markers += "]]>";
    Variable("markers")->SetString(markers);
    const std::map<std::string, std::string> before = GlobalTexts();
    ASSERT_EQ(before.at("markers"), markers);
    const bool saved = provider->Save(1, "");
    vylSaveFile::SetIndexBounds(reader);
    ASSERT_TRUE(saved);
    vylProjectManager::Instance()->GetGameMemory().Reset();
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(provider->Load(1));
    EXPECT_EQ(GlobalTexts(), before);
}

// A game whose save a reader would refuse (too many nodes, or too many bytes) is not saved:
// the reader hears the save failed, the log says why, and the save before it stays.
TEST_F(GameStateProviderTest, AGamePastWhatAReaderTakesIsNotSaved) {
    Play();
    ASSERT_TRUE(provider->Save(2, "before"));
    const vylSaveFile::IndexBounds reader = vylSaveFile::GetIndexBounds();
    const struct {
        const char* what;
        vylSaveFile::IndexBounds bounds;
        const char* why;
    } cases[] = {
        {"nodes", {reader.bytes, 10}, "nodes, more than a saved game is read with (10)"},
        {"bytes", {100, reader.nodes}, "bytes, more than a saved game is read with (100)"},
    };
    for (const auto& c : cases) {
        app->messages.clear();
        vylSaveFile::SetIndexBounds(c.bounds);
        EXPECT_FALSE(provider->Save(2, "after")) << c.what;
        vylSaveFile::SetIndexBounds(reader);
        EXPECT_EQ(app->messages, (std::vector<std::string>{"Error: Unable to save game"})) << c.what;
        EXPECT_NE(test::ReadFile("log.txt").find(c.why), std::string::npos) << c.what;
        EXPECT_EQ(provider->GetStateInfo(2)->title, "before") << c.what;
    }
    provider->Scan("Save/", kSampleUid);
    ASSERT_NE(provider->GetStateInfo(2), nullptr);
    EXPECT_EQ(provider->GetStateInfo(2)->title, "before");
}

// A saved scene past the bound of a scene's objects restores what fits and plays on: an object
// whose saved state would pass the bound is not restored (the clouds, saved holding three groups,
// stay as the page made them; of three new objects the first is made), and the log says so.
TEST_F(GameStateProviderTest, ASavedScenePastTheBoundRestoresWhatFitsAndPlaysOn) {
    Play();
    ASSERT_TRUE(provider->Save(1, "good"));
    qrXML index = *provider->GetStateInfo(1)->GetDocument();
    index.WriteInt("slot", 2);
    ASSERT_TRUE(index.EnterChild("Scene") && index.EnterChild("Layer") && index.EnterFirstChild());
    ASSERT_EQ(index.ReadInt("uid", 0), 105);
    for (const char* name : {"c1", "c2", "c3"})
        index.InsertCopy(storytest::Parse(std::string("<Group name=\"") + name + "\"/>"), false);
    index.LeaveChild();
    for (const char* uid : {"9001", "9002", "9003"})
        index.InsertCopy(storytest::Parse(std::string("<Group name=\"extra\" uid=\"") + uid + "\"/>"), false);
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Crowded.sav", index, "", "", why)) << why;
    provider->Scan("Save/", kSampleUid);

    vylPage* page = Story().GetCurrentPage();
    const storytest::LoweredSceneBound lowered(page->GetScene().GetSceneObjectCount() + 1);
    ASSERT_TRUE(provider->Load(2));
    const vylScene& scene = page->GetScene();
    ASSERT_NE(scene.FindObjectByUID(105), nullptr);
    ASSERT_NE(scene.FindObjectByUID(105)->GetInstance(), nullptr);
    EXPECT_EQ(scene.FindObjectByUID(105)->GetInstance()->GetChildCount(), 0u);
    ASSERT_NE(scene.FindObjectByUID(9001), nullptr);
    EXPECT_NE(scene.FindObjectByUID(9001)->GetInstance(), nullptr);
    EXPECT_EQ(scene.FindObjectByUID(9002), nullptr);
    EXPECT_EQ(scene.FindObjectByUID(9003), nullptr);
    EXPECT_EQ(scene.GetSceneObjectCount(), vylScene::MaxSceneObjects());
    EXPECT_NE(test::ReadFile("log.txt").find("Scene: the saved game holds more objects than a scene may (" +
                                             std::to_string(vylScene::MaxSceneObjects()) +
                                             "): 3 of its objects are not restored"),
              std::string::npos);
    EXPECT_TRUE(Player().IsRunning());
    Frames(3);
    EXPECT_EQ(Story().GetCurrentPage(), page);
    EXPECT_TRUE(provider->Save(3, "after"));
}

// A saved game that puts objects into the shared layer "HUD" (within the bound, four here, on
// the page it was saved on) takes the next page that shows "HUD" with objects of its own past the
// bound: that page stands with what fits, its own first, and says what it left out.
TEST_F(GameStateProviderTest, ASaveThatFillsASharedLayerLeavesTheNextPageWithinTheBound) {
    qrXML story =
        storytest::Parse(R"(<Story><Global><Layer name="HUD" uid="600"><Group name="clock"/></Layer></Global>
      <Chapter name="Visit">
        <Page name="Hall" uid="61"><Scene><Layer name="HUD" import="true"/></Scene>
          <Action type="wait" mode="user"/><Action type="goto" page-uid="62"/></Page>
        <Page name="Yard" uid="62"><Scene><Layer name="Own" uid="602"><Group name="y1"/><Group name="y2"/></Layer>
          <Layer name="HUD" import="true"/></Scene><Action type="wait" mode="user"/></Page>
      </Chapter></Story>)");
    Story().ReadStructure(&story);
    Story().SetCurrentPage(Story().ResolveDestination(61), 0);
    Play();
    Frames(2);
    ASSERT_TRUE(provider->Save(1, "good"));
    qrXML index = *provider->GetStateInfo(1)->GetDocument();
    index.WriteInt("slot", 2);
    ASSERT_TRUE(index.EnterChild("Scene") && index.EnterChild("Layer"));
    ASSERT_EQ(index.ReadInt("uid", 0), 600);
    for (const char* uid : {"9001", "9002", "9003"})
        index.InsertCopy(storytest::Parse(std::string("<Group name=\"brought\" uid=\"") + uid + "\"/>"),
                         false);
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Filled.sav", index, "", "", why)) << why;
    provider->Scan("Save/", kSampleUid);

    const storytest::LoweredSceneBound lowered(4);
    ASSERT_TRUE(provider->Load(2));
    EXPECT_EQ(Story().FindGlobalLayer("HUD")->GetObjectCount(), 4u);
    Frames(2);
    Click();
    Frames(2);
    ASSERT_EQ(Story().GetCurrentPage(), Story().ResolveDestination(62));
    const vylScene& yard = Story().GetCurrentPage()->GetScene();
    EXPECT_EQ(yard.GetLayer("Own")->GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(yard.GetLayer("HUD")->GetRoot()->GetChildCount(), 2u);
    EXPECT_NE(
        test::ReadFile("log.txt").find(
            "Scene: the page \"Yard\" shows more objects than may stand on stage (4): its last 2 objects are "
            "left out"),
        std::string::npos);
}

TEST_F(GameStateProviderTest, ALoadThatCannotBeCarriedOutChangesNothing) {
    Play();
    ASSERT_TRUE(provider->Save(1, "good"));
    // Rewrites the index of a copy of the save through the writer, as another file.
    auto variant = [&](const std::string& path, const std::function<void(qrXML&)>& change) {
        qrXML index = *provider->GetStateInfo(1)->GetDocument();
        change(index);
        std::string why;
        ASSERT_TRUE(vylSaveFile::Write(path, index, "", "", why)) << why;
    };
    variant("Save/NoPage.sav", [](qrXML& index) {
        index.WriteInt("slot", 2);
        index.WriteInt("page-uid", 999);
    });
    variant("Save/NoScene.sav", [](qrXML& index) {
        index.WriteInt("slot", 3);
        index.EnterChild("Scene");
        index.ReplaceWith(qrXML("Nothing"));
    });
    variant("Save/Other.sav", [](qrXML& index) {
        index.WriteInt("slot", 4);
        index.WriteInt("uid", 5);
    });
    // The clouds saved as something nothing builds: restored, they would be gone.
    variant("Save/Unbuildable.sav", [](qrXML& index) {
        index.WriteInt("slot", 5);
        index.EnterChild("Scene");
        index.EnterChild("Layer");
        index.EnterFirstChild();
        ASSERT_EQ(index.ReadInt("uid", 0), 105);
        index.ReplaceWith(storytest::Parse(R"(<Nonsense name="clouds" uid="105"/>)"));
    });
    provider->Scan("Save/", -1); // every project's saves
    for (int slot : {2, 3, 4, 5})
        ASSERT_TRUE(provider->HasState(slot)) << slot;

    Variable("gold")->SetString("7");
    vylPage* before = Story().GetCurrentPage();
    for (int slot : {2, 3, 4, 5, 9}) {
        EXPECT_FALSE(provider->CanLoad(slot)) << slot;
        EXPECT_FALSE(provider->Load(slot)) << slot;
        EXPECT_EQ(Story().GetCurrentPage(), before) << slot;
        EXPECT_EQ(Variable("gold")->AsString(), "7") << slot;
        EXPECT_NE(before->GetScene().FindObjectByUID(105)->GetInstance(), nullptr) << slot;
    }
    EXPECT_TRUE(provider->CanLoad(1));
    EXPECT_TRUE(provider->Load(1));
}

// "Hall" (uid 61) waits twice, with the threads given; "Yard" (uid 62) follows it; the screen
// "Notes" (uid 71) has the threads given it. The story holds one action list for each page, each
// screen and each thread.
std::string HallAndYard(const std::string& threads, const std::string& screenThreads = "") {
    return R"(<Story><Chapter name="Visit">
      <Page name="Hall" uid="61"><Action type="t-block" id="hall" ticks="100000"/>
        <Action type="t-block" id="hall2" ticks="100000"/>)" +
           threads + R"(</Page>
      <Page name="Yard" uid="62"><Action type="t-block" id="yard" ticks="100000"/></Page>
    </Chapter><Screens><Screen name="Notes" uid="71">)" +
           screenThreads + R"(<Action type="t-block" id="notes" ticks="100000"/></Screen></Screens></Story>)";
}

// A copy of the save in slot 1 as slot `slot`, its actions replaced by `actions`, written to
// `path` through the writer.
void WriteWithActions(vylWxGameStateProvider& provider, int slot, const std::string& actions,
                      const std::string& path) {
    qrXML index = *provider.GetStateInfo(1)->GetDocument();
    index.WriteInt("slot", slot);
    ASSERT_TRUE(index.EnterChild("Actions"));
    index.ReplaceWith(storytest::Parse("<Actions>" + actions + "</Actions>"));
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write(path, index, "", "", why)) << why;
}

// `count` contexts, each made of `context` with "#" standing for its number.
std::string Contexts(int count, const std::string& context) {
    static const std::regex number("#");
    std::string contexts;
    for (int i = 0; i < count; ++i)
        contexts += std::regex_replace(context, number, std::to_string(i));
    return contexts;
}

// What CanLoad found of a slot serves the load that follows it only while it still holds: a save
// written over the slot since is the one loaded, and a load whose page, a screen, was opened over
// the page since is refused and changes nothing.
TEST_F(GameStateProviderTest, WhatCanLoadFoundIsLoadedOnlyWhileItStillHolds) {
    qrXML story = storytest::Parse(HallAndYard(""));
    Story().ReadStructure(&story);
    vylPage* hall = Story().ResolveDestination(61);
    auto* notes = dynamic_cast<vylScreenPage*>(Story().ResolveDestination(71));
    ASSERT_NE(notes, nullptr);
    Story().SetCurrentPage(hall, 0);
    Play();

    Variable("gold")->SetString("1");
    ASSERT_TRUE(provider->Save(2, "first"));
    EXPECT_TRUE(provider->CanLoad(2));
    Variable("gold")->SetString("2");
    ASSERT_TRUE(provider->Save(2, "written over"));
    Variable("gold")->SetString("3");
    ASSERT_TRUE(provider->Load(2));
    EXPECT_EQ(Variable("gold")->AsString(), "2");

    Player().GotoPage(notes, true);
    ASSERT_TRUE(provider->Save(3, "on Notes"));
    Player().GotoPage(hall, true);
    EXPECT_TRUE(provider->CanLoad(3));
    Story().OpenScreen(notes);
    EXPECT_FALSE(provider->Load(3));
    EXPECT_EQ(Story().GetCurrentPage(), hall);
    EXPECT_NE(
        test::ReadFile("log.txt").find("Cannot load the saved game Save/Save3.sav: its page, the screen "
                                       "\"Notes\", is open"),
        std::string::npos);
}

// A context of a list no page holds: one of its own, or (with "#") the same for all.
const char* const kCopyOf =
    R"(<Context index="0"><List><Action type="t-block" id="saved#" ticks="100000"/></List></Context>)";
const char* const kSameCopy =
    R"(<Context index="0"><List><Action type="t-block" id="saved" ticks="100000"/></List></Context>)";

// A load runs each of the page's lists once, and copies of lists the page does not hold, one for
// each: a save of more such lists than the story holds action lists (its pages', its screens' and
// all their threads') is refused whole, and the game goes on as it was; one at the bound loads,
// with the page's own lists beside its copies too, a context without a list restores nothing, and
// copies of one list stack no more than that list.
TEST_F(GameStateProviderTest, ASaveOfMoreCopiesThanTheStoryHoldsListsIsRefused) {
    const std::string thread = R"(<Thread name="T#"><Action type="t-block" id="t"/></Thread>)";
    qrXML story = storytest::Parse(HallAndYard("", Contexts(3, thread)));
    Story().ReadStructure(&story);
    EXPECT_EQ(Story().CountActionLists(), 6u); // three of them the screen's threads
    Story().SetCurrentPage(Story().ResolveDestination(62), 0);
    Play();
    ASSERT_TRUE(provider->Save(1, "good"));
    const struct {
        const char* what;
        std::string actions;
        std::size_t restored;
        const char* refused; // the copies the log line counts; null when it loads
    } cases[] = {
        {"as many copies as the story's lists", Contexts(6, kCopyOf), 6, nullptr},
        {"as many copies beside the page's own list, named",
         R"(<Context index="0" list="page"><List><Action type="t-block" id="yard" ticks="100000"/></List></Context>)" +
             Contexts(6, kCopyOf),
         7, nullptr},
        {"one more without a list", Contexts(6, kCopyOf) + R"(<Context index="0"/>)", 6, nullptr},
        {"a thousand copies of one list", Contexts(1000, kSameCopy), 1, nullptr},
        {"one more copy than the story's lists", Contexts(7, kCopyOf), 0, "7"},
        {"a thousand copies", Contexts(1000, kCopyOf), 0, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player().GotoPage(Story().ResolveDestination(61), true);
        Variable("gold")->SetString("7");
        WriteWithActions(*provider, 2, c.actions, "Save/Stacked.sav");
        provider->Scan("Save/", kSampleUid);
        EXPECT_EQ(provider->CanLoad(2), !c.refused);
        EXPECT_EQ(app->GetGameStateManager().LoadState(2), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(Story().GetCurrentPage(), Story().ResolveDestination(62));
            EXPECT_EQ(Player().GetActionRunner()->GetContexts().size(), c.restored);
            continue;
        }
        EXPECT_EQ(Story().GetCurrentPage(), Story().ResolveDestination(61));
        EXPECT_EQ(Variable("gold")->AsString(), "7");
        EXPECT_EQ(Player().GetActionRunner()->GetContexts().size(), 1u);
        EXPECT_NE(test::ReadFile("log.txt").find(
                      std::string("Cannot load the saved game Save/Stacked.sav: its actions run ") +
                      c.refused +
                      " lists that the page does not hold, more than the 6 action lists the story holds"),
                  std::string::npos);
        Frames(2);
        EXPECT_EQ(Story().GetCurrentPage(), Story().ResolveDestination(61));
    }
}

// A page of 50,000 threads may run them all: a save naming each loads them all, each the page's
// own, and the page change after it clears them all; a save naming one of them 50,000 times
// loads it once.
TEST_F(GameStateProviderTest, ASaveOfManyListsLoadsAndItsPageChanges) {
    constexpr int kThreads = 50000;
    const char* const thread =
        R"(<Thread name="t"><Action type="t-block" id="saved" ticks="100000"/></Thread>)";
    qrXML story = storytest::Parse(HallAndYard(Contexts(kThreads, thread)));
    Story().ReadStructure(&story);
    Story().SetCurrentPage(Story().ResolveDestination(61), 0);
    Play();
    ASSERT_TRUE(provider->Save(1, "good"));
    const char* const named = R"(<Context index="0" list="thread" thread="#"><List>)"
                              R"(<Action type="t-block" id="saved" ticks="100000"/></List></Context>)";
    const char* const once = R"(<Context index="0" list="thread" thread="7"><List>)"
                             R"(<Action type="t-block" id="saved" ticks="100000"/></List></Context>)";
    const struct {
        std::string actions;
        std::size_t restored;
        int top; // the thread on top
    } saves[] = {{Contexts(kThreads, named), kThreads, kThreads - 1}, {Contexts(kThreads, once), 1, 7}};
    for (const auto& save : saves) {
        WriteWithActions(*provider, 2, save.actions, "Save/Many.sav");
        provider->Scan("Save/", kSampleUid);
        ASSERT_TRUE(provider->Load(2));
        const auto& contexts = Player().GetActionRunner()->GetContexts();
        ASSERT_EQ(contexts.size(), save.restored);
        const vylPage* hall = Story().ResolveDestination(61);
        EXPECT_EQ(contexts.front().list,
                  static_cast<const vylActionList*>(std::next(hall->GetThreads().begin(), save.top)->get()));
        test::Journal().clear();
        Player().GotoPage(Story().ResolveDestination(62), true);
        Frames(2);
        EXPECT_EQ(Story().GetCurrentPage(), Story().ResolveDestination(62));
        EXPECT_EQ(Player().GetActionRunner()->GetContexts().size(), 1u);
        EXPECT_EQ(test::Journal(), (std::vector<std::string>{"start yard", "tick yard"}));
        Player().GotoPage(Story().ResolveDestination(61), true);
    }
}

// The actors a save restores are members of the cast, each listed once, on objects no other
// member stands on; any other list refuses the save whole, and the game goes on as it was. An
// actor on an object the scene does not hold is left off the stage, and the rest loads.
TEST_F(GameStateProviderTest, ALoadRefusesActorListsTheCastCannotHoldAndSkipsActorsGoneFromTheScene) {
    Play();
    Player().GotoPage(Story().ResolveDestination(12), true); // "The lantern": objects 112, 113, 115
    ASSERT_TRUE(provider->Save(1, "good"));
    const qrXML good = *provider->GetStateInfo(1)->GetDocument();
    Player().GotoPage(Page(0, 0), true);
    Variable("gold")->SetString("7");
    const auto withActors = [&](int slot, const std::string& actors) {
        qrXML index = good;
        index.WriteInt("slot", slot);
        EXPECT_TRUE(index.EnterChild("ActorObjects"));
        index.ReplaceWith(storytest::Parse("<ActorObjects>" + actors + "</ActorObjects>"));
        std::string why;
        ASSERT_TRUE(vylSaveFile::Write(win32::Format("Save/Save%d.sav", slot), index, "", "", why)) << why;
    };
    const char* const refused[] = {
        // One object for two members, then the first member on another: the object would be
        // deleted under the second.
        R"(<Actor name="mira" object-uid="112"/><Actor name="stranger" object-uid="112"/>
           <Actor name="mira" object-uid="113"/>)",
        R"(<Actor name="mira" object-uid="112"/><Actor name="stranger" object-uid="112"/>)",
        R"(<Actor name="mira" object-uid="112"/><Actor name="mira" object-uid="113"/>)",
        R"(<Actor name="nobody" object-uid="112"/>)",
        R"(<Actor name="" object-uid="112"/>)",
        // One object, gone from the scene, for two members.
        R"(<Actor name="mira" object-uid="999"/><Actor name="stranger" object-uid="999"/>)",
    };
    for (const char* actors : refused) {
        withActors(2, actors);
        provider->Scan("Save/", kSampleUid);
        EXPECT_FALSE(provider->CanLoad(2)) << actors;
        EXPECT_FALSE(app->GetGameStateManager().LoadState(2)) << actors;
        EXPECT_EQ(Story().GetCurrentPage(), Page(0, 0)) << actors;
        EXPECT_EQ(Variable("gold")->AsString(), "7") << actors;
    }
    withActors(3, R"(<Actor name="mira" object-uid="115"/><Actor name="stranger" object-uid="113"/>)");
    provider->Scan("Save/", kSampleUid);
    ASSERT_TRUE(app->GetGameStateManager().LoadState(3));
    ASSERT_NE(Story().GetCast().GetActorObject("mira"), nullptr);
    EXPECT_EQ(Story().GetCast().GetActorObject("mira")->GetUID(), 115);
    EXPECT_EQ(Story().GetCast().GetActorObject("stranger")->GetUID(), 113);
    // The next save reads every actor's object.
    EXPECT_TRUE(provider->Save(4, ""));

    for (const char* actors :
         {R"(<Actor name="mira" object-uid="999"/><Actor name="stranger" object-uid="113"/>)",
          R"(<Actor name="mira"/><Actor name="stranger" object-uid="113"/>)"}) {
        Player().GotoPage(Page(0, 0), true);
        withActors(2, actors);
        provider->Scan("Save/", kSampleUid);
        EXPECT_TRUE(provider->CanLoad(2)) << actors;
        ASSERT_TRUE(app->GetGameStateManager().LoadState(2)) << actors;
        EXPECT_EQ(Story().GetCast().GetActorObject("mira"), nullptr) << actors;
        ASSERT_NE(Story().GetCast().GetActorObject("stranger"), nullptr) << actors;
        EXPECT_EQ(Story().GetCast().GetActorObject("stranger")->GetUID(), 113) << actors;
    }
}

TEST_F(GameStateProviderTest, TheScanKeepsOneFileASlotAndSkipsWhatItCannotRead) {
    Play();
    ASSERT_TRUE(provider->Save(3, "newest"));
    const qrXML saved = *provider->GetStateInfo(3)->GetDocument();
    std::string why;
    // The same slot in two more files: an older one, and one of the same time sorting after.
    qrXML older = saved;
    older.WriteString("timestamp", "1/1/2001 00:00:00");
    ASSERT_TRUE(vylSaveFile::Write("Save/A-older.sav", older, "", "", why)) << why;
    ASSERT_TRUE(vylSaveFile::Write("Save/Z-same.sav", saved, "", "", why)) << why;
    // Damaged and foreign files beside them.
    const std::string bytes = test::ReadFile("Save/Save3.sav");
    test::WriteFile("Save/Broken.sav", bytes.substr(0, bytes.size() / 3));
    test::WriteFile("Save/Empty.sav", "");
    test::WriteFile("Save/NoSlot.sav",
                    test::ZipBuilder().Add("index.xml", "<VyloriaState uid=\"20240518\"/>").Bytes());
    test::WriteFile(
        "Save/FarSlot.sav",
        test::ZipBuilder().Add("index.xml", "<VyloriaState slot=\"100\" uid=\"20240518\"/>").Bytes());
    fs::create_directory("Save/Folder.sav");
    for (int round = 0; round < 2; ++round) {
        provider->Scan("Save/", kSampleUid);
        EXPECT_EQ(provider->GetStates().size(), 1u);
        ASSERT_NE(provider->GetStateInfo(3), nullptr);
        EXPECT_EQ(provider->GetStateInfo(3)->filePath, "Save/Save3.sav");
    }
    // Of two files of the same time, the name sorting first.
    fs::remove("Save/Save3.sav");
    fs::copy_file("Save/Z-same.sav", "Save/B-same.sav");
    provider->Scan("Save/", kSampleUid);
    ASSERT_NE(provider->GetStateInfo(3), nullptr);
    EXPECT_EQ(provider->GetStateInfo(3)->filePath, "Save/B-same.sav");
}

// The scan at start-up reads every slot's picture: one larger than the player writes (judged
// from its header) or in an entry longer than any such picture is refused, and its slot is
// listed without a picture.
TEST_F(GameStateProviderTest, AThumbnailLargerThanThePlayerWritesLeavesItsSlotWithoutAPicture) {
    const auto picture = [](unsigned width, unsigned height) {
        return test::EncodePng(width, height,
                               std::vector<std::uint32_t>(std::size_t{width} * height, 0xFF3366CC));
    };
    struct Case {
        int slot;
        std::string png;
        int width; // of the slot's thumbnail; 0 for none
        const char* logged;
    };
    const std::vector<Case> cases = {
        {1, picture(256, 256), 256, ""},
        {2, picture(128, 96), 128, ""},
        {3, picture(257, 256), 0, "257 x 256 pixels, larger than the 256 x 256 of a saved game's picture"},
        {4, picture(512, 512), 0, "512 x 512 pixels, larger than the 256 x 256 of a saved game's picture"},
        {5, picture(256, 256) + std::string(vylSaveFile::kMaxPictureEntry, '\0'), 0,
         "bytes, more than the 1048576 a saved game's picture may have"},
    };
    fs::create_directory("Save");
    for (const Case& c : cases) {
        qrXML index("VyloriaState");
        index.WriteInt("slot", c.slot);
        index.WriteInt("uid", kSampleUid);
        std::string why;
        ASSERT_TRUE(
            vylSaveFile::Write("Save/" + vylWxGameStateProvider::FileName(c.slot), index, c.png, "", why))
            << why;
    }
    test::LogCapture log;
    provider->Scan("Save/", kSampleUid);
    EXPECT_EQ(provider->GetStates().size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const vylGameStateInfo* info = provider->GetStateInfo(c.slot);
        ASSERT_NE(info, nullptr);
        if (c.width == 0) {
            EXPECT_EQ(info->thumbnail, nullptr);
            EXPECT_TRUE(log.Contains(c.logged));
            continue;
        }
        ASSERT_NE(info->thumbnail, nullptr);
        EXPECT_EQ(info->thumbnail->GetWidth(), c.width);
    }
}

} // namespace
