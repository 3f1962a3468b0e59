// Scene layers: their XML, the object list with its uid map, order and lookups.
#include "story/vylSceneLayer.h"

#include <algorithm>
#include <cmath>

#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrMatrix.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"
#include "story/vylOrientedRect.h"
#include "story/vylSceneNotifier.h"
#include "story/vylStoryManager.h"

namespace {

// The live object's outline in scene coordinates.
vylOrientedRect Outline(const qrObject& live) {
    // The four corners run round the rectangle in order and go through the world matrix one by
    // one, so a turned or scaled object keeps its true shape instead of a box around it. The axes
    // are computed last because they belong to the finished corners.
    qrMatrix world;
    live.GetWorldMatrix(world);
    const qrVector2 size = live.GetSize();
    const qrVector2 local[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
    vylOrientedRect outline;
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR2 in(local[i].x, local[i].y);
        D3DXVECTOR2 out;
        D3DXVec2TransformCoord(&out, &in, &world);
        outline.corners[i] = qrVector2{out.x, out.y};
    }
    outline.ComputeAxes();
    return outline;
}

} // namespace

vylSceneLayer::vylSceneLayer() : vylSceneLayer(std::string()) {}

vylSceneLayer::vylSceneLayer(const std::string& name)
    : name_(name), uid_(static_cast<std::int32_t>(RandomUInt32())) {}

vylSceneLayer::~vylSceneLayer() {
    // Ended before the objects go, so weak references already see the layer as gone while its
    // objects are being deleted.
    lifetime_.End();
    Clear();
}

void vylSceneLayer::Clear() {
    // The map holds bare pointers into the list, so it is emptied before the objects are deleted.
    // The layer's name, uid, flags and root stay as they are, and no removal is announced from
    // here.
    uidMap_.clear();
    sceneObjects_ = 0;
    // Out of the list before they go, so nothing finds a deleted object through the layer.
    Objects objects;
    objects.swap(objects_);
    objects.clear();
}

std::int32_t vylSceneLayer::DerivedUID(std::uint32_t seed, std::uint32_t index) {
    // A 32-bit FNV-1a hash over eight bytes: the four of the seed, then the four of the index,
    // lowest byte first whatever the machine's byte order. The multiplication wraps by design.
    // Another constant or byte order would give other uids, and saved games would no longer find
    // objects that were read without one.
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t value : {seed, index}) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (value >> shift) & 0xFFu;
            hash *= 16777619u;
        }
    }
    auto uid = static_cast<std::int32_t>(hash);
    // Both reserved values become 1, so two different inputs can end in the same uid; Insert sorts
    // out such a clash.
    if (uid == 0 || uid == -1) uid = 1;
    return uid;
}

// ---------------------------------------------------------------- XML

std::size_t vylSceneLayer::Load(qrXML* cursor, bool withObjects, std::uint32_t uidSeed, std::size_t room) {
    // Null is turned away before Clear, so the layer keeps its content. With a cursor the old
    // objects go in either case, even when withObjects is false.
    if (!cursor) return 0;
    Clear();
    name_ = cursor->ReadString("name", "Untitled layer");
    locked_ = cursor->ReadBool("locked", false);
    closed_ = cursor->ReadBool("closed", false);
    significant_ = cursor->ReadBool("significant", false);
    // Without the attribute the layer keeps the uid it has, at first the random one from its
    // constructor.
    if (cursor->HasAttribute("uid")) uid_ = cursor->ReadInt("uid", 0);
    if (!withObjects || !cursor->EnterFirstChild()) return 0;
    std::uint32_t index = 0;
    std::size_t leftOut = 0;
    // A continue in this loop still runs NextElement, so skipped elements are passed over. With
    // room 10 and objects that make 4, 5, 3 and 1, the first two bring the sum to 9, the third
    // would make 12 and is left out, and the fourth is left out too although it would fit: the
    // result is 2.
    do {
        // Counted before anything is made of it; past the first left out, only counted.
        if (leftOut || sceneObjects_ + vylObjectDefinition::CountSceneObjects(*cursor) > room) {
            ++leftOut;
            continue;
        }
        auto object = std::make_unique<vylObject>();
        const bool hasUid = cursor->HasAttribute("uid");
        if (!object->Load(cursor)) continue;
        // The uid must be set before AddObject, which files the object in the map under it. The
        // index counts every object that loaded, also those with a uid of their own, but not those
        // that failed: if the second of three has its own, the others derive from 0 and 2.
        if (!hasUid) object->SetUID(DerivedUID(uidSeed, index));
        ++index;
        AddObject(object.release());
    } while (cursor->NextElement());
    cursor->LeaveChild();
    return leftOut;
}

