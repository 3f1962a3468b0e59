// The player's saved games: the save folder's summaries, writing a save file, restoring one.
#include "saves/vylWxGameStateProvider.h"

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "app/qrApplication.h"
#include "archive/vylZipReader.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "saves/vylSaveFile.h"
#include "saves/vylSavedView.h"
#include "saves/vylThumbnailCache.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrContainerImage.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/gamestate/vylPageLists.h"
#include "story/gamestate/vylSavedContexts.h"
#include "story/gamestate/vylSavedLayers.h"
#include "story/vylActionRunner.h"
#include "story/vylActor.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylCastManager.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylMemoryScope.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kThumbnailKey = "GameStateThumbnail#%d";

std::string ThumbnailKey(int slot) {
    return win32::Format(kThumbnailKey, slot);
}

bool IsSlot(int slot) {
    return slot >= vylWxGameStateProvider::kQuickSaveSlot && slot <= vylWxGameStateProvider::kLastSlot;
}

std::string DefaultTitle(int slot) {
    return slot == vylWxGameStateProvider::kQuickSaveSlot ? "Quick save"
                                                          : win32::Format("Saved game #%d", slot);
}

// The story application while a story plays; null otherwise.
vylStoryHost* PlayingStory() {
    vylStoryHost* application = vylStoryHost::GetCurrent();
    return application && application->GetStoryPlayer().IsRunning() ? application : nullptr;
}

// ------------------------------------------------------------ writing the index

// The story's camera and each staged layer's, each in an element of its own. A layer's stands
// beside "Camera": a reader that knows no layer's camera takes every child of "Camera" for one of
// its moves.
void WriteCameras(qrXML& index, const qrObject* camera, const vylScene& scene) {
    if (camera) {
        qrXML element("Camera");
        vylSavedView::Write(element, *camera, vylSavedView::Kind::kCamera, "The camera");
        index.InsertCopy(element, false);
    }
    const vylSavedLayers names(scene);
    for (unsigned i = 0; const vylSceneLayer* layer = scene.GetLayerByIndex(i); ++i) {
        const qrObject* root = layer->GetRoot();
        if (!root) continue;
        qrXML element("LayerCamera");
        names.WriteName(*layer, element);
        vylSavedView::Write(element, *root, vylSavedView::Kind::kLayer,
                            "The camera of the layer \"" + layer->GetName() + "\"");
        index.InsertCopy(element, false);
    }
}

void WriteBackground(qrXML& index, const vylPageBackground& background) {
    index.AddChild("Background");
    index.WriteBool("custom", background.IsCustom());
    index.WriteColor("color", background.GetCustomColor());
    index.WriteString("image", background.GetTextureName());
    index.LeaveChild();
}

// Members whose name a story changed; a load gives every other member its own name back.
void WriteCastNames(qrXML& index, const vylCastManager& cast) {
    bool any = false;
    for (const auto& [id, member] : cast.GetMembers()) {
        if (!member->IsRenamed()) continue;
        if (!any) index.AddChild("CastNames");
        any = true;
        index.AddChild("Member");
        index.WriteString("id", id);
        index.WriteString("name", member->GetName());
        index.LeaveChild();
    }
    if (any) index.LeaveChild();
}

// The uids of the objects the saved scene lists, layer by layer.
std::set<int> SavedObjectUids(qrXML& index) {
    std::set<int> uids;
    if (!index.EnterChild("Scene")) return uids;
    if (index.EnterChild("Layer")) {
        do {
            if (!index.EnterFirstChild()) continue;
            do {
                uids.insert(index.ReadInt("uid", 0));
            } while (index.NextElement());
            index.LeaveChild();
        } while (index.NextSibling("Layer"));
        index.LeaveChild();
    }
    index.LeaveChild();
    return uids;
}

