// Scenes: layers and their XML, object lookups, agents, the staged live form and the
// saved-game state.
#include "story/vylScene.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "script/ASKeptText.h"
#include "script/ASMemory.h"
#include "story/gamestate/vylSavedLayers.h"
#include "story/vylGraveyard.h"
#include "story/vylObject.h"
#include "story/vylObjectDefinition.h"
#include "story/vylPropertyChangeNotifier.h"
#include "story/vylSceneLayer.h"
#include "story/vylSceneNotifier.h"
#include "story/vylStoryManager.h"

namespace {

constexpr const char* kUntitledLayer = "Untitled layer";

void NotifyScene(int code, qrObject* object) {
    vylSceneNotifier::Instance()->Notify(&qrObserver<vylSceneNotifier>::OnSceneChanged, code, object);
}

void ReportUnbuilt(const vylObject& object) {
    qrDebug::Instance()->Error("Scene: Failed to create object from resource: %s", object.GetName().c_str());
}

// A live object built from the story object's definition, counted among what the scripts hold
// for what it lays out once more of the texts scripts gave the story object (each screen over a
// shared layer builds its own); null, with a line, when that would pass what the scripts may
// hold, when a text of it would pass what the texts may lay out, or when nothing could be built.
qrObject* BuildLive(vylObject& object, bool replace) {
    if (!ASCopyFits(object.GetLifetime())) {
        // The limit is in bytes and the line names megabytes: a shift by 20 divides by 1,048,576,
        // so a limit of 67,108,864 bytes prints as 64.
        qrDebug::Instance()->Warning("Scene: \"%s\" is left out: laying out once more the text a script gave "
                                     "it would take what the scripts hold past %zu MB",
                                     object.GetName().c_str(), ASMemoryLimit() >> 20);
        return nullptr;
    }
    qrObject* live = object.CreateInstance(replace);
    if (!live) {
        // An object that reports itself left out gets no second line here; the error is for a
        // build that failed for another reason.
        if (!object.IsLeftOut()) ReportUnbuilt(object);
        return nullptr;
    }
    // Counted after the build succeeded, under the live object's own lifetime, so a refused or
    // failed build adds nothing to what the scripts are said to hold.
    ASKeepCopy(object.GetLifetime(), live->GetLifetime());
    return live;
}

// One bound for the whole program, not a member of a scene. Lowering it takes nothing out of a
// scene already built; it is compared the next time something asks for room.
std::size_t gMaxSceneObjects = vylScene::kMaxSceneObjects;

// The name a "Layer" element gives its layer.
std::string LayerName(const qrXML& cursor) {
    // A nameless element is treated like one named "Untitled layer", and that goes for an import
    // too: it looks for a shared layer of that very name.
    std::string name = cursor.ReadString("name", "");
    return name.empty() ? kUntitledLayer : name;
}

// The shared layer an importing "Layer" element names, when the story holds one.
vylSceneLayer* ImportedLayer(const qrXML& cursor) {
    vylStoryManager* story = vylStoryManager::Current();
    return story ? story->FindGlobalLayer(LayerName(cursor)) : nullptr;
}

// The objects of the shared layers the "Scene" element shows, each layer once.
std::size_t ImportedSceneObjects(qrXML& cursor) {
    // Nothing was entered when there is no "Layer" child, so there is nothing to leave. Otherwise
    // LeaveChild below brings the cursor back to the "Scene" element, where Load enters the same
    // layers a second time.
    if (!cursor.EnterChild("Layer")) return 0;
    std::unordered_set<const vylSceneLayer*> shown;
    std::size_t count = 0;
    do {
        if (!cursor.ReadBool("import", false)) continue;
        const vylSceneLayer* layer = ImportedLayer(cursor);
        if (layer && shown.insert(layer).second) count += layer->GetSceneObjectCount();
    } while (cursor.NextSibling("Layer"));
    cursor.LeaveChild();
    return count;
}

} // namespace

void vylScene::SetMaxSceneObjects(std::size_t count) {
    gMaxSceneObjects = count;
}

std::size_t vylScene::MaxSceneObjects() {
    return gMaxSceneObjects;
}