bool vylSceneLayer::Save(qrXML* cursor, bool withUid) const {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    // Flags are written only when true, which matches Load reading a missing one as false.
    cursor->WriteBoolIfTrue("locked", locked_);
    cursor->WriteBoolIfTrue("closed", closed_);
    cursor->WriteBoolIfTrue("significant", significant_);
    if (withUid) cursor->WriteInt("uid", uid_);
    for (const auto& object : objects_)
        object->Save(cursor, withUid);
    return true;
}

// ---------------------------------------------------------------- the list

vylSceneLayer::Objects::iterator vylSceneLayer::Find(const vylObject* object) {
    return std::find_if(objects_.begin(), objects_.end(),
                        [object](const auto& o) { return o.get() == object; });
}

vylSceneLayer::Objects::const_iterator vylSceneLayer::Find(const vylObject* object) const {
    return std::find_if(objects_.begin(), objects_.end(),
                        [object](const auto& o) { return o.get() == object; });
}

void vylSceneLayer::Insert(vylObject* object, std::size_t position) {
    // The object already in the layer keeps its uid and the newcomer gets another. In a layer of
    // three objects a second uid 7 becomes DerivedUID(7, 3), or DerivedUID(7, 4) if that is taken
    // as well, and so on until one is free. Nothing here is random, so the same objects added in
    // the same order get the same uids again.
    const auto taken = uidMap_.find(object->GetUID());
    if (taken != uidMap_.end() && taken->second != object) {
        const std::int32_t duplicate = object->GetUID();
        std::uint32_t attempt = static_cast<std::uint32_t>(objects_.size());
        std::int32_t uid = DerivedUID(static_cast<std::uint32_t>(duplicate), attempt);
        while (uidMap_.count(uid))
            uid = DerivedUID(static_cast<std::uint32_t>(duplicate), ++attempt);
        qrDebug::Instance()->Warning("Scene: object uid %d is used twice in layer '%s'; '%s' gets the uid %d",
                                     duplicate, name_.c_str(), object->GetName().c_str(), uid);
        object->SetUID(uid);
    }
    object->SetLayer(this);
    // RemoveObject subtracts the count the object has at that time, so a change in between has to
    // come in through RecountObject or the sum drifts.
    sceneObjects_ += object->GetSceneObjectCount();
    position = std::min(position, objects_.size());
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(position),
                    std::unique_ptr<vylObject>(object));
    uidMap_[object->GetUID()] = object;
}

void vylSceneLayer::AddObject(vylObject* object) {
    if (!object) return;
    Insert(object, objects_.size());
    if (root_ && object->GetInstance()) root_->AddChild(object->GetInstance());
}

void vylSceneLayer::InsertObjectAt(vylObject* object, unsigned index) {
    if (!object) return;
    Insert(object, index);
    if (root_ && object->GetInstance()) root_->InsertChild(object->GetInstance(), index);
}

bool vylSceneLayer::RemoveObject(vylObject* object, bool destroy) {
    const auto it = Find(object);
    if (it == objects_.end()) return false;
    // Screens over the page may draw a shared object with live objects of their own.
    if (shared_)
        if (vylStoryManager* story = vylStoryManager::Current()) story->LetGoOf(*object);
    // Ownership moves out before the erase, which would otherwise delete the object while the
    // steps below still use it.
    std::unique_ptr<vylObject> owned = std::move(*it);
    objects_.erase(it);
    const auto mapped = uidMap_.find(object->GetUID());
    if (mapped != uidMap_.end() && mapped->second == object) uidMap_.erase(mapped);
    sceneObjects_ -= object->GetSceneObjectCount();
    object->SetLayer(nullptr);
    // With false the live object only leaves its parent; the notice and DestroyInstance below
    // still need it.
    if (root_ && object->GetInstance()) root_->RemoveChild(object->GetInstance(), false);
    if (!destroy) {
        owned.release(); // the caller's now
        return true;
    }
    // Announced before the instance is destroyed, so observers get a pointer that is still good.
    // The story object itself is deleted when owned goes out of scope at the return.
    vylSceneNotifier::Instance()->Notify(&qrObserver<vylSceneNotifier>::OnSceneChanged,
                                         static_cast<int>(vylSceneNotifier::kObjectRemoved),
                                         static_cast<qrObject*>(object->GetInstance()));
    object->DestroyInstance();
    return true;
}