void WriteIndex(qrXML& index, int slot, int uid, const std::string& title, vylStoryHost& application,
                vylPage& page) {
    vylStoryPlayer& player = application.GetStoryPlayer();
    vylCastManager& cast = application.GetStoryManager().GetCast();
    index.WriteInt("slot", slot);
    index.WriteInt("uid", uid);
    index.WriteInt("page-uid", page.GetUID());
    index.WriteString("timestamp", vylDateTime::FormatNow(true));

    index.AddChild("Title");
    index.AddText(title, true);
    index.LeaveChild();

    index.AddChild("Scene");
    page.GetScene().SaveState(&index, application.GetStoryManager().PageDrawings());
    index.LeaveChild();

    if (const vylBgmState* bgm = vylAudioManager::Instance()->GetBgmState(); bgm && bgm->active) {
        index.AddChild("BGM");
        index.WriteString("name", bgm->name);
        index.WriteFloat("volume", bgm->volume);
        index.WriteBool("loop", bgm->loop);
        index.LeaveChild();
    }

    // Keyed by member id, which a rename leaves as it was. Only actors of the scene just written:
    // one brought on by a screen stands in the screen's scene, which no save holds.
    const std::set<int> sceneUids = SavedObjectUids(index);
    index.AddChild("ActorObjects");
    for (const auto& [id, object] : cast.GetActorObjects()) {
        if (!cast.GetActorOnStage(id, &page.GetScene()) ||
            !sceneUids.count(static_cast<int>(object->GetUID())))
            continue;
        index.AddChild("Actor");
        index.WriteString("name", id);
        index.WriteInt("object-uid", static_cast<int>(object->GetUID()));
        index.LeaveChild();
    }
    index.LeaveChild();

    index.AddChild("Actions");
    player.GetActionRunner()->Save(&index, vylPageLists(&page));
    index.LeaveChild();

    WriteCameras(index, application.GetCamera(), page.GetScene());

    // Game memory is bounded so that even full it leaves much of what a reader takes to the rest
    // of the game: a variable is an element and one text, at most half of the nodes in all, and
    // 64 MB of values, written in at most 4/3 of their bytes (those XML cannot carry as they
    // stand in base64), at most half of the bytes.
    static_assert(2 * (vylMemoryScope::kMaxBytes / vylMemoryScope::kVariableCost) <= qrXML::kMaxNodes / 2);
    static_assert(vylMemoryScope::kMaxBytes / 3 * 4 <= vylZipReader::kMaxEntrySize / 2);
    index.AddChild("Memory");
    vylProjectManager::Instance()->GetGameMemory().TopScope()->Write(&index);
    index.LeaveChild();

    index.AddChild("Log");
    player.GetStoryLog().Save(&index);
    index.LeaveChild();

    WriteBackground(index, page.GetBackground());
    WriteCastNames(index, cast);
}

// ------------------------------------------------------------ restoring

// A picture of the stage as it was, put over the restored one to fade out.
std::unique_ptr<qrContainerImage> SnapshotStage(vylStoryHost& application) {
    qrObject* camera = application.GetCamera();
    if (!camera) return nullptr;
    vylProjectManager* project = vylProjectManager::Instance();
    const int size[2] = {project->GetCanvasWidth(), project->GetCanvasHeight()};
    auto snapshot = std::make_unique<qrContainerImage>();
    snapshot->CreateRenderSurface(size);
    const qrVector2 centre{size[0] / 2.0f, size[1] / 2.0f};
    snapshot->SetPosition(centre);
    snapshot->SetPivot(centre);
    for (qrObject* child : camera->GetChildren())
        snapshot->GetRoot()->LinkChild(child);
    qrApplication* engine = qrApplication::GetCurrent();
    if (engine && engine->BeginScene()) {
        snapshot->Render();
        engine->EndScene();
    }
    snapshot->frozen = true;
    snapshot->AddModifier(new qrObjectModAlpha(1.0f, 0.0f, 1.0f), false, true);
    snapshot->AddModifier(new qrObjectModDestroy(1.0f), false, true);
    snapshot->GetRoot()->RemoveAllChildren(false);
    return snapshot;
}