// The sizes are unsigned, so a scene already past the bound must not be subtracted from it: with a
// bound of 100, 120 used gives 0 rather than a huge number, and 70 used gives 30.
std::size_t vylScene::RoomAfter(std::size_t used) {
    return used < gMaxSceneObjects ? gMaxSceneObjects - used : 0;
}

vylScene::vylScene() {
    AppendLayer(new vylSceneLayer(kUntitledLayer));
    defaultLayer_ = layers_.front().layer;
}

vylScene::~vylScene() {
    // Ended before the layers go, so weak references to the scene stop finding it while Clear is
    // still taking its contents apart.
    lifetime_.End();
    Clear();
}

// The frame may be inside one of the objects (a script of theirs loaded a saved game): the
// owned layers are buried, their objects first let go of their live objects, which stay on
// stage until the stage is built again.
void vylScene::Clear() {
    for (LayerSlot& slot : layers_) {
        // A shared layer is merely dropped from the list: its objects keep their live objects and
        // the layer stays with the story.
        if (!slot.owned) continue;
        for (const auto& object : slot.owned->GetObjects())
            object->AttachInstance(nullptr, false);
        vylGraveyard::Bury(std::move(slot.owned));
    }
    // Leaves the scene with no layer at all, a state GetDefaultLayer answers with null. The
    // constructor starts with a layer, and Load, given a cursor, puts one in if it read none.
    layers_.clear();
    agents_.clear();
    defaultLayer_ = nullptr;
    root_ = nullptr;
    container_.Reset();
    staged_ = false;
}

void vylScene::AppendLayer(vylSceneLayer* layer) {
    if (!layer) return;
    // The slot remembers how many layers stood before it: 0 for the first, 1 for the next. The
    // number travels with the slot when layers are reordered, which is what lets GetLayersAsRead
    // find the page's order again.
    LayerSlot slot{layer, nullptr, layers_.size()};
    if (!layer->IsShared()) slot.owned.reset(layer);
    layers_.push_back(std::move(slot));
}

// Every object of every layer in drawing order. Found again by position at each step, so a
// handler that adds or removes objects never leaves the walk on a freed one.
template <class Visit>
void vylScene::ForEachObject(Visit visit) const {
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        // Both sizes are read again before each visit, since the visit may have cleared the scene
        // or emptied the layer. Clearing the scene ends the walk; an object appended to a layer
        // still ahead, or to the end of this one, is visited too.
        for (std::size_t i = 0; l < layers_.size() && i < layers_[l].layer->GetObjectCount(); ++i)
            visit(layers_[l].layer->GetObjects()[i].get());
    }
}

// ---------------------------------------------------------------- XML

bool vylScene::Load(qrXML* cursor, std::uint32_t uidSeed, const std::string& pageName) {
    Clear();
    refusalLogged_ = false;
    if (!cursor) return false;
    // The shared layers shown count first: they are read already, and whole.
    std::size_t used = ImportedSceneObjects(*cursor);
    std::size_t leftOut = 0;
    // A shared layer stands once on a stage: named again (an import copied by hand, or two
    // shared layers of one name, which all find the first), it would be listed twice.
    std::unordered_set<const vylSceneLayer*> imported, repeated;
    const auto firstImport = [&](const vylSceneLayer* layer, const std::string& name) {
        if (imported.insert(layer).second) return true;
        if (repeated.insert(layer).second)
            qrDebug::Instance()->Warning("Scene: the page \"%s\" shows the shared layer \"%s\" more than "
                                         "once: it is shown once, where the page first names it",
                                         pageName.c_str(), name.c_str());
        return false;
    };
    // The layers listed before, a shared layer named again among them: what the uids of objects
    // the story gave none derive from, as earlier players derived them for the saves they wrote.
    std::uint32_t listed = 0;
    if (cursor->EnterChild("Layer")) {
        do {
            const std::string name = LayerName(*cursor);
            vylSceneLayer* layer = nullptr;
            if (cursor->ReadBool("import", false)) {
                layer = ImportedLayer(*cursor);
                // An import that finds no shared layer is passed over before it is counted, so it
                // shifts no derived uid; a repeated one is counted first and then passed over. For
                // an own layer, a shared one, the same shared one again and another own layer, the
                // two own layers derive from 0 and 3.
                if (!layer) continue;
                ++listed;
                if (!firstImport(layer, name)) continue;
            } else {
                layer = new vylSceneLayer();
                const std::uint32_t index = listed++;
                // The layer gets what room is left and returns how many objects it had to leave
                // out. With a bound of 100 and 30 objects in shared layers, a first own layer of
                // 50 leaves 20 for the next.
                leftOut += layer->Load(cursor, true,
                                       static_cast<std::uint32_t>(vylSceneLayer::DerivedUID(uidSeed, index)),
                                       RoomAfter(used));
                used += layer->GetSceneObjectCount();
                layer->SetName(name);
            }
            AppendLayer(layer);
            if (!defaultLayer_) defaultLayer_ = layer;
        } while (cursor->NextSibling("Layer"));
        cursor->LeaveChild();
    }
    // Reached when there is no "Layer" element, or when none of the imports was found. The cached
    // default stays null here; GetDefaultLayer picks this layer when it is first asked.
    if (layers_.empty()) AppendLayer(new vylSceneLayer(kUntitledLayer));
    if (leftOut > 0)
        qrDebug::Instance()->Warning("Scene: the page \"%s\" holds more objects than a scene may (%zu): "
                                     "its last %zu objects are left out",
                                     pageName.c_str(), gMaxSceneObjects, leftOut);
    return true;
}

