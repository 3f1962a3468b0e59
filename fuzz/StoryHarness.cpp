// The story player of the fuzz targets, started once per process.
#include "StoryHarness.h"

#include <cstdio>
#include <cstdlib>

#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylContentReceiver.h"
#include "assets/qrAssetManager.h"
#include "core/qrDisplaySettings.h"
#include "core/qrXML.h"
#include "platform/d3d9/EglContextProvider.h"
#include "platform/win32/Resources.h"
#include "platform/win32/TickCount.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/qrObject.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/editing/vylSceneManipulator.h"
#include "story/vylChapter.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace fuzz {

namespace {

// Small, so that drawing costs little; the stage is fitted into it.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr const char* kContentName = "FUZZ-CONTENT";

} // namespace

// The player's story application as the host builds it, its boxes going to the log.
class StoryHarness::Player : public vylApplication, public vylContentReceiver {
public:
    Player() {
        assets = new vylArchivedAssetProvider(); // the asset manager owns it
        qrAssetManager::Instance()->SetExternalProvider(assets);
        auto owned = std::make_unique<vylWxGameStateProvider>();
        saves = owned.get();
        GetGameStateManager().SetProvider(std::move(owned));
    }

    bool OnInit() override {
        if (!vylApplication::OnInit()) return false;
        GetManipulator()->SetEnabled(false);
        return true;
    }

    void ClearContent() override {
        GetStoryManager().SetCurrentPage(nullptr, 0);
        if (qrObject* camera = GetCamera()) camera->RemoveAllChildren(true);
        qrAssetManager::Instance()->Clear();
    }
    void ReadProject(qrXML& root) override {
        vylProjectManager::Instance()->Load(&root);
        if (!root.EnterChild("Story")) return;
        GetStoryManager().ReadStructure(&root);
        root.LeaveChild();
    }
    void ReadResources(qrXML& resources) override { RegisterResources(&resources); }
    // The player makes a script engine for its one story; making one registers the whole
    // script interface, most of the time a small story takes to load. Here it is made once, and
    // each story drops the scripts of the one before.
    void FinishContent(qrXML& root) override {
        vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
        if (!holder->HasEngine(nullptr)) CreateScriptEngine();
        if (holder->HasEngine(nullptr)) {
            holder->GetEngine()->Discard();
            holder->GetEngine()->Load(&root);
            holder->GetEngine()->Build();
        }
        vylStoryManager& story = GetStoryManager();
        if (story.GetChapterCount() > 0) story.SetCurrentPage(story.GetChapter(0)->GetPage(0), 0);
    }

    vylArchivedAssetProvider* assets = nullptr;
    vylWxGameStateProvider* saves = nullptr;
    // The bytes of the archive the asset provider serves.
    std::unique_ptr<std::string> archive;
};

StoryHarness* StoryHarness::Get() {
    // Lives as long as the process: the device and the story outlast every input.
    static StoryHarness* harness = [] {
        auto* made = new StoryHarness();
        if (made->Start()) return made;
        delete made;
        return static_cast<StoryHarness*>(nullptr);
    }();
    return harness;
}

StoryHarness::StoryHarness() = default;

StoryHarness::~StoryHarness() {
    player_.reset();
    d3d9::SetContextProvider(nullptr);
    context_.reset();
}

bool StoryHarness::Start() {
    // libzip turns the time of every entry it reads into a time_t with mktime, and with TZ
    // unset the C library looks at /etc/localtime again every time; named, the zone is read
    // once. The local time stays the system's.
    setenv("TZ", ":/etc/localtime", 0);
    win32::UseManualTickCount(0);
    context_ = std::make_unique<d3d9::EglContextProvider>();
    if (!context_->Create()) {
        std::fprintf(stderr, "StoryHarness: no offscreen GL context: %s\n", context_->Error().c_str());
        return false;
    }
    context_->SetDisplayMode(kWidth, kHeight);
    d3d9::SetContextProvider(context_.get());
    player_ = std::make_unique<Player>();
    qrDisplaySettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.vsync = false;
    if (!player_->Init(nullptr, settings, false, false)) {
        std::fprintf(stderr, "StoryHarness: the engine did not start\n");
        return false;
    }
    player_->SetResolution(kWidth, kHeight);
    return true;
}

bool StoryHarness::Load(const std::string& archive) {
    Stop();
    // A provider keeps every archive it was given and serves a name from the first that lists
    // it: each content gets a provider of its own, or a story would be served the assets of the
    // one before, from bytes gone with it. The old provider goes first, then its bytes.
    player_->assets = new vylArchivedAssetProvider();
    qrAssetManager::Instance()->SetExternalProvider(player_->assets); // owned there
    player_->archive = std::make_unique<std::string>(archive);
    win32::RegisterResource(kContentName, player_->archive->data(), player_->archive->size());
    vylContentLoader loader(*player_->assets, *player_);
    if (!loader.LoadResource(FindResource(nullptr, kContentName, RT_RCDATA))) return false;
    player_->FitStageToScreen();
    player_->saves->Scan(kSaveFolder, vylProjectManager::Instance()->GetProjectId());
    return true;
}

bool StoryHarness::Play() {
    Stop();
    vylStoryManager& story = player_->GetStoryManager();
    vylChapter* first = story.GetChapterCount() > 0 ? story.GetChapter(0) : nullptr;
    if (!first || first->GetPageCount() == 0) return false;
    story.SetCurrentPage(first->GetPage(0), 0);
    return player_->StartPlay();
}

void StoryHarness::Run(int frames) {
    for (int i = 0; i < frames; ++i) {
        win32::AdvanceTickCount(33);
        player_->OnUpdate(1.0f / 30.0f);
    }
    if (!player_->BeginScene()) return;
    player_->OnRender();
    player_->EndScene();
}

void StoryHarness::Stop() {
    player_->GetStoryPlayer().EndStory();
}

vylApplication& StoryHarness::Application() {
    return *player_;
}

vylWxGameStateProvider& StoryHarness::Saves() {
    return *player_->saves;
}

} // namespace fuzz