// Onto the story's camera, and onto the staged scene's layers found as the scene's state finds
// them. A layer the page no longer holds is passed over; a save without layers' cameras leaves
// every layer at rest, and so does one whose numbers are refused.
void RestoreCameras(qrXML& index, qrObject* camera, const vylScene& scene, const std::string& file) {
    const std::string game = "The saved game " + file;
    if (camera && index.EnterChild("Camera")) {
        vylSavedView::Restore(index, *camera, vylSavedView::Kind::kCamera, game + ": its camera");
        index.LeaveChild();
    }
    if (!index.EnterChild("LayerCamera")) return;
    const vylSavedLayers names(scene);
    do {
        const std::string name = index.ReadString("name", "");
        const vylSceneLayer* layer = names.Named(index);
        if (layer && layer->GetRoot())
            vylSavedView::Restore(index, *layer->GetRoot(), vylSavedView::Kind::kLayer,
                                  game + ": the camera of its layer \"" + name + "\"");
    } while (index.NextSibling("LayerCamera"));
    index.LeaveChild();
}

void RestoreBackground(qrXML& index, vylPageBackground& background) {
    if (!index.EnterChild("Background")) return;
    background.SetCustom(index.ReadBool("custom", background.IsCustom()));
    background.SetColor(index.ReadColor("color", background.GetCustomColor()));
    background.SetImage(index.ReadString("image", ""), true);
    index.LeaveChild();
}

void RestoreCastNames(qrXML& index, vylCastManager& cast) {
    cast.ResetNames();
    if (!index.EnterChild("CastNames")) return;
    if (index.EnterChild("Member")) {
        do {
            if (vylActor* member = cast.GetMember(index.ReadString("id", "")))
                member->SetName(index.ReadString("name", member->GetName()));
        } while (index.NextSibling("Member"));
        index.LeaveChild();
    }
    index.LeaveChild();
}

// Each actor is a member of the cast, listed once, on an object that no other member names:
// the cast could hold nothing else, and two members on one object would have it deleted under
// the other when one of them changes. An object the saved scene does not hold (an actor of a
// screen, which earlier versions wrote) is no reason to refuse: the restore passes it over.
bool CheckActors(qrXML& index, const vylCastManager& cast, std::string& why) {
    if (!index.EnterChild("ActorObjects")) return true;
    std::set<std::string> members;
    std::set<int> objects;
    bool ok = true;
    if (index.EnterChild("Actor")) {
        do {
            const std::string id = index.ReadString("name", "");
            const int uid = index.ReadInt("object-uid", 0);
            if (!cast.GetMember(id))
                why = "the actor \"" + id + "\" is not in the cast";
            else if (!members.insert(id).second)
                why = "the actor \"" + id + "\" is listed twice";
            else if (!objects.insert(uid).second)
                why = win32::Format("the object %d stands for two actors", uid);
            else
                continue;
            ok = false;
        } while (ok && index.NextSibling("Actor"));
        index.LeaveChild();
    }
    index.LeaveChild();
    return ok;
}

// A load runs each of the page's lists in one context at most, and makes a copy only of a list
// whose actions the page no longer holds, one for each such list: a stack of more copies than the
// story holds action lists is no game any player wrote, and is refused whole. The copies a load
// makes can only leave the stack, so no save the player writes meets this. What the contexts
// restore is worked out here once, for this check and for the runner.
bool MatchActions(qrXML& index, const vylStoryManager& story, vylPage& page, vylSavedContexts& contexts,
                  std::string& why) {
    if (!index.EnterChild("Actions")) return true;
    contexts = vylSavedContexts(index, vylPageLists(&page));
    index.LeaveChild();
    const std::size_t copies = contexts.CountCopies();
    const std::size_t lists = story.CountActionLists();
    if (copies <= lists) return true;
    why = win32::Format("its actions run %zu lists that the page does not hold, more than the %zu action "
                        "lists the story holds",
                        copies, lists);
    return false;
}