bool vylScene::Save(qrXML* cursor) const {
    if (!cursor) return false;
    for (const LayerSlot& slot : layers_) {
        cursor->AddChild("Layer");
        // A shared layer is written as a name and the import mark, which is what Load reads to
        // find it again; its objects are not written with the page.
        if (slot.layer->IsShared()) {
            cursor->WriteString("name", slot.layer->GetName());
            cursor->WriteBool("import", true);
        } else {
            slot.layer->Save(cursor, true);
        }
        cursor->LeaveChild();
    }
    return true;
}

bool vylScene::SaveState(qrXML* cursor, const PageDrawing& pageDrawing) {
    if (!cursor) return false;
    const vylSavedLayers names(*this);
    for (const LayerSlot& slot : layers_) {
        cursor->AddChild("Layer");
        names.WriteName(*slot.layer, *cursor);
        const bool shared = slot.layer->IsShared() && pageDrawing;
        for (const auto& object : slot.layer->GetObjects()) {
            qrObject* live = object->GetInstance();
            // The callback takes the live object by reference and may put the page's own in its
            // place, so the capture below must use the value as it stands after this call.
            if (shared && !pageDrawing(*object, live)) continue;
            // The state reaches the file by way of the definition: the live object's values are
            // captured into it first and Save then writes it. Saving therefore changes the story
            // objects, which is why this method is not const.
            object->CaptureDefinitionFrom(live, qrObject::kSaveGame);
            object->Save(cursor, true);
        }
        cursor->LeaveChild();
    }
    return true;
}

bool vylScene::CheckState(qrXML* cursor) const {
    if (!cursor) return false;
    if (!cursor->EnterChild("Layer")) return true;
    bool ok = true;
    do {
        if (!cursor->EnterFirstChild()) continue;
        do {
            // An element of a type nobody builds restores only an object that never had a live
            // one: its own definition, as the story gave it.
            const std::string type = cursor->GetName();
            // A registered type is accepted without looking for the object, since one the scene
            // lacks can be made from its element. The first element that fails ends both loops,
            // and the cursor is still brought back to where it was.
            if (qrObjectTypeRegistry::IsRegistered(type)) continue;
            const vylObject* found = FindObjectByUID(cursor->ReadInt("uid", 0));
            ok = found && found->GetTypeName() == type;
        } while (ok && cursor->NextElement());
        cursor->LeaveChild();
    } while (ok && cursor->NextSibling("Layer"));
    cursor->LeaveChild();
    return ok;
}

