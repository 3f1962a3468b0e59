// The story application on an offscreen device: the story's registrations, the stage fitted to
// several window sizes, scripts reading the mouse (and the story's, pages' and objects' mouse
// events told it) at the scene point on a scaled or shifted stage, a story whose scripts do not
// compile playing on without them, the frame drawn with the black frame around the stage, play
// started from the project's game memory, the page and story script events in order with their
// arguments (a handler that cannot be prepared is reported and the page change goes on; a
// paragraph handler that deletes the texts the paragraph goes into; the paragraph a handler
// writes leaving the scripts, bounded), screens opened and closed by commands, and a choice menu
// made from a template whose chosen option runs its event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "app/vylApplication.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "scene/objects/qrButton.h"
#include "script/ASMemory.h"
#include "script/ASVariant.h"
#include "script/qrScriptEngine.h"
#include "script/qrScriptEntry.h"
#include "script/vylScriptEngineHolder.h"
#include "story/gamestate/vylGameStateProvider.h"
#include "story/vylActionEvent.h"
#include "story/vylActionRegistry.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylChapter.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylScreenPage.h"
#include "text/qrTextBase.h"
#include "widgets/vylButton.h"
#include "widgets/vylClickableRegion.h"
#include "widgets/vylPrefab.h"
#include "widgets/vylSimpleVideo.h"
#include "widgets/vylSlider.h"
#include "widgets/vylSystemText.h"
#include "widgets/vylText.h"

namespace {

using storytest::Parse;
using Lines = std::vector<std::string>;

const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Test">
  <Settings canvas-size="800,600"/>
  <Memory><Variable name="gold">10</Variable></Memory>
</Project>)";

const char* const kStory = R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11" OnMouseClick="HallClick" OnKeyDown="HallKey">
      <Scene><Layer name="Main"><Group name="Door" size="10,10"/></Layer></Scene>
      <Action type="t-block" id="a" ticks="100000"/>
    </Page>
    <Page name="Yard" uid="12"><Action type="t-block" id="b" ticks="100000"/></Page>
  </Chapter>
  <Screens><Screen name="Options" uid="50"><Scene><Layer><Group name="Panel"/></Layer></Scene></Screen></Screens>
</Story>)";

// An application started on the offscreen device at a window size, with the test project and
// story loaded as the host loads them.
class StoryApplicationTest : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
    }
    void TearDown() override {
        app.reset();
        EXPECT_FALSE(vylAudioManager::Exists());
        EXPECT_FALSE(vylChoiceMenuManager::Exists());
        EXPECT_FALSE(vylProjectManager::Exists());
    }
    void Start(int width = 800, int height = 600) {
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        settings.width = width;
        settings.height = height;
        settings.clearColor = qrColor(0.0f, 0.0f, 1.0f, 1.0f);
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(width, height);
        qrXML project = Parse(kProject);
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        qrXML story = Parse(kStory);
        Story().ReadStructure(&story);
        Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
        app->FitStageToScreen();
    }
    // Started anew (an application before took the script engine and the test actions with it)
    // on the structure, at its first page.
    void StartOn(const std::string& structure) {
        if (app) {
            app.reset();
            InstallEngine();
            test::RegisterTestActions();
        }
        Start();
        qrXML story = Parse(structure);
        Story().ReadStructure(&story);
        Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
    }
    void LoadCatalog(const std::string& children) {
        qrXML catalog = Parse("<Resources>" + children + "</Resources>");
        ASSERT_TRUE(app->RegisterResources(&catalog));
    }
    vylStoryManager& Story() { return app->GetStoryManager(); }
    vylStoryPlayer& Player() { return app->GetStoryPlayer(); }
    static void Dispatch(int code, int a = 0, int b = 0) {
        qrInputManager::Instance()->DispatchEvent(code, a, b);
    }
    static std::string Variable(const std::string& name) {
        const ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(name, false);
        return variable ? variable->AsString() : "<none>";
    }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(StoryApplicationTest, RegistersTheStoryTypesAfterTheEngines) {
    Start();
    EXPECT_EQ(vylApplication::GetCurrent(), app.get());
    std::unique_ptr<qrResource> audio(CreateAssetByType("Audio"));
    EXPECT_NE(dynamic_cast<vylAudio*>(audio.get()), nullptr);
    EXPECT_TRUE(qrObjectTypeRegistry::IsRegistered("Menu"));
    std::unique_ptr<qrResource> prefab(CreateAssetByType("Prefab"));
    EXPECT_NE(dynamic_cast<vylPrefab*>(prefab.get()), nullptr);
    // The story's widgets over the engine's classes of the same names.
    std::unique_ptr<qrObject> slider(qrObjectTypeRegistry::Create("Slider"));
    EXPECT_NE(dynamic_cast<vylSlider*>(slider.get()), nullptr);
    std::unique_ptr<qrObject> button(qrObjectTypeRegistry::Create("Button"));
    EXPECT_NE(dynamic_cast<vylButton*>(button.get()), nullptr);
    std::unique_ptr<qrObject> hotspot(qrObjectTypeRegistry::Create("Hotspot"));
    EXPECT_NE(dynamic_cast<vylClickableRegion*>(hotspot.get()), nullptr);
    std::unique_ptr<qrObject> text(qrObjectTypeRegistry::Create("Text"));
    EXPECT_NE(dynamic_cast<vylText*>(text.get()), nullptr);
    std::unique_ptr<qrObject> systemText(qrObjectTypeRegistry::Create("SystemText"));
    EXPECT_NE(dynamic_cast<vylSystemText*>(systemText.get()), nullptr);
    std::unique_ptr<qrObject> video(qrObjectTypeRegistry::Create("Video"));
    EXPECT_NE(dynamic_cast<vylSimpleVideo*>(video.get()), nullptr);
    EXPECT_TRUE(app->GetPollInput());
    vylAudioManager::Instance();
    vylChoiceMenuManager::Instance();
    // TearDown: the application's end takes the story's singletons with it.
}