// Only onto objects the saved scene lists: the restored scene may hold others from before.
void RestoreActorObjects(qrXML& index, vylScene& scene, vylCastManager& cast) {
    const std::set<int> sceneUids = SavedObjectUids(index);
    if (!index.EnterChild("ActorObjects")) return;
    if (index.EnterChild("Actor")) {
        do {
            const std::string id = index.ReadString("name", "");
            const int uid = index.ReadInt("object-uid", 0);
            vylObject* object = sceneUids.count(uid) ? scene.FindObjectByUID(uid) : nullptr;
            if (object)
                cast.SetActorObject(id, object);
            else
                qrDebug::Instance()->Warning(
                    "The saved actor \"%s\" stands on the object %d, which the scene "
                    "does not hold: it is left off the stage",
                    id.c_str(), uid);
        } while (index.NextSibling("Actor"));
        index.LeaveChild();
    }
    index.LeaveChild();
}

void RestoreMusic(qrXML& index) {
    vylAudioManager* audio = vylAudioManager::Instance();
    audio->StopChannel(vylAudioManager::kMusic);
    audio->StopChannel(vylAudioManager::kVoice);
    audio->StopChannel(vylAudioManager::kSoundEffects);
    if (!index.EnterChild("BGM")) return;
    auto* asset =
        dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAsset("Audio", index.ReadString("name", "")));
    if (asset) {
        const int flags =
            (index.ReadBool("loop", false) ? vylAudioManager::kLoop : 0) | vylAudioManager::kCrossFade;
        audio->Play(asset, vylAudioManager::kMusic, index.ReadFloat("volume", 0.0f), 0.0f, flags);
    }
    index.LeaveChild();
}

// A page that is a screen holds the story at the end of its own list, which a save holds saved as
// stopping there. Players before that left the list out: restored without it, the stack would
// run out and the story end at once. It plays again from its start, under what the save holds.
void RestorePageList(vylPage& page, vylActionRunner& runner, const std::string& file) {
    vylActionList& own = page.GetActionList();
    if (!own.StopsAtEnd()) return;
    const std::list<vylActionContext>& contexts = runner.GetContexts();
    const bool held = std::any_of(contexts.begin(), contexts.end(),
                                  [](const vylActionContext& c) { return c.list->StopsAtEnd(); });
    if (held) return;
    qrDebug::Instance()->Warning("The saved game %s does not say where the actions of its page, the screen "
                                 "\"%s\", stood: they play from their start",
                                 file.c_str(), page.GetName().c_str());
    runner.PushUnder(&own, page.GetUID());
}

// The element's content handed to `read`, when there is one.
template <class Read>
void WithChild(qrXML& index, const char* name, Read read) {
    if (!index.EnterChild(name)) return;
    read(&index);
    index.LeaveChild();
}

} // namespace

vylWxGameStateProvider::vylWxGameStateProvider() = default;

vylWxGameStateProvider::~vylWxGameStateProvider() = default;

std::string vylWxGameStateProvider::FileName(int slot) {
    return win32::Format("Save%d.%s", slot, "sav");
}

// ------------------------------------------------------------ summaries

void vylWxGameStateProvider::Scan(const std::string& folder, int projectId) {
    folder_ = folder.empty() ? kDefaultFolder : folder;
    if (folder_.back() != '/') folder_ += '/';
    projectId_ = projectId;
    states_.clear();
    foreignSlots_.clear();
    std::error_code error;
    if (!fs::is_directory(folder_, error)) return;
    std::vector<std::string> files;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        // Regular files only: a pipe or a device named like a save is never opened.
        if (it->path().extension() == ".sav" && it->is_regular_file(error))
            files.push_back(it->path().string());
    }
    // The order the folder lists files in differs between systems; the result must not.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        ReadStateHeader(file, projectId);
}

bool vylWxGameStateProvider::Keeps(const vylGameStateInfo& held, const vylGameStateInfo& candidate) const {
    if (held.filePath == candidate.filePath) return false;
    if (held.stamp.Less(candidate.stamp)) return false;
    if (candidate.stamp.Less(held.stamp)) return true;
    return held.filePath < candidate.filePath;
}