bool vylScene::LoadState(qrXML* cursor) {
    if (!cursor) return false;
    if (!cursor->EnterChild("Layer")) return true;
    bool restored = true;
    std::size_t used = CountedObjects();
    std::size_t leftOut = 0;
    const vylSavedLayers names(*this);
    // The scene's objects by uid, found once rather than a walk over every layer for each saved
    // object: the first in drawing order, as FindObjectByUID finds it. One taken away meanwhile
    // is looked up again.
    std::unordered_map<std::int32_t, qrWeakRef<vylObject>> objects;
    // Emplace keeps the entry already there, so of two objects with the same uid the one drawn
    // first stays, in agreement with FindObjectByUID.
    ForEachObject([&objects](vylObject* object) { objects.emplace(object->GetUID(), object); });
    const auto find = [this, &objects](std::int32_t uid) -> vylObject* {
        const auto known = objects.find(uid);
        if (known == objects.end()) return nullptr;
        vylObject* object = known->second.Get();
        // Restoring one object may change others, so a remembered one counts only while it is
        // alive, still has this uid and is still in a layer. Otherwise the scene is searched as it
        // stands now.
        if (object && object->GetUID() == uid && object->GetLayer()) return object;
        return FindObjectByUID(uid);
    };
    do {
        vylSceneLayer* target = names.Named(*cursor);
        unsigned position = 0;
        if (!cursor->EnterFirstChild()) continue;
        do {
            vylObject* found = find(cursor->ReadInt("uid", 0));
            // An object the scene holds is restored even when its saved layer is unknown. A new
            // one needs a layer to go into and is passed over without it.
            if (!found && !target) continue;
            // Counted before anything is made of it.
            const std::size_t count = vylObjectDefinition::CountSceneObjects(*cursor);
            const std::size_t own = found ? found->GetSceneObjectCount() : 0;
            // What the object holds now is taken off first, because its saved state replaces it.
            // With a bound of 100, 95 used, 10 held by the object and 12 saved, the others are 85,
            // 12 fits in the 15 left, and the new total is 97. When it does not fit, its present
            // 10 are counted back in.
            std::size_t others = used - own;
            const bool fits = MakeRoom(count, others, "the saved game");
            used = others + (fits ? count : own);
            if (!fits) {
                ++leftOut;
                // An object that stays as it is still takes its place in the layer, so new objects
                // saved after it go in behind it. For a saved list of a held, a new and a held
                // object, the new one is inserted at 1 and the count ends at 3.
                if (found) ++position;
                continue;
            }
            if (found) {
                // One failure makes the result false but does not stop the load: the elements
                // after it are still restored.
                if (!found->RestoreFromElement(cursor)) restored = false;
                ++position;
                continue;
            }
            auto object = std::make_unique<vylObject>();
            if (!object->Load(cursor)) continue;
            object->CreateInstance(true);
            vylObject* added = object.release();
            target->InsertObjectAt(added, position++);
            // Remembered so that a later element with the same uid restores this object instead of
            // making another.
            objects.emplace(added->GetUID(), added);
            added->BindScripts();
        } while (cursor->NextElement());
        cursor->LeaveChild();
    } while (cursor->NextSibling("Layer"));
    cursor->LeaveChild();
    if (leftOut > 0)
        qrDebug::Instance()->Warning(
            "Scene: the saved game holds more objects than a scene may (%zu): %zu of its "
            "objects are not restored",
            gMaxSceneObjects, leftOut);
    return restored;
}

void vylScene::RestoreLayerOrder(qrXML* cursor) {
    if (!cursor || !cursor->EnterChild("Layer")) return;
    const vylSavedLayers names(*this);
    std::vector<vylSceneLayer*> saved;
    std::unordered_set<const vylSceneLayer*> met;
    do {
        vylSceneLayer* layer = names.Named(*cursor);
        // ArrangeLayers needs each layer at most once, since it moves a slot out for each entry. A
        // layer listed again keeps the place of its first mention.
        if (layer && met.insert(layer).second) saved.push_back(layer);
    } while (cursor->NextSibling("Layer"));
    cursor->LeaveChild();
    ArrangeLayers(saved);
}

// ---------------------------------------------------------------- layers

vylSceneLayer* vylScene::GetLayerByIndex(unsigned index) const {
    return index < layers_.size() ? layers_[index].layer : nullptr;
}

vylSceneLayer* vylScene::GetLayer(const std::string& name) const {
    for (const LayerSlot& slot : layers_)
        if (slot.layer->GetName() == name) return slot.layer;
    return nullptr;
}