// The whole road, as the host drives it: frames on the clock, a click where the reader must
// click, a held skip key, and the story's end.
TEST_F(StoryApplicationTest, AStoryPlaysToItsEndOnFramesAndClicks) {
    Start();
    qrXML story = Parse(R"(<Story>
      <Chapter name="One"><Page name="Hall" uid="11"><Action type="t-block" id="click me" ticks="100000"/></Page></Chapter>
      <Chapter name="Two"><Page name="Yard" uid="12"><Action type="t-block" id="three frames" ticks="3"/></Page>
        <Page name="Gate" uid="13"><Action type="t-block" id="long" ticks="100000"/>
          <Action type="t-block" id="last" ticks="2"/></Page></Chapter>
    </Story>)");
    Story().ReadStructure(&story);
    Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
    struct Watch : qrObserver<vylStoryPlayer> {
        Lines pages;
        bool ended = false;
        void OnPageEntered(vylPage* page) override { pages.push_back(page->GetName()); }
        void OnStoryEnded() override { ended = true; }
    } watch;
    Player().AddObserver(&watch);
    ASSERT_TRUE(app->StartPlay());
    auto frames = [this](int count) {
        for (int i = 0; i < count && Player().IsRunning(); ++i) {
            win32::AdvanceTickCount(16);
            app->Tick();
        }
    };
    frames(10);
    EXPECT_TRUE(watch.pages.empty()); // the first page waits for the reader
    Dispatch(qrInputManager::kLeftDown);
    Dispatch(qrInputManager::kLeftUp);
    frames(10);
    EXPECT_EQ(watch.pages, (Lines{"Yard", "Gate"}));
    // The held skip key with an action waiting for it passes the action.
    Dispatch(qrInputManager::kKeyDown, 308);
    Player().SetWaiting(true);
    frames(1);
    Player().SetWaiting(false);
    Dispatch(qrInputManager::kKeyUp, 308);
    frames(10);
    EXPECT_TRUE(watch.ended);
    EXPECT_FALSE(Player().IsRunning());
    Player().RemoveObserver(&watch);
    const Lines& journal = test::Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "skip long"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "start last"), journal.end());
}