bool vylWxGameStateProvider::ReadStateHeader(const std::string& path, int projectId) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::string why;
    std::shared_ptr<const vylZipReader> zip = vylSaveFile::Open(path, why);
    // The thumbnail comes from the file already open.
    qrXML index;
    if (!zip || !vylSaveFile::ReadIndex(*zip, index, why)) {
        qrDebug::Instance()->Warning("Skipping saved game %s: %s", path.c_str(), why.c_str());
        return false;
    }
    vylGameStateInfo info;
    info.slot = index.ReadInt("slot", -1);
    if (!IsSlot(info.slot)) return false;
    if (index.HasAttribute("timestamp")) info.stamp.Parse(index.ReadString("timestamp", ""));
    if (index.EnterChild("Title")) {
        info.title = index.GetText();
        index.LeaveChild();
    }
    info.storyUid = index.ReadInt("uid", 0);
    info.filePath = path;
    if (projectId != -1 && projectId != info.storyUid) {
        foreignSlots_.insert(info.slot);
        return false;
    }
    const auto held = states_.find(info.slot);
    if (held != states_.end() && Keeps(held->second, info)) return false;
    info.SetDocument(&index);
    if (qrTexture* texture = LoadThumbnail(zip, path))
        info.thumbnail = qrAssetManager::Instance()->AddGeneratedTexture(ThumbnailKey(info.slot), texture);
    states_[info.slot] = std::move(info);
    return true;
}

qrTexture* vylWxGameStateProvider::LoadThumbnail(const std::string& path) {
    std::string why;
    std::shared_ptr<const vylZipReader> zip = vylSaveFile::Open(path, why);
    return zip ? LoadThumbnail(zip, path) : nullptr;
}

qrTexture* vylWxGameStateProvider::LoadThumbnail(const std::shared_ptr<const vylZipReader>& zip,
                                                 const std::string& path) {
    std::string png, why;
    if (!vylSaveFile::ReadPicture(*zip, vylSaveFile::kTextureEntry, kTextureSize, kTextureSize, png, why)) {
        const std::string location = path + "#zip:" + vylSaveFile::kTextureEntry;
        qrDebug::Instance()->Warning("%s: %s", location.c_str(), why.c_str());
        qrDebug::Instance()->Error("Failed to load %s", location.c_str());
        return nullptr;
    }
    auto texture = std::make_unique<qrTexture>();
    if (!texture->LoadFromMemory(png.data(), static_cast<int>(png.size()))) return nullptr;
    return texture.release();
}

int vylWxGameStateProvider::FirstFreeSlot() const {
    for (int slot = kQuickSaveSlot + 1; slot <= kLastSlot; ++slot) {
        if (states_.count(slot) || foreignSlots_.count(slot)) continue;
        // Also a file the scan could not read: a new save never writes over it.
        std::error_code error;
        if (fs::exists(folder_ + FileName(slot), error) || error) continue;
        return slot;
    }
    return -1;
}

bool vylWxGameStateProvider::HasState(int slot) {
    return states_.count(slot) != 0;
}

vylGameStateInfo* vylWxGameStateProvider::GetStateInfo(int slot) {
    const auto found = states_.find(slot);
    return found == states_.end() ? nullptr : &found->second;
}

// ------------------------------------------------------------ saving