vylSceneLayer* vylScene::GetLayerByUID(std::int32_t uid) const {
    for (const LayerSlot& slot : layers_)
        if (slot.layer->GetUID() == uid) return slot.layer;
    return nullptr;
}

std::vector<vylSceneLayer*> vylScene::GetLayersAsRead() const {
    std::vector<const LayerSlot*> read;
    for (const LayerSlot& slot : layers_)
        read.push_back(&slot);
    std::sort(read.begin(), read.end(),
              [](const LayerSlot* a, const LayerSlot* b) { return a->read < b->read; });
    std::vector<vylSceneLayer*> layers;
    for (const LayerSlot* slot : read)
        layers.push_back(slot->layer);
    return layers;
}

int vylScene::GetLayerOrder(const vylSceneLayer* layer) const {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].layer == layer) return static_cast<int>(i);
    return -1;
}

int vylScene::GetLayerOrderByName(const std::string& name) const {
    // An unknown name gives a null layer, which matches no slot as AppendLayer takes no null, so
    // the answer is -1.
    return GetLayerOrder(GetLayer(name));
}

void vylScene::OrderLayer(vylSceneLayer* layer, unsigned index) {
    // The index is the place the layer ends up at, counted with the layer itself taken out. For A,
    // B, C, moving A to 2 leaves B, C and then inserts at 2, giving B, C, A. An index past the
    // last layer changes nothing.
    if (!layer || index >= layers_.size()) return;
    const int current = GetLayerOrder(layer);
    if (current < 0) return;
    LayerSlot slot = std::move(layers_[static_cast<std::size_t>(current)]);
    layers_.erase(layers_.begin() + current);
    const std::size_t position = std::min<std::size_t>(index, layers_.size());
    layers_.insert(layers_.begin() + static_cast<std::ptrdiff_t>(position), std::move(slot));
    PlaceDrawings();
}

void vylScene::ArrangeLayers(const std::vector<vylSceneLayer*>& order) {
    std::unordered_map<const vylSceneLayer*, std::size_t> position;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        position.emplace(layers_[i].layer, i);
    std::vector<std::size_t> now;
    for (const vylSceneLayer* layer : order)
        now.push_back(position.at(layer));
    // The places the given layers hold now, sorted, are dealt out again in the order given. For A,
    // B, C, D and an order of D, B, the places held are 3 and 1; D takes 1 and B takes 3, giving
    // A, D, C, B. A layer the scene does not list makes the lookup above throw.
    std::vector<std::size_t> places = now;
    std::sort(places.begin(), places.end());
    if (places == now) return;
    // The slots are moved out before any is put back, since writing one straight into its new
    // place would overwrite another still waiting to move, along with the layer it owns.
    std::vector<LayerSlot> taken;
    for (const std::size_t at : now)
        taken.push_back(std::move(layers_[at]));
    for (std::size_t i = 0; i < places.size(); ++i)
        layers_[places[i]] = std::move(taken[i]);
    PlaceDrawings();
}

void vylScene::PlaceDrawings() {
    if (root_) {
        std::vector<qrObject*> containers;
        for (const LayerSlot& slot : layers_) {
            qrObject* container = slot.layer->GetRoot();
            // A shared layer's container may stand under another stage, and a live object below
            // may have been moved elsewhere; only children of the parent being arranged are handed
            // to it.
            if (container && container->GetParent() == root_) containers.push_back(container);
        }
        root_->ArrangeChildren(containers);
    }
    if (qrObject* container = container_.Get()) {
        std::vector<qrObject*> drawn;
        ForEachObject([container, &drawn](const vylObject* object) {
            qrObject* live = object->GetInstance();
            if (live && live->GetParent() == container) drawn.push_back(live);
        });
        container->ArrangeChildren(drawn);
    }
}

vylSceneLayer* vylScene::GetDefaultLayer() {
    if (defaultLayer_ && !defaultLayer_->IsLocked()) return defaultLayer_;
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        if (it->layer->IsLocked()) continue;
        // The pick replaces the cached layer, so unlocking the former default later does not make
        // it the default again.
        defaultLayer_ = it->layer;
        return defaultLayer_;
    }
    return nullptr;
}