// A story whose scripts do not compile is told so and plays on without them, whatever the
// compiler met, in a function never called: a bitwise operator between two constants that are
// not numbers, which the library's assertions stopped on (SIGABRT); a comparison of two constant
// bools by order read by `auto`, and `null` under a unary operator, assigned to or asked for a
// member, which the library's compiler reported and then read without a type (SIGSEGV). Each
// once ended the whole player inside the script library; the story is told so, the log has the
// error at its place, no handler of the failed build runs, and the reader goes through the pages.
TEST_F(StoryApplicationTest, AStoryWhoseScriptsDoNotCompileIsToldSoAndPlaysOnWithoutThem) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"void never() { bool b = true | false; }",
         "Script: story (1, 30) : ERR : No conversion from 'bool' to 'int' available."},
        {"void never() { auto b = true < false; }",
         "Script: story (1, 30) : ERR : Illegal operation on this datatype"},
        {"void never() { null++; }", "Script: story (1, 20) : ERR : Illegal operation on this datatype"},
        {"void never(int x) { null = x; }", "Script: story (1, 21) : ERR : Expression is not an l-value"},
        {"void never() { int n = null.x; }",
         "Script: story (1, 28) : ERR : 'x' is not a member of '<null handle>'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        StartOn(R"(<Story>
          <Chapter name="One"><Page name="Hall" uid="11"><Action type="t-block" id="click me" ticks="100000"/></Page>
            <Page name="Yard" uid="12"><Action type="t-block" id="three frames" ticks="3"/></Page>
            <Page name="Gate" uid="13"><Action type="t-block" id="long" ticks="100000"/></Page></Chapter>
        </Story>)");
        engine->ClearScripts();
        engine->AddScript(std::make_unique<qrScriptEntry>(
            "story", std::string(c.script) + "\nevent Hall.OnEnter { log('hall enter'); }"));
        struct Watch : qrObserver<vylStoryPlayer> {
            Lines pages;
            void OnPageEntered(vylPage* page) override { pages.push_back(page->GetName()); }
        } watch;
        Player().AddObserver(&watch);
        messages.clear();
        test::LogCapture log;
        ASSERT_TRUE(app->StartPlay());
        EXPECT_EQ(messages.back(), std::make_pair(2, std::string("Build failed")));
        EXPECT_TRUE(Messaged(2, c.error));
        EXPECT_TRUE(
            log.Contains("One or more scripts failed to compile. Scripts will be disabled during play."));
        EXPECT_NE(LogText().find(std::string("[Error] ") + c.error), std::string::npos);
        EXPECT_TRUE(lines.empty());

        auto frames = [this](int count) {
            for (int i = 0; i < count; ++i) {
                win32::AdvanceTickCount(16);
                app->Tick();
            }
        };
        frames(10);
        Dispatch(qrInputManager::kLeftDown);
        Dispatch(qrInputManager::kLeftUp);
        frames(10);
        EXPECT_EQ(watch.pages, (Lines{"Yard", "Gate"}));
        EXPECT_TRUE(Player().IsRunning());
        EXPECT_TRUE(lines.empty());
        Player().RemoveObserver(&watch);
    }
}

TEST_F(StoryApplicationTest, TheStageFitsTheWindowWholeAndAZeroViewChangesNothing) {
    Start();
    struct Case {
        int width, height;
        float scale;
    };
    const Case cases[] = {
        {1024, 768, 1.28f}, {1280, 720, 1.2f}, {800, 600, 1.0f}, {600, 800, 0.75f}, {400, 1000, 0.5f}};
    qrObject* root = app->GetSceneRoot();
    for (const Case& c : cases) {
        app->SetResolution(c.width, c.height);
        app->FitStageToScreen();
        EXPECT_FLOAT_EQ(root->GetScale(), c.scale) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(app->GetFitScale(), c.scale);
        EXPECT_EQ(root->GetSize(), (qrVector2{800, 600}));
    }
    qrObject* camera = app->GetCamera();
    EXPECT_EQ(camera->GetSize(), (qrVector2{800, 600}));
    EXPECT_EQ(camera->GetPosition(), (qrVector2{400, 300}));
    EXPECT_EQ(camera->GetPivot(), (qrVector2{400, 300}));
    EXPECT_EQ(app->WindowToScene(0, 0), (qrVector2{400, 300}));

    qrDirectXDevice::Instance()->SetViewSize(0, 0);
    app->FitStageToScreen();
    EXPECT_FLOAT_EQ(root->GetScale(), 0.5f);
}

