// The player's story application: content loading into the story layer, the sound output and
// the story's message boxes.
#include "host/PlayerApp.h"

#include <wx/msgdlg.h>

#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "assets/qrAssetManager.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "host/ModalMessage.h"
#include "saves/vylThumbnailCache.h"
#include "saves/vylWxGameStateProvider.h"
#include "scene/qrObject.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/editing/vylSceneManipulator.h"
#include "story/vylChapter.h"
#include "story/vylPlayMode.h"
#include "story/vylProjectManager.h"

PlayerApp::PlayerApp() {
    provider_ = new vylArchivedAssetProvider();
    qrAssetManager::Instance()->SetExternalProvider(provider_);
    GetGameStateManager().SetProvider(std::make_unique<vylWxGameStateProvider>());
    vylPlayMode = true;
}

PlayerApp::~PlayerApp() {
    vylThumbnailCache::Destroy();
}

bool PlayerApp::OnInit() {
    if (!vylApplication::OnInit()) return false;
    // The editing aids stay idle in the player: no handles, no input taken.
    GetManipulator()->SetEnabled(false);
    // Without a sound device the story plays silently; the set-up has said so in the log.
    SetUpPlayerAudio();
    return true;
}

void PlayerApp::OnDeviceReset(IDirect3DDevice9* device) {
    vylApplication::OnDeviceReset(device);
    // The saves' pictures were textures of the device: read them again.
    if (auto* saves = dynamic_cast<vylWxGameStateProvider*>(GetGameStateManager().GetProvider()))
        saves->Scan(saves->GetFolder(), saves->GetProjectId());
}

void PlayerApp::ShowMessage(const std::string& text, const std::string& caption) {
    ModalMessage::Show(nullptr, text, caption, wxOK | wxCENTRE);
}

// ---------------------------------------------------------------- content

bool PlayerApp::LoadContentFile(const std::string& path) {
    vylContentLoader loader(*provider_, *this);
    if (!loader.LoadFile(path)) return false;
    archivePath_ = path;
    return true;
}

bool PlayerApp::LoadContentResource(HRSRC resource) {
    vylContentLoader loader(*provider_, *this);
    return loader.LoadResource(resource);
}

void PlayerApp::ClearContent() {
    GetStoryManager().SetCurrentPage(nullptr, 0);
    archivePath_.clear();
    if (qrObject* camera = GetCamera()) camera->RemoveAllChildren(true);
    qrAssetManager::Instance()->Clear();
}

void PlayerApp::ReadProject(qrXML& root) {
    // A project the manager does not fully accept still loads, at its defaults (it logs why).
    vylProjectManager::Instance()->Load(&root);
    if (root.EnterChild("Story")) {
        GetStoryManager().ReadStructure(&root);
        root.LeaveChild();
    }
}

void PlayerApp::ReadResources(qrXML& resources) {
    RegisterResources(&resources);
}

// Scripts that fail to build are reported when play starts, not here.
void PlayerApp::FinishContent(qrXML& root) {
    CreateScriptEngine();
    vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
    if (holder->HasEngine(nullptr)) {
        holder->GetEngine()->Load(&root);
        holder->GetEngine()->Build();
    }
    vylStoryManager& story = GetStoryManager();
    if (story.GetChapterCount() > 0) story.SetCurrentPage(story.GetChapter(0)->GetPage(0), 0);
}