// ---------------------------------------------------------------- objects

std::size_t vylScene::GetSceneObjectCount() const {
    std::size_t count = 0;
    for (const LayerSlot& slot : layers_)
        count += slot.layer->GetSceneObjectCount();
    return count;
}

std::size_t vylScene::CountedObjects() const {
    const vylStoryManager* story = vylStoryManager::Current();
    // With a story running the stage does the counting, so other things standing with this scene
    // use up the same bound; without one, the scene counts just its own layers.
    return story ? story->OnStage().CountedWith(*this) : GetSceneObjectCount();
}

bool vylScene::MakeRoom(std::size_t count, std::size_t& used, const std::string& what) {
    if (count <= RoomAfter(used)) return true;
    vylStoryManager* story = vylStoryManager::Current();
    if (!story) return false;
    // The stage is asked for no more than what is missing: with a bound of 100, 95 used and 10 to
    // add, that is 5. What it gives back is taken off `used`, which the caller goes on counting
    // with, and never takes it below zero.
    used -= std::min(used, story->OnStage().EndFadingFor(*this, what, count - RoomAfter(used)));
    return count <= RoomAfter(used);
}

bool vylScene::Admits(const vylObject& object) {
    std::size_t used = CountedObjects();
    if (MakeRoom(object.GetSceneObjectCount(), used, "the object \"" + object.GetName() + "\"")) return true;
    // The flag silences the line, not the check: room is looked for again on each call, so an
    // object refused once may be admitted later.
    if (refusalLogged_) return false;
    refusalLogged_ = true;
    const vylStoryManager* story = vylStoryManager::Current();
    const std::string with = story ? story->OnStage().StandingWith(*this) : std::string();
    qrDebug::Instance()->Warning("Scene: the object \"%s\" is not added: the scene would hold more objects "
                                 "than it may (%zu%s%s)",
                                 object.GetName().c_str(), gMaxSceneObjects, with.empty() ? "" : ", with ",
                                 with.c_str());
    return false;
}

bool vylScene::AddObject(vylObject* object, bool anyLayer) {
    vylSceneLayer* target = GetDefaultLayer();
    if (!target && anyLayer && !layers_.empty()) target = layers_.back().layer;
    // Admits comes last because it can end fading screens and write to the log, which a null
    // object or a layer not on stage must not cause.
    if (!object || !target || !Shows(*target) || !Admits(*object)) return false;
    target->AddObject(object);
    // Called once the layer holds the object, because the place in the container is worked out
    // from the object's place in the layers.
    ShowInContainer(*object);
    NotifyScene(vylSceneNotifier::kObjectAdded, nullptr);
    return true;
}

bool vylScene::AddObjectToLayer(vylObject* object, vylSceneLayer& layer, bool top) {
    if (!object || !Shows(layer) || !Admits(*object)) return false;
    layer.AddObject(object);
    // Has to come before the object is shown, or its live object would be placed as if it were
    // still on top of the layer.
    if (!top) layer.MoveObjectToBack(object);
    ShowInContainer(*object);
    return true;
}

bool vylScene::Shows(const vylSceneLayer& layer) const {
    return container_ || layer.GetRoot();
}

void vylScene::ShowInContainer(vylObject& object) {
    qrObject* container = container_.Get();
    qrObject* live = object.GetInstance();
    if (!container || !live) return;
    // A shared layer may have put it into its container on the page's stage.
    if (qrObject* parent = live->GetParent()) parent->RemoveChild(live, false);
    // The nearest object before this one, in drawing order, whose live object is in the container.
    // If that is child 1, the new one goes in at 2, under whatever was drawn after it. With none
    // before it, the search finds nothing and it goes in at 0, behind the rest.
    const qrObject* before = nullptr;
    bool reached = false;
    ForEachObject([&](const vylObject* other) {
        reached = reached || other == &object;
        const qrObject* drawn = other->GetInstance();
        if (!reached && drawn && drawn->GetParent() == container) before = drawn;
    });
    const std::vector<qrObject*>& children = container->GetChildren();
    const auto at = std::find(children.begin(), children.end(), before);
    container->InsertChild(live,
                           at == children.end() ? 0u : static_cast<unsigned>(at - children.begin()) + 1u);
}