// A script that follows the pointer puts things under it, however the stage is scaled into
// the window and wherever the view has shifted it; the story's, the page's and an object's
// mouse events are told that same scene point.
TEST_F(StoryApplicationTest, ScriptsReadTheMouseAtTheScenePointUnderThePointer) {
    struct Case {
        int width, height;
        qrVector2 offset;
        int x, y; // relative to the window's centre, as the window sends them
        qrVector2 scene;
    };
    const Case cases[] = {
        {800, 600, {0, 0}, -277, -255, {123, 45}},   // the stage fills the window
        {1600, 1200, {0, 0}, -200, 100, {300, 350}}, // twice as large
        {1280, 720, {0, 0}, 120, -60, {500, 250}},   // wider: bars beside the stage
        {800, 600, {30, -20}, 130, 80, {500, 400}},  // the view shifted
    };
    Start();
    ASSERT_TRUE(app->CreateScriptEngine());
    auto* engine = static_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    engine->AddObserver(this);
    engine->AddScript(std::make_unique<qrScriptEntry>("pointer", R"(
event Novel.OnMouseMove { Print('novel ' + mouseX + ',' + mouseY); }
event Hall.OnMouseMove { Print('page ' + mouseX + ',' + mouseY); }
event Door.OnMouseMove { Print('door ' + mouseX + ',' + mouseY); }
)"));
    ASSERT_TRUE(app->StartPlay());
    qrObject* door = Story().GetCurrentScene()->FindObject("Door")->GetInstance();
    ASSERT_NE(door, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        app->SetResolution(c.width, c.height);
        app->FitStageToScreen();
        app->SetViewOffset(c.offset);
        app->Tick(); // a frame places the stage in the window
        ASSERT_EQ(app->WindowToScene(c.x, c.y), c.scene);
        Dispatch(qrInputManager::kMouseMove, c.x, c.y);
        // The 10 x 10 door is put around the point.
        ASSERT_TRUE(
            engine->ExecuteString("GetObject('Door').position = GetMousePosition() - Vector2(5, 5);"));
        EXPECT_EQ(door->GetPosition(), (qrVector2{c.scene.x - 5, c.scene.y - 5}));
        messages.clear();
        Dispatch(qrInputManager::kMouseMove, c.x, c.y);
        app->Tick();
        const std::string at =
            std::to_string(static_cast<int>(c.scene.x)) + "," + std::to_string(static_cast<int>(c.scene.y));
        for (const char* who : {"novel ", "page ", "door "})
            EXPECT_TRUE(Messaged(qrScriptEngine::kInformation, who + at)) << who + at;
    }
}

TEST_F(StoryApplicationTest, AFrameShowsThePageInTheStageAndBlackAroundIt) {
    Start(1280, 720);
    ASSERT_TRUE(app->StartPlay());
    app->Tick();
    const test::Pixels frame = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    ASSERT_EQ(frame.width, 1280u);
    // The stage is 960 x 720 in the middle; the bars beside it are the black frame, not the
    // clear colour; the page shows its default dark fill.
    EXPECT_TRUE(test::ColorNear(frame.At(80, 360), 0xFF000000)) << test::ColorText(frame.At(80, 360));
    EXPECT_TRUE(test::ColorNear(frame.At(1200, 100), 0xFF000000)) << test::ColorText(frame.At(1200, 100));
    EXPECT_TRUE(test::ColorNear(frame.At(640, 300), 0xFF202020)) << test::ColorText(frame.At(640, 300));
    EXPECT_TRUE(test::ColorNear(frame.At(170, 10), 0xFF202020)) << test::ColorText(frame.At(170, 10));
}

TEST_F(StoryApplicationTest, PlayStartsAtTheCurrentPageFromTheProjectsMemory) {
    Start();
    Story().SetCurrentPage(nullptr, 0);
    EXPECT_FALSE(app->StartPlay());
    EXPECT_FALSE(Player().IsRunning());

    Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
    vylProjectManager::Instance()->GetGameMemory().GetVariable("gold", false)->SetString("3");
    vylProjectManager::Instance()->GetGameMemory().GetVariable("stray", true);
    ASSERT_TRUE(app->StartPlay());
    EXPECT_TRUE(Player().IsRunning());
    EXPECT_EQ(Variable("gold"), "10");
    EXPECT_EQ(Variable("stray"), "<none>");
    // The page's scene stands under the camera.
    qrObject* layer = app->GetCamera()->FindChild("Main");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->FindChild("Door"), nullptr);

    Player().EndStory();
    EXPECT_EQ(Variable("gold"), "<none>"); // the end empties game memory
}

TEST_F(StoryApplicationTest, PageAndStoryEventsFireInOrderWithTheirArguments) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", R"(
event Novel.OnEnter { log('novel enter'); }
event Novel.OnExit { log('novel exit'); }
event Novel.OnMouseClick { log('novel click ' + mouseButton + ' ' + mouseX + ',' + mouseY); }
event Novel.OnMouseRelease { log('novel release ' + mouseButton); }
event Novel.OnKeyDown { log('novel key ' + keyCode); }
event Novel.OnUpdate { if (elapsed > 0.2f) log('novel update'); }
event Hall.OnEnter { log('hall enter'); }
event Hall.OnExit { log('hall exit'); }
event HallClick.OnMouseClick { log('hall click ' + mouseButton); }
event HallKey.OnKeyDown { log('hall key ' + keyCode); }
event Door.OnCreate { log('door create'); }
event Door.OnDestroy { log('door destroy'); }
event Yard.OnEnter { log('yard enter'); }
)"}}));
    ASSERT_TRUE(app->StartPlay());
    // The first page: its OnEnter and its objects' OnCreate, no story OnEnter.
    EXPECT_EQ(lines, (Lines{"hall enter", "door create"}));

    lines.clear();
    Dispatch(qrInputManager::kMouseMove, 12, -7);
    Dispatch(qrInputManager::kRightDown);
    Dispatch(qrInputManager::kRightUp);
    Dispatch(qrInputManager::kKeyDown, 65);
    app->OnUpdate(0.5f);
    EXPECT_EQ(lines, (Lines{"hall click 3", "novel click 3 412,293", "novel release 3", "hall key 65",
                            "novel key 65", "novel update"}));

    lines.clear();
    Player().GotoPage(Story().ResolveDestination(12), true);
    EXPECT_EQ(lines, (Lines{"door destroy", "hall exit", "novel exit", "novel enter", "yard enter"}));
}