void vylSceneLayer::MoveObjectToFront(vylObject* object) {
    const auto it = Find(object);
    if (it == objects_.end()) return;
    // Shifts the objects behind it down by one and keeps their order: moving B in A, B, C, D gives
    // A, C, D, B.
    std::rotate(it, it + 1, objects_.end());
    RebuildRenderOrder();
}

void vylSceneLayer::MoveObjectToBack(vylObject* object) {
    const auto it = Find(object);
    if (it == objects_.end()) return;
    // The mirror case: moving C in A, B, C, D gives C, A, B, D.
    std::rotate(objects_.begin(), it, it + 1);
    RebuildRenderOrder();
}

bool vylSceneLayer::SetObjectOrder(vylObject* object, unsigned index) {
    if (!object || index >= objects_.size()) return false;
    const auto it = Find(object);
    if (it == objects_.end()) return false;
    std::unique_ptr<vylObject> owned = std::move(*it);
    objects_.erase(it);
    // The index counts in the list without the object: A moved to 2 in A, B, C, D is put into B,
    // C, D and gives B, C, A, D.
    const std::size_t position = std::min<std::size_t>(index, objects_.size());
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(position), std::move(owned));
    RebuildRenderOrder();
    return true;
}

void vylSceneLayer::RebuildRenderOrder() {
    if (!root_) return;
    for (const auto& object : objects_) {
        qrObject* live = object->GetInstance();
        // Taken into the root, one of them would have two parents.
        if (!live || live->GetParent() != root_) continue;
        // Each live object is taken out and added again at the end, so after the whole pass the
        // root's children stand in list order.
        root_->RemoveChild(live, false);
        root_->AddChild(live);
    }
}

int vylSceneLayer::IndexOfObject(const vylObject* object) const {
    const auto it = Find(object);
    return it == objects_.end() ? -1 : static_cast<int>(it - objects_.begin());
}

// ---------------------------------------------------------------- lookups

vylObject* vylSceneLayer::ObjectAt(float x, float y) const {
    // Scripts ask at any point: one that is no number lies on no object, and one past the pixel
    // reach is looked up at its edge.
    if (std::isnan(x) || std::isnan(y)) return nullptr;
    const int px = TruncateToPixels(x);
    const int py = TruncateToPixels(y);
    // Walks from the end of the list because the last object is drawn topmost, so the first hit is
    // the one on top.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        const qrObject* live = (*it)->GetInstance();
        if (live && live->HitTest(px, py)) return it->get();
    }
    return nullptr;
}

vylObject* vylSceneLayer::FindObjectByName(const std::string& name) const {
    const std::string wanted = ToLowerCopy(name);
    // Goes from the back of the drawing order to the front, so of several objects with the same
    // name the one drawn lowest is found.
    for (const auto& object : objects_) {
        const qrObject* live = object->GetInstance();
        if (live && ToLowerCopy(live->GetName()) == wanted) return object.get();
    }
    return nullptr;
}

vylObject* vylSceneLayer::FindObjectByUID(std::int32_t uid) const {
    // Unlike the search by name, this also finds objects that have no live object at present.
    const auto it = uidMap_.find(uid);
    return it == uidMap_.end() ? nullptr : it->second;
}

void vylSceneLayer::CollectObjectsInRect(const qrRectF& rect, std::list<vylObject*>& out) const {
    // The rectangle becomes an oriented one so that it can be tested against turned outlines.
    // Matches are appended, and what the list already holds stays.
    vylOrientedRect query = vylOrientedRect::FromRect(rect);
    query.ComputeAxes();
    for (const auto& object : objects_) {
        const qrObject* live = object->GetInstance();
        if (live && vylOrientedRect::Overlaps(query, Outline(*live))) out.push_back(object.get());
    }
}

void vylSceneLayer::SyncDefinitions() {
    for (const auto& object : objects_)
        object->CaptureDefinition(0);
}