bool vylScene::RemoveObject(vylObject* object, bool destroy) {
    for (const LayerSlot& slot : layers_) {
        if (!slot.layer->RemoveObject(object, destroy)) continue;
        // Sent after the removal and without the object, which may no longer exist when `destroy`
        // was asked for.
        NotifyScene(vylSceneNotifier::kObjectRemoved, nullptr);
        return true;
    }
    return false;
}

vylObject* vylScene::FindObject(const std::string& name) const {
    if (name.empty()) return nullptr;
    // Searches from the bottom layer up, so of two objects with one name the lower is found;
    // FindObjectAt goes the other way, since a point belongs to what is drawn on top.
    for (const LayerSlot& slot : layers_)
        if (vylObject* found = slot.layer->FindObjectByName(name)) return found;
    return nullptr;
}

vylObject* vylScene::FindObjectByUID(std::int32_t uid) const {
    if (uid == -1) return nullptr;
    for (const LayerSlot& slot : layers_)
        if (vylObject* found = slot.layer->FindObjectByUID(uid)) return found;
    return nullptr;
}

void vylScene::CollectObjects(const std::string& typeName, std::list<vylObject*>& out) const {
    ForEachObject([&](vylObject* object) {
        if (typeName.empty() || object->IsA(typeName.c_str())) out.push_back(object);
    });
}

void vylScene::CollectObjectsByName(const std::string& name, std::list<vylObject*>& out) const {
    ForEachObject([&](vylObject* object) {
        if (object->GetName() == name) out.push_back(object);
    });
}

void vylScene::CollectObjectsInRect(const qrRectF& rect, std::list<vylObject*>& out) const {
    for (const LayerSlot& slot : layers_)
        if (!slot.layer->IsLocked()) slot.layer->CollectObjectsInRect(rect, out);
}

vylObject* vylScene::FindObjectAt(float x, float y) const {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        if (it->layer->IsLocked()) continue;
        if (vylObject* hit = it->layer->ObjectAt(x, y)) return hit;
    }
    return nullptr;
}

// ---------------------------------------------------------------- agents

void vylScene::RegisterAgent(vylAgentRole role, qrObject* object) {
    for (vylSceneAgent& agent : agents_) {
        if (agent.object != object) continue;
        // An object holds one role at a time. Registering it again changes the role in place, so
        // it keeps its position in the list, and FindAgent returns the first that matches.
        agent.role = role;
        return;
    }
    if (object) agents_.push_back(vylSceneAgent{role, object});
}

void vylScene::UnregisterAgent(qrObject* object) {
    const auto it = std::find_if(agents_.begin(), agents_.end(),
                                 [object](const vylSceneAgent& agent) { return agent.object == object; });
    if (it != agents_.end()) agents_.erase(it);
}

qrObject* vylScene::FindAgent(vylAgentRole role, const char* typeName) const {
    for (const vylSceneAgent& agent : agents_) {
        if (agent.role != role) continue;
        if (!agent.object || !typeName || agent.object->IsA(typeName)) return agent.object;
    }
    return nullptr;
}

void vylScene::CollectAgents(vylAgentRole role, std::list<qrObject*>& out) const {
    for (const vylSceneAgent& agent : agents_)
        if (agent.role == role) out.push_back(agent.object);
}

// ---------------------------------------------------------------- the live form

void vylScene::BroadcastObjectEvent(int kind, float dt) {
    ForEachObject([kind, dt](vylObject* object) {
        switch (kind) {
        case kFireCreate:
            object->FireCreate();
            break;
        case kFireDestroy:
            object->FireDestroy();
            break;
        case kUpdate:
            object->Update(dt);
            break;
        default:
            break;
        }
    });
}

bool vylScene::Fits(const vylObject& object, std::size_t& used, std::size_t room) {
    const std::size_t count = object.GetSceneObjectCount();
    // leftOut_ doubles as the latch that ends the build, so it must be 0 when a build starts. With
    // room for 10 and objects of 4, 8 and 3, the 4 is taken, the 8 does not fit in 6, and the 3 is
    // refused as well though it would fit; leftOut_ ends at 2. `used` never passes `room`, so the
    // subtraction cannot wrap.
    if (leftOut_ == 0 && count <= room - used) {
        used += count;
        return true;
    }
    ++leftOut_;
    return false;
}

