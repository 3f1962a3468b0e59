// The cast: members, unique ids, and the live actor objects.
#include "story/vylCastManager.h"

#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "story/vylActor.h"
#include "story/vylObject.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

// Keeps two maps by member id: members_ owns the actor definitions, while actors_ holds bare
// pointers to the live objects made from them. Loading or adding fills the first and tells the
// observers; asking for an actor's object looks in the second and builds from the first only on a
// miss. The cast puts a new object in no scene itself; that is left to the caller. Entries leave
// actors_ before their object is deleted here, and a page change or story end drops them without
// deleting anything.
vylCastManager::vylCastManager() = default;

vylCastManager::~vylCastManager() {
    members_.clear();
}

bool vylCastManager::Load(qrXML* cursor) {
    if (!cursor) return false;
    ClearMembers();
    if (cursor->EnterChild("Member")) {
        do {
            vylActor actor;
            // The id is read after the actor's own Load, so that Load has to leave the cursor on
            // the same Member element. Observers hear of each added member, between the null
            // notice of ClearMembers and the closing one.
            if (actor.Load(cursor)) AddMember(cursor->ReadString("id", ""), actor);
        } while (cursor->NextSibling("Member"));
        cursor->LeaveChild();
    }
    Notify(&qrObserver<vylCastManager>::OnCastChanged, static_cast<vylActor*>(nullptr));
    return true;
}

bool vylCastManager::Save(qrXML* cursor) const {
    if (!cursor) return false;
    for (const auto& [id, actor] : members_) {
        cursor->AddChild("Member");
        cursor->WriteString("id", id);
        actor->Save(cursor);
        cursor->LeaveChild();
    }
    return true;
}

// The cut comes first, then numbers are tried from 1 until one is free: with "ann" and "ann#1"
// taken, another "ann" becomes "ann#2". Callers should go on with the returned id, as it may
// differ from the one they passed.
std::string vylCastManager::AddMember(const std::string& id, const vylActor& definition) {
    std::string used = id.substr(0, kMaxIdLength);
    if (members_.count(used)) {
        const std::string base = used;
        for (int n = 1;; ++n) {
            used = win32::Format("%s#%d", base.c_str(), n);
            if (!members_.count(used)) break;
        }
    }
    auto actor = std::make_unique<vylActor>(definition);
    actor->SetId(used);
    // Taken before the move, which leaves actor null.
    vylActor* added = actor.get();
    members_[used] = std::move(actor);
    Notify(&qrObserver<vylCastManager>::OnCastChanged, added);
    return used;
}

void vylCastManager::ClearMembers() {
    members_.clear();
    Notify(&qrObserver<vylCastManager>::OnCastChanged, static_cast<vylActor*>(nullptr));
}

void vylCastManager::ResetNames() {
    for (const auto& [id, member] : members_)
        member->ResetName();
}

vylActor* vylCastManager::GetMember(const std::string& id) const {
    const auto it = members_.find(id);
    return it == members_.end() ? nullptr : it->second.get();
}

vylObject* vylCastManager::GetActorObject(const std::string& id) const {
    const auto it = actors_.find(id);
    return it == actors_.end() ? nullptr : it->second;
}

vylObject* vylCastManager::GetActorOnStage(const std::string& id, const vylScene* scene) const {
    vylObject* object = GetActorObject(id);
    if (!object || !scene) return nullptr;
    for (unsigned i = 0; i < scene->GetLayerCount(); ++i)
        if (scene->GetLayerByIndex(i)->IndexOfObject(object) >= 0) return object;
    return nullptr;
}

vylObject* vylCastManager::GetOrCreateActorObject(const std::string& id) {
    if (vylObject* existing = GetActorObject(id)) return existing;
    const vylActor* member = GetMember(id);
    if (!member || !member->HasTemplate()) return nullptr;
    std::unique_ptr<vylObject> object = member->CreateStoryObject();
    if (!object) return nullptr;
    object->SetActor(true);
    vylObject* created = object.release(); // the scene it joins will own it
    actors_[id] = created;
    return created;
}

void vylCastManager::DeleteActorObject(vylObject* object) {
    if (!object) return;
    // An object still in a layer leaves it through the layer, which deletes it; deleting it
    // here would leave the layer listing freed memory.
    if (vylSceneLayer* layer = object->GetLayer()) {
        layer->RemoveObject(object, true);
        return;
    }
    object->DestroyInstance();
    delete object;
}

void vylCastManager::SetActorObject(const std::string& id, vylObject* object) {
    if (!object) return;
    const auto it = actors_.find(id);
    if (it != actors_.end()) {
        vylObject* previous = it->second;
        // Erased before the search below, which would otherwise find this very entry and never
        // delete the object. If A and B share X, giving A a new object leaves X alone; giving B
        // one as well deletes it.
        actors_.erase(it);
        // Another member may stand on it still; it goes only with the last of them.
        if (previous != object && !IsActorObject(previous)) DeleteActorObject(previous);
    }
    object->SetActor(true);
    actors_[id] = object;
}

void vylCastManager::RemoveActorObject(const std::string& id, bool destroy) {
    const auto it = actors_.find(id);
    if (it == actors_.end()) return;
    vylObject* object = it->second;
    // The pointer is copied first because erase ends the iterator and its entry.
    actors_.erase(it);
    if (destroy) DeleteActorObject(object);
}

bool vylCastManager::IsActorObject(const vylObject* object) const {
    for (const auto& entry : actors_)
        if (entry.second == object) return true;
    return false;
}

void vylCastManager::ForgetActorObject(const vylObject* object) {
    // Several ids may name the same object, so the whole map is searched by value.
    std::erase_if(actors_, [object](const auto& entry) { return entry.second == object; });
}

void vylCastManager::ForgetActorObjects() {
    actors_.clear();
}

void vylCastManager::OnPageLeaving(vylPage* page) {
    (void)page;
    actors_.clear();
}

void vylCastManager::OnStoryEnded() {
    actors_.clear();
}