bool vylWxGameStateProvider::Save(int slot, const std::string& title) {
    vylStoryHost* story = PlayingStory();
    if (!story || !IsSlot(slot)) return false;
    vylStoryHost& application = *story;
    std::error_code error;
    fs::create_directories(folder_, error);
    if (!fs::is_directory(folder_, error)) {
        qrDebug::Instance()->Error("Unable to create the save folder %s", folder_.c_str());
        application.ShowMessage("Unable to save game", "Error");
        return false;
    }
    const std::string file = folder_ + FileName(slot);
    vylPage* page = application.GetStoryManager().GetCurrentPage();
    if (!page) return false;

    const int uid = vylProjectManager::Instance()->GetProjectId();
    const std::string written = title.empty() ? DefaultTitle(slot) : title;
    qrXML index("VyloriaState");
    WriteIndex(index, slot, uid, written, application, *page);

    // The stage's pictures, without the screens open over it.
    qrObject* screens = application.GetStoryManager().GetScreenContainer();
    const bool screensShown = screens && screens->IsVisible();
    if (screens) screens->SetVisible(false);
    // The stage is drawn once: the list's picture is the texture's, reduced.
    auto texture = std::make_unique<qrTexture>();
    std::string texturePng, listPng;
    vylThumbnailCache* pictures = vylThumbnailCache::Instance();
    pictures->Render(application.GetSceneRoot(), &page->GetBackground(), -1, kTextureSize, kTextureSize,
                     nullptr, texture.get(), nullptr);
    if (screens) screens->SetVisible(screensShown);
    if (texture->GetDeviceTexture())
        pictures->EncodeWithReduced(*texture, kListWidth, kListHeight, texturePng, listPng);

    std::string why;
    if (!vylSaveFile::Write(file, index, texturePng, listPng, why)) {
        qrDebug::Instance()->Error("Unable to save game %s: %s", file.c_str(), why.c_str());
        application.ShowMessage("Unable to save game", "Error");
        return false;
    }
    // Only a written save changes what the slot shows.
    if (texture->GetDeviceTexture())
        qrAssetManager::Instance()->AddGeneratedTexture(ThumbnailKey(slot), texture.release());

    vylGameStateInfo& info = states_[slot];
    info.SetDocument(&index);
    info.title = written;
    info.slot = slot;
    info.thumbnail = nullptr;
    info.storyUid = uid;
    info.filePath = file;
    info.stamp.SetNow();
    return true;
}

// ------------------------------------------------------------ loading

std::unique_ptr<vylWxGameStateProvider::Restoration> vylWxGameStateProvider::Restorable(int slot) {
    vylStoryHost* application = PlayingStory();
    if (!application) return nullptr;
    const vylGameStateInfo* info = GetStateInfo(slot);
    if (!info || !info->HasDocument() || info->storyUid != vylProjectManager::Instance()->GetProjectId())
        return nullptr;
    vylStoryManager& manager = application->GetStoryManager();
    auto restoration = std::make_unique<Restoration>();
    restoration->index = info->GetDocument();
    qrXML* index = restoration->index.get();
    vylPage*& page = restoration->page;
    std::string why;
    page = index ? manager.ResolveDestination(index->ReadInt("page-uid", 0)) : nullptr;
    if (!index)
        why = "its index cannot be read";
    else if (!page)
        why = win32::Format("the page %d is not in the story", index->ReadInt("page-uid", 0));
    else if (!StillRestorable(*restoration, info->filePath))
        return nullptr;
    else if (!index->EnterChild("Scene"))
        why = "it holds no scene";
    else if (!page->GetScene().CheckState(index))
        why = "its scene holds an object of a type that cannot be built";
    else if (index->LeaveChild() && CheckActors(*index, manager.GetCast(), why) &&
             MatchActions(*index, manager, *page, restoration->contexts, why))
        return restoration;
    qrDebug::Instance()->Warning("Cannot load the saved game %s: %s", info->filePath.c_str(), why.c_str());
    return nullptr;
}

bool vylWxGameStateProvider::StillRestorable(const Restoration& restoration, const std::string& file) const {
    vylStoryHost* application = PlayingStory();
    if (!application) return false;
    if (!application->GetStoryManager().OnStage().IsOpen(*restoration.page)) return true;
    qrDebug::Instance()->Warning("Cannot load the saved game %s: its page, the screen \"%s\", is open",
                                 file.c_str(), restoration.page->GetName().c_str());
    return false;
}

std::unique_ptr<vylWxGameStateProvider::Restoration> vylWxGameStateProvider::TakeChecked(int slot) {
    Checked checked = std::move(checked_);
    checked_ = Checked{};
    vylStoryHost* application = PlayingStory();
    const vylGameStateInfo* info = GetStateInfo(slot);
    if (!checked.restoration || checked.slot != slot || !application || !info ||
        checked.document != info->GetDocumentSerial() || checked.story != application ||
        checked.pageChanges != application->GetStoryPlayer().GetPageChanges())
        return nullptr;
    return std::move(checked.restoration);
}