// A page whose text shows the dialogue of its one paragraph, "Plain".
const char* const kParagraphStory = R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene>
    <Layer name="Main"><Text name="line" font="DejaVu Sans"><Traits><ShowDialogue/></Traits></Text></Layer>
    </Scene><Action type="say" phrase="Plain"/></Page></Chapter></Story>)";

TEST_F(StoryApplicationTest, TheParagraphEventRewritesAParagraphBeforeItIsShownAndLogged) {
    StartOn(kParagraphStory);
    // The script spells the dollar as \x24: its own "$gold" would become a script variable.
    ASSERT_TRUE(BuildScripts(
        {{"story", "event Novel.OnParagraph { paragraph = 'Rewritten with [\\x24gold] gold'; }"}}));
    ASSERT_TRUE(app->StartPlay());
    app->OnUpdate(0.0f);
    // The rewritten paragraph's variables are put in after the event.
    const vylObject* line = Story().GetCurrentScene()->FindObject("line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(static_cast<qrTextBase*>(line->GetInstance())->GetText(), "Rewritten with 10 gold");
    const vylStoryLog::Entries* logged = Player().GetStoryLog().FindPage(11);
    ASSERT_NE(logged, nullptr);
    EXPECT_EQ(logged->front().GetPhrase(), "Rewritten with 10 gold");
}

// The paragraph the story's handler writes is a script's string until the handler is done,
// then the dialogue's: it no longer counts among what the scripts hold. One the handler makes
// longer than kMaxParagraphLength is shown and logged as the story wrote it, and the log says
// why.
// The bound is on what a handler adds: a written paragraph already past it may still be
// changed in place, as long as the handler does not make it longer.
TEST_F(StoryApplicationTest, AParagraphAHandlerWritesLeavesTheScriptsAndIsBounded) {
    const std::size_t bound = vylApplication::kMaxParagraphLength;
    const struct {
        std::size_t written; // the say action's phrase: "Plain" padded with "x"
        std::size_t length;  // what the handler resizes it to
        bool kept;
    } cases[] = {{5, bound, true}, {5, bound + 1, false}, {17000, 17000, true}, {17000, 17001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written << " -> " << c.length);
        const std::string written = "Plain" + std::string(c.written - 5, 'x');
        std::string story = kParagraphStory;
        story.replace(story.find("phrase=\"Plain\""), 14, "phrase=\"" + written + "\"");
        StartOn(story);
        ASSERT_TRUE(BuildScripts({{"story", "event Novel.OnParagraph { paragraph.resize(" +
                                                std::to_string(c.length) + "); paragraph[0] = 76; }"}}));
        ASSERT_TRUE(app->StartPlay());
        test::LogCapture log;
        const std::size_t held = ASMemoryHeld();
        app->OnUpdate(0.0f);
        EXPECT_LT(ASMemoryHeld(), held + bound / 2);
        const std::string shown =
            static_cast<qrTextBase*>(Story().GetCurrentScene()->FindObject("line")->GetInstance())->GetText();
        const vylStoryLog::Entries* logged = Player().GetStoryLog().FindPage(11);
        ASSERT_NE(logged, nullptr);
        EXPECT_EQ(logged->front().GetPhrase(), shown);
        EXPECT_EQ(shown.size(), c.kept ? c.length : c.written);
        EXPECT_EQ(shown.substr(0, 5), c.kept ? std::string("Llain") : "Plain");
        EXPECT_EQ(log.Contains("Script: OnParagraph gave a paragraph longer than " +
                               std::to_string(std::max(bound, c.written)) + " bytes: it is shown as written"),
                  !c.kept);
    }
}

// The paragraph event's handler deletes text objects the paragraph was about to fill: the
// paragraph goes into the ones left, and with none left it is reported and the story goes on.
TEST_F(StoryApplicationTest, AParagraphHandlerThatDeletesTheDialogueTextsLeavesTheRestShown) {
    struct Case {
        Lines deleted;      // the names of the text objects the handler destroys
        const char* line;   // the dialogue text afterwards ("-" gone)
        const char* who;    // the name text afterwards
        const char* logged; // the story log's phrase ("-" nothing logged)
    };
    const Case cases[] = {
        {{}, "Plain", "Ann", "Plain"},
        {{"line"}, "-", "Ann", ""},
        {{"who"}, "Plain", "-", "Plain"},
        {{"line", "who"}, "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.deleted));
        StartOn(R"(<Story><Chapter name="One"><Page name="Hall" uid="11"><Scene><Layer name="Main">
            <Text name="line" font="DejaVu Sans"><Traits><ShowDialogue/></Traits></Text>
            <Text name="who" font="DejaVu Sans"><Traits><ShowName/></Traits></Text></Layer></Scene>
            <Action type="say" who="Ann" phrase="Plain"/><Action type="t-block" id="after" ticks="100000"/>
            </Page></Chapter></Story>)");
        std::string handler = "event Novel.OnParagraph {";
        for (const std::string& name : c.deleted)
            handler += " GetObject('" + name + "').Destroy();";
        ASSERT_TRUE(BuildScripts({{"story", handler + " }"}}));
        test::LogCapture log;
        ASSERT_TRUE(app->StartPlay());
        app->OnUpdate(0.0f);
        auto shown = [this](const char* name) {
            const vylObject* object = Story().GetCurrentScene()->FindObject(name);
            const auto* text = object ? dynamic_cast<qrTextBase*>(object->GetInstance()) : nullptr;
            return text ? text->GetText() : std::string("-");
        };
        EXPECT_EQ(shown("line"), c.line);
        EXPECT_EQ(shown("who"), c.who);
        const vylStoryLog::Entries* logged = Player().GetStoryLog().FindPage(11);
        EXPECT_EQ(logged ? logged->front().GetPhrase() : std::string("-"), c.logged);
        const bool reported =
            log.Contains("Error: Action failed (Dialogue / Paragraph): No dialogue text objects found");
        EXPECT_EQ(reported, std::string(c.line) == "-" && std::string(c.who) == "-");
        // Clicks end the paragraph (none is needed when nothing was left to show it in).
        const Lines& journal = test::Journal();
        for (int i = 0; i < 3 && std::find(journal.begin(), journal.end(), "start after") == journal.end();
             ++i) {
            app->OnUpdate(0.0f);
            Dispatch(qrInputManager::kLeftDown);
            Dispatch(qrInputManager::kLeftUp);
        }
        EXPECT_NE(std::find(journal.begin(), journal.end(), "start after"), journal.end());
    }
}

TEST_F(StoryApplicationTest, AStoryHandlerThatCannotBePreparedIsReportedAndThePageChangeGoesOn) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", "event Novel.OnEnter { log('novel enter'); }"}}));
    ASSERT_TRUE(app->StartPlay());
    // Built again after binding: the bound handler belongs to a build that is gone.
    ASSERT_TRUE(engine->Build());
    app->GetCamera()->SetPositionXY(1, 1);
    test::LogCapture log;
    Player().GotoPage(Story().ResolveDestination(12), true);
    EXPECT_TRUE(log.Contains("Script: Failed to prepare context"));
    EXPECT_EQ(app->GetCamera()->GetPosition(), (qrVector2{400, 300})); // the camera was reset all the same
    lines.clear();
    Player().GotoPage(Story().ResolveDestination(11), true);
    EXPECT_TRUE(lines.empty()); // unbound: not tried again
}

// Records what is still there when the holder shuts it down.
class ShutdownJournalEngine : public StandInScriptEngine {
public:
    void Shutdown() override {
        std::string seen = "shut down with";
        for (const auto& [name, there] :
             {std::pair{" story host", vylStoryHost::GetCurrent() != nullptr},
              std::pair{" project", vylProjectManager::Exists()},
              std::pair{" input", qrInputManager::Exists()}, std::pair{" device", qrDirectXDevice::Exists()},
              std::pair{" log", qrDebug::Exists()}})
            if (there) seen += name;
        ScriptEngineFixture::lines.push_back(seen);
        StandInScriptEngine::Shutdown();
    }
};

// When the application goes, its script engine is shut down once: after the story and its
// services, before the engine's own. A script object let go then finds no story to reach.
TEST_F(StoryApplicationTest, TheScriptEngineShutsDownOnceWhenTheApplicationGoes) {
    ASSERT_TRUE(vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<ShutdownJournalEngine>()));
    engine = static_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    Start();
    ASSERT_TRUE(BuildScripts({{"story", R"(
class Farewell {
    ~Farewell() { log('farewell ' + (Novel.GetCurrentPage() is null) + ' ' + _VAR_EXISTS('gold')); }
}
Farewell farewell;
)"}}));
    ASSERT_TRUE(app->StartPlay());
    lines.clear();
    app.reset();
    EXPECT_EQ(lines, (Lines{"shut down with input device log", "farewell true false"}));
    EXPECT_FALSE(vylScriptEngineHolder::Exists());
}

TEST_F(StoryApplicationTest, ScreensOpenAndCloseByCommand) {
    Start();
    ASSERT_TRUE(app->StartPlay());
    Player().QueueCommand({vylStoryCommand::kOpenScreen, "", 50});
    app->OnUpdate(0.0f);
    ASSERT_NE(Story().GetTopScreen(), nullptr);
    EXPECT_EQ(Story().GetCurrentScreen()->GetName(), "Options");
    Player().QueueCommand({vylStoryCommand::kCloseScreen, "", 0});
    app->OnUpdate(0.0f);
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
}

// The title screen opens over the first page, which then waits for a click. While the screen
// is open a click on it beside its button, and the step key, leave the page where it stands
// under the screen; the button closes the screen, and only then does the page go on.
TEST_F(StoryApplicationTest, AnOpenScreenTakesTheInputThatWouldMoveThePageUnderIt) {
    Start();
    qrXML story = Parse(R"(<Story>
      <Chapter name="One"><Page name="Hall" uid="11">
        <Action type="if"><Else action="open-screen" screen="Title"/></Action>
        <Action type="wait" mode="user"/>
        <Action type="t-block" id="spoken" ticks="100000"/></Page></Chapter>
      <Screens><Screen name="Title" uid="50"><Scene><Layer>
        <Button name="Start" position="400,300" pivot="50,20" size="100,40" action="close-screen"><Pressed/></Button>
      </Layer></Scene></Screen></Screens>
    </Story>)");
    Story().ReadStructure(&story);
    Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
    ASSERT_TRUE(app->StartPlay());
    auto frames = [this](int count) {
        for (int i = 0; i < count; ++i) {
            win32::AdvanceTickCount(16);
            app->Tick();
        }
    };
    // Window points are relative to the window's centre, where the button stands.
    auto clickAt = [](int x, int y) {
        Dispatch(qrInputManager::kMouseMove, x, y);
        Dispatch(qrInputManager::kLeftDown);
        Dispatch(qrInputManager::kLeftUp);
    };
    auto spoken = [] {
        const Lines& journal = test::Journal();
        return std::find(journal.begin(), journal.end(), "start spoken") != journal.end();
    };
    frames(5);
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    clickAt(-300, -200);
    frames(3);
    Dispatch(qrInputManager::kKeyDown, 32);
    Dispatch(qrInputManager::kKeyUp, 32);
    frames(3);
    EXPECT_NE(Story().GetCurrentScreen(), nullptr);
    EXPECT_FALSE(spoken());

    clickAt(0, 0);
    frames(3);
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    EXPECT_FALSE(spoken()); // the page's wait is for a click of its own
    clickAt(-300, -200);
    frames(2);
    EXPECT_TRUE(spoken());
}

// Records what the saved-game manager hands over.
class RecordingProvider : public vylGameStateProvider {
public:
    explicit RecordingProvider(Lines& calls) : calls_(calls) {}
    bool HasState(int) override { return false; }
    vylGameStateInfo* GetStateInfo(int) override { return nullptr; }
    bool Save(int slot, const std::string& title) override {
        calls_.push_back("save " + std::to_string(slot) + " '" + title + "'");
        return true;
    }
    bool Load(int slot) override {
        calls_.push_back("load " + std::to_string(slot));
        return true;
    }

private:
    Lines& calls_;
};

TEST_F(StoryApplicationTest, ActionEventsRunScriptsSaveLoadAndOpenAndCloseScreens) {
    Start();
    ASSERT_TRUE(BuildScripts({{"story", "void Hello() { log('hello'); }"}}));
    Lines calls;
    app->GetGameStateManager().SetProvider(std::make_unique<RecordingProvider>(calls));
    ASSERT_TRUE(app->StartPlay());
    auto run = [](const std::string& attributes) {
        qrXML xml = Parse("<Event " + attributes + "/>");
        vylActionEvent event;
        event.Load(&xml);
        event.Execute();
    };
    run(R"(action="script" script="Hello();")");
    EXPECT_EQ(lines, Lines{"hello"});
    run(R"(action="load" slot="-5")"); // below 1: the quick-save slot
    run(R"(action="save" slot="4")");
    EXPECT_EQ(calls, (Lines{"load 0", "save 4 ''"}));
    run(R"(action="open-screen" screen="Nowhere")");
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
    run(R"(action="open-screen" screen="Options")");
    ASSERT_NE(Story().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Story().GetCurrentScreen()->GetName(), "Options");
    run(R"(action="close-screen")");
    EXPECT_EQ(Story().GetCurrentScreen(), nullptr);
}

TEST_F(StoryApplicationTest, AChoiceMenuFromATemplateRunsTheChosenOptionsEvent) {
    Start();
    LoadCatalog(R"(<Menu name="Choices"><Buttons size="200,40" button="Pill" spacing="10"/></Menu>
                   <Menu name="Bare"/><Button name="Pill"><Default/><Pressed/></Button>)");
    vylChoiceMenuManager* menus = vylChoiceMenuManager::Instance();
    EXPECT_FALSE(menus->SetTemplate("Choices")); // no story plays
    ASSERT_TRUE(app->StartPlay());
    vylProjectManager::Instance()->GetGameMemory().GetVariable("name", true)->SetString("Ann");

    // A template without buttons builds nothing and leaves nothing on screen.
    ASSERT_TRUE(menus->SetTemplate("Bare"));
    menus->AddItem(vylChoiceMenuItem{"x", {}, {}});
    const unsigned children = app->GetCamera()->GetChildCount();
    EXPECT_FALSE(menus->Show());
    EXPECT_EQ(app->GetCamera()->GetChildCount(), children);
    EXPECT_FALSE(menus->SetTemplate("Missing"));
    EXPECT_FALSE(menus->Show());

    ASSERT_TRUE(menus->SetTemplate("Choices"));
    EXPECT_FALSE(menus->Show()); // no options
    for (const char* value : {"first", "second", "third"}) {
        vylChoiceMenuItem item;
        item.caption = std::string("[$name] picks ") + value;
        item.event.kind = vylActionEvent::kSetVariable;
        item.event.variableName = "picked";
        item.event.value = value;
        menus->AddItem(item);
    }
    ASSERT_TRUE(menus->Show());
    qrObject* first = menus->GetOpenMenu();
    ASSERT_TRUE(menus->Show()); // shown again: the first menu goes
    EXPECT_NE(menus->GetOpenMenu(), nullptr);
    EXPECT_EQ(app->GetCamera()->GetChildCount(), children + 1);
    (void)first;
    qrObject* menu = menus->GetOpenMenu();
    ASSERT_EQ(menu->GetChildCount(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(menu->GetChild(i)->GetPosition(), (qrVector2{300, 230 + 50.0f * static_cast<float>(i)}));
    EXPECT_EQ(static_cast<qrButton*>(menu->GetChild(1))->GetCaption(), "Ann picks second");

    // The second button sits on the window's centre.
    app->Tick();
    Dispatch(qrInputManager::kMouseMove, 0, 0);
    Dispatch(qrInputManager::kLeftDown);
    Dispatch(qrInputManager::kLeftUp);
    EXPECT_EQ(Variable("picked"), "second");
    EXPECT_EQ(menus->GetOpenMenu(), nullptr);
    EXPECT_TRUE(menus->GetItems().empty());
    EXPECT_EQ(app->GetCamera()->GetChildCount(), children);
    app->Tick();

    // A page change closes an open menu.
    ASSERT_TRUE(menus->SetTemplate("Choices"));
    menus->AddItem(vylChoiceMenuItem{"only", {}, {}});
    ASSERT_TRUE(menus->Show());
    Player().GotoPage(Story().ResolveDestination(12), true);
    EXPECT_EQ(menus->GetOpenMenu(), nullptr);
    // So does the story's end, before the stage the menu stands on is built again.
    ASSERT_TRUE(menus->SetTemplate("Choices"));
    menus->AddItem(vylChoiceMenuItem{"only", {}, {}});
    ASSERT_TRUE(menus->Show());
    Player().EndStory();
    EXPECT_EQ(menus->GetOpenMenu(), nullptr);
    Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
    ASSERT_TRUE(app->StartPlay());
    Player().GotoPage(Story().ResolveDestination(12), true);

    // The editor's preview: a column without click handling that the caller removes.
    std::list<vylMenuButtonSlot> slots{{"one", nullptr}, {"two", nullptr}};
    qrObject* preview = menus->CreateMenu("Choices", slots);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetParent(), app->GetCamera());
    EXPECT_NE(slots.back().button, nullptr);
    EXPECT_EQ(slots.back().button->GetPosition(), (qrVector2{300, 305}));
    EXPECT_EQ(menus->GetOpenMenu(), nullptr);
    app->GetCamera()->RemoveChild(preview, true);
    std::list<vylMenuButtonSlot> none;
    EXPECT_EQ(menus->CreateMenu("Choices", none), nullptr);
    EXPECT_EQ(menus->CreateMenu("Bare", slots), nullptr);
}

} // namespace
