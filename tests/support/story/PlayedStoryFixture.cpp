// Starting a story through the story application, and playing it frame by frame.
#include "PlayedStoryFixture.h"

#include "StoryTestSupport.h"
#include "TestActions.h"
#include "core/qrXML.h"
#include "platform/win32/TickCount.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylAction.h"
#include "story/vylActionRegistry.h"
#include "story/vylChapter.h"
#include "story/vylProjectManager.h"

namespace {

// Brings up a vylApplication and drives it by hand. PlayStory makes the application, ties a script
// engine to it, loads the project, then the structure, then the scripts, and starts play; Frame
// and Step move it on from there. Later steps use what earlier ones left in the application and in
// the project manager, so their order matters. A failed ASSERT leaves PlayStory early, but the
// calling test runs on unless it checks for that.
const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Test">
  <Settings canvas-size="800,600"/>
</Project>)";

} // namespace

void PlayedStoryFixture::SetUpTestSuite() {
    storytest::RegisterObjectTypes();
}

void PlayedStoryFixture::SetUp() {
    ASSERT_TRUE(context.Ok());
    test::RegisterTestActions();
}

void PlayedStoryFixture::TearDown() {
    app.reset();
}

void PlayedStoryFixture::PlayStory(const std::string& structure, const std::string& scripts,
                                   const Setup& setup) {
    // Emptied before the new one is made: plain assignment would construct the new application
    // first and destroy the old one after it, while both share singletons.
    app.reset();
    app = std::make_unique<vylApplication>();
    // As the application installs its own: the scripts' pointer goes through its stage.
    InstallEngine(app.get());
    qrDisplaySettings settings;
    settings.width = 800;
    settings.height = 600;
    ASSERT_TRUE(app->Init(nullptr, settings, false, false));
    // The application registers the story's actions anew.
    test::RegisterTestActions();
    app->SetResolution(800, 600);
    qrXML project = storytest::Parse(kProject);
    ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
    // RegisterTestActions has just emptied the journal and the hooks, so hooks set before
    // PlayStory are gone by now; those needed from the first action on belong in this callback.
    if (setup.beforeStory) setup.beforeStory();
    qrXML story = storytest::Parse(structure);
    Story().ReadStructure(&story);
    // The structure must hold a first chapter with a first page, as neither lookup is checked.
    Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
    app->FitStageToScreen();
    if (!scripts.empty()) {
        ASSERT_TRUE(BuildScripts({{"story", scripts}}));
    }
    if (setup.saves) {
        auto provider = std::make_unique<vylWxGameStateProvider>();
        provider->Scan("Save/", vylProjectManager::Instance()->GetProjectId());
        app->GetGameStateManager().SetProvider(std::move(provider));
    }
    ASSERT_TRUE(app->StartPlay());
}

void PlayedStoryFixture::Frame() {
    // The tick count and the frame time move together, 16 ms and 0.016 s, so Frames(10) is 160 ms
    // on both.
    win32::AdvanceTickCount(16);
    app->OnUpdate(0.016f);
}

void PlayedStoryFixture::Frames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

void PlayedStoryFixture::Step(const std::string& statement) {
    ASSERT_TRUE(engine->ExecuteString(statement))
        << statement << ": " << (messages.empty() ? "" : messages.back().second);
    Frame();
}

void PlayedStoryFixture::Execute(const std::string& element) {
    qrXML xml = storytest::Parse(element);
    // An element <Action type="t-note"/> gives the key "t-note", while <t-note/> gives its own
    // name. The action is run once and destroyed on return, so one that needs updates does not get
    // them here.
    std::unique_ptr<vylAction> action(vylActionRegistry::Instance()->Create(
        xml.GetName() == "Action" ? xml.ReadString("type", "") : xml.GetName()));
    ASSERT_NE(action, nullptr) << element;
    ASSERT_TRUE(action->Load(&xml));
    action->Execute();
}