bool vylScene::Instantiate(qrObject* container, bool detach, std::size_t room) {
    if (!container) return false;
    container->RemoveAllChildren(true);
    if (detach) {
        DetachObjectInstances();
        // The old live objects may live on (a closed screen fading out); the dialogue must
        // never write into them. The new ones register as they are built.
        agents_.clear();
        // Set after DetachObjectInstances, which resets it. From here on Shows lets objects be
        // added, and ShowInContainer places them among these children.
        container_ = container;
        refusalLogged_ = false;
    }
    leftOut_ = 0;
    std::size_t used = 0;
    ForEachObject([this, container, detach, room, &used](vylObject* object) {
        if (!Fits(*object, used, room)) return;
        qrObject* live = BuildLive(*object, detach);
        if (!live) return;
        object->BindScripts();
        container->AddChild(live);
    });
    // True even when objects were left out or failed to build; GetLeftOut counts just those that
    // did not fit.
    return true;
}

bool vylScene::BuildStage(qrObject* root, std::size_t room) {
    // Taken before the check, so a null root makes the scene forget its stage while its objects
    // and agents are left alone.
    root_ = root;
    if (!root) return false;
    refusalLogged_ = false;
    leftOut_ = 0;
    std::size_t used = 0;
    root->RemoveAllChildren(true);
    DetachObjectInstances();
    agents_.clear();
    // Observers hear this when the objects have let go of their live objects and the agents are
    // forgotten, but before any new container exists. The second notification comes once the stage
    // is complete and staged_ is set.
    NotifyScene(vylSceneNotifier::kStageCleared, nullptr);

    const qrVector2 size = root->GetSize();
    const qrVector2 centre{size.x / 2.0f, size.y / 2.0f};
    for (const LayerSlot& slot : layers_) {
        auto* container = new qrActiveContainer();
        container->SetName(slot.layer->GetName());
        container->SetSize(size);
        container->SetPosition(centre);
        container->SetPivot(centre);
        container->SetClipping(false);
        // The layer keeps it while the page stands.
        container->SetPinned(true);
        root->AddChild(container);
        // From now on Shows accepts objects for this layer, and PlaceDrawings can find its
        // container under the root.
        slot.layer->SetRoot(container);
        for (const auto& object : slot.layer->GetObjects()) {
            if (!Fits(*object, used, room)) continue;
            qrObject* live = BuildLive(*object, true);
            if (!live) continue;
            object->BindScripts();
            container->AddChild(live);
        }
    }
    staged_ = true;
    NotifyScene(vylSceneNotifier::kStageBuilt, nullptr);
    return true;
}

void vylScene::CollectPictures(qrPictureCollector& pictures) const {
    ForEachObject([&pictures](const vylObject* object) { object->CollectPictures(pictures); });
}

void vylScene::DetachObjectInstances() {
    container_.Reset();
    ForEachObject([](vylObject* object) {
        // This includes the objects of shared layers, even if another scene on stage draws them;
        // DetachOwnInstances is the one that spares them.
        object->AttachInstance(nullptr, false);
        object->ReleaseScripts();
    });
}

void vylScene::DetachOwnInstances() {
    container_.Reset();
    for (const LayerSlot& slot : layers_) {
        if (!slot.owned) continue;
        for (const auto& object : slot.owned->GetObjects()) {
            object->AttachInstance(nullptr, false);
            object->ReleaseScripts();
        }
    }
}

void vylScene::ReleaseInstances() {
    for (const LayerSlot& slot : layers_)
        slot.layer->SetRoot(nullptr);
    DetachObjectInstances();
}

void vylScene::SyncDefinitions() {
    // Sent before the capture, so what an observer changes on the live objects in answer still
    // reaches the definitions.
    vylPropertyChangeNotifier::Instance()->Notify(&qrObserver<vylPropertyChangeNotifier>::OnSceneUnloaded);
    ForEachObject([](vylObject* object) { object->CaptureDefinition(0); });
}