bool vylWxGameStateProvider::CanLoad(int slot) {
    checked_ = Checked{};
    std::unique_ptr<Restoration> restoration = Restorable(slot);
    if (!restoration) return false;
    vylStoryHost* application = PlayingStory();
    checked_ = Checked{slot, GetStateInfo(slot)->GetDocumentSerial(), application,
                       application->GetStoryPlayer().GetPageChanges(), std::move(restoration)};
    return true;
}

bool vylWxGameStateProvider::Load(int slot) {
    // Everything that can refuse the load is checked before anything changes.
    std::unique_ptr<Restoration> restorable = TakeChecked(slot);
    if (restorable && !StillRestorable(*restorable, GetStateInfo(slot)->filePath)) return false;
    if (!restorable) restorable = Restorable(slot);
    if (!restorable) return false;
    vylPage* page = restorable->page;
    qrXML& index = *restorable->index;
    const std::string file = GetStateInfo(slot)->filePath;
    vylStoryHost& application = *PlayingStory();
    vylStoryManager& manager = application.GetStoryManager();

    std::unique_ptr<qrContainerImage> snapshot;
    if (manager.GetCurrentScene()) snapshot = SnapshotStage(application);
    if (vylPage* current = manager.GetCurrentPage()) current->FireEvent(2);
    application.SetTransitionsEnabled(false);
    application.GetStoryPlayer().GotoPage(page, false);
    application.SetTransitionsEnabled(true);

    vylScene& scene = page->GetScene();
    for (unsigned i = 0; i < scene.GetLayerCount(); ++i)
        for (const auto& object : scene.GetLayerByIndex(i)->GetObjects())
            object->ReleaseScripts();
    if (qrScriptEngine* engine =
            vylScriptEngineHolder::Exists() ? vylScriptEngineHolder::Instance()->GetEngine() : nullptr) {
        engine->Build();
        // The story's own handlers belonged to the build that was just replaced.
        application.BindScriptEvents();
    }
    WithChild(index, "Memory",
              [](qrXML* memory) { vylProjectManager::Instance()->GetGameMemory().Load(memory); });
    // Checked beforehand: a scene that fails here all the same is reported, as it is left.
    bool restored = false;
    WithChild(index, "Scene", [&scene, &restored](qrXML* saved) { restored = scene.LoadState(saved); });
    if (!restored) {
        qrDebug::Instance()->Error("The scene of the saved game in slot %d was not restored whole", slot);
        return false;
    }
    if (snapshot && application.GetCamera()) application.GetCamera()->AddChild(snapshot.release());
    vylCastManager& cast = manager.GetCast();
    RestoreActorObjects(index, scene, cast);
    RestoreCastNames(index, cast);
    RestoreBackground(index, page->GetBackground());
    RestoreMusic(index);
    if (!page->ScriptsDisabled()) {
        page->PrepareScripts();
        page->FireEvent(1);
        scene.BroadcastObjectEvent(0, 0.0f);
    }
    // What the page's events did play drew too, and then what followed them.
    WithChild(index, "Scene", [&scene](qrXML* saved) { scene.RestoreLayerOrder(saved); });
    RestoreCameras(index, application.GetCamera(), scene, file);
    vylActionRunner& runner = *application.GetStoryPlayer().GetActionRunner();
    const vylSavedContexts& contexts = restorable->contexts;
    WithChild(index, "Actions", [&runner, page, &contexts](qrXML* actions) {
        runner.Load(*actions, vylPageLists(page), contexts);
    });
    RestorePageList(*page, runner, file);
    vylStoryLog& log = application.GetStoryPlayer().GetStoryLog();
    log.Clear();
    WithChild(index, "Log", [&log](qrXML* saved) { log.Load(saved); });
    return true;
}
