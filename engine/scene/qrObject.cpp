// The scene object's tree, update walk, modifiers, transform, world queries and rendering.
// Its XML, sockets and property sheets live in qrObjectSettings.cpp.
#include "scene/qrObject.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "assets/qrShape.h"
#include "assets/qrTexture.h"
#include "core/qrAssert.h"
#include "core/qrDebug.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDirectXDevice.h"
#include "scene/modifiers/qrObjectModifier.h"

namespace {

// Runs a tree of drawable objects. children_ gives the order of updating and drawing, owned_ and
// linked_ tell the children this object deletes from those it borrows, and behindChildren_ repeats
// those drawn before it; changes to the tree must keep these lists in step. A frame updates the
// children, carries out queued removals, then updates the modifiers, while gRunning records what
// is executing. Layout given relative to a parent is resolved again when the object is attached or
// the parent resized. Rendering composes each transform onto the device's world matrix and puts
// the device state back afterwards.
template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void EraseAll(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The index of `item` in `list`, or the list's size when it is not there.
template <class T>
std::size_t IndexOf(const std::vector<T*>& list, const T* item) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

template <class T>
std::size_t IndexOf(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    // Entries already reset are null and match no live item, which RemoveAllChildren relies on
    // while it deletes in place.
    const auto found = std::find_if(list.begin(), list.end(),
                                    [item](const std::unique_ptr<T>& owned) { return owned.get() == item; });
    return static_cast<std::size_t>(found - list.begin());
}

// The items of `order` that `list` holds take the places they hold there together, in the order
// given; the others stay. An item given twice counts once, where it is first given.
template <class T>
void Arrange(std::vector<T*>& list, const std::vector<T*>& order) {
    // With the list A B C D and the order D B, the places collected are 1 and 3, and the result is
    // A D C B. Items the list does not hold are skipped.
    std::unordered_set<const T*> held;
    for (const T* item : order)
        held.insert(item);
    std::vector<std::size_t> places;
    std::unordered_set<const T*> listed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!held.count(list[i])) continue;
        places.push_back(i);
        listed.insert(list[i]);
    }
    std::size_t next = 0;
    // erase answers 1 the first time an item comes up and 0 after that, so a repeated item takes
    // no second place.
    for (T* item : order)
        if (listed.erase(item)) list[places[next++]] = item;
}

// Takes `item` out of the owning list and hands it over; null when the list does not hold it.
template <class T>
std::unique_ptr<T> Release(std::vector<std::unique_ptr<T>>& list, const T* item) {
    const std::size_t at = IndexOf(list, item);
    if (at >= list.size()) return nullptr;
    std::unique_ptr<T> owned = std::move(list[at]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return owned;
}

// Whether `object` is pinned, and so kept from being `done` (deleted, replaced): the holder that
// keeps it by pointer takes it away itself. Each refusal is one line of the log.
bool RefusedAsHeld(const qrObject& object, const char* done) {
    if (!object.IsPinned()) return false;
    qrDebug::Instance()->Warning("The %s \"%s\" is held where it stands by the player: it is not %s",
                                 object.GetTypeName(), object.GetName().c_str(), done);
    return true;
}

// What the frame is inside, innermost last: each object running and those holding it. Only
// compared, never followed: an entry may be gone by the time another scope asks.
std::vector<const qrObject*> gRunning;

} // namespace

qrObject::qrObject(qrObject* parent, std::string name) : name_(std::move(name)), parent_(parent) {
    device_ = qrDirectXDevice::CurrentDevice();
    D3DXMatrixIdentity(&savedWorld_);
    D3DXMatrixIdentity(&composedWorld_);
    D3DXMatrixIdentity(&scratch_);
    D3DXMatrixIdentity(&savedSizeWorld_);
    // Fills in the blend factors and colour operation as well as the mode, so PreRender has values
    // to set from the first frame.
    SetBlending(kBlendNormal);
}

qrObject::~qrObject() {
    // A reference reaching this object while its children go reads null already.
    lifetime_.End();
    // The children go first, while the modifiers and the texture are still there.
    qrObject::RemoveAllChildren(true);
    ClearModifiers(true);
    // The object may outlive the asset manager, so Instance is asked for only while one exists.
    if (texture_ && qrAssetManager::Exists()) qrAssetManager::Instance()->ReleaseRef(texture_);
    texture_ = nullptr;
}

bool qrObject::IsA(std::string_view type) const {
    return type == "Object";
}

// ---------------------------------------------------------------- tree

bool qrObject::IsChild(const qrObject* object) const {
    return object && Contains(children_, object);
}

bool qrObject::IsLinkedChild(const qrObject* object) const {
    return object && Contains(linked_, object);
}

void qrObject::CheckTree() const {
    // A child is either owned or borrowed, not both, so the two lists add up to the full one.
    QR_ASSERT(children_.size() == owned_.size() + linked_.size(),
              "children are the owned and the borrowed ones");
    // Sorted copies: a scene may hold many thousands of siblings, and this runs after every
    // update of a debug build.
    std::vector<const qrObject*> listed(children_.begin(), children_.end());
    std::sort(listed.begin(), listed.end());
    const auto listedHas = [&listed](const qrObject* child) {
        return std::binary_search(listed.begin(), listed.end(), child);
    };
    for (const std::unique_ptr<qrObject>& child : owned_) {
        QR_ASSERT(listedHas(child.get()), "an owned child is listed");
        // While heldFor_ is set, an owned child may name that object as its parent instead of this
        // one.
        QR_ASSERT(child->parent_ == this || (heldFor_ && child->parent_ == heldFor_),
                  "a child's parent is its parent");
    }
    for (const qrObject* child : linked_)
        QR_ASSERT(listedHas(child), "a borrowed child is listed");
    for (const qrObject* child : behindChildren_)
        QR_ASSERT(listedHas(child), "the behind-parent list lies within the children");
}

void qrObject::AttachChild(qrObject* child) {
    // Ownership is appended wherever the child stands in children_, so the two lists can differ in
    // order.
    owned_.emplace_back(child);
    if (child->IsBehindParent()) behindChildren_.push_back(child);
    child->parent_ = this;
    // Comes last, once the child is fully attached: a relative position or size is worked out from
    // this object's size.
    child->ResolveRelativeLayout(this);
}

qrObject* qrObject::AddChild(qrObject* child, bool atFront) {
    // Takes ownership, so the child must not be owned elsewhere, or two owners would delete it.
    // The front of the list is updated and drawn first, which puts the child beneath its later
    // siblings.
    if (!child) return nullptr;
    if (atFront)
        children_.insert(children_.begin(), child);
    else
        children_.push_back(child);
    AttachChild(child);
    return child;
}

qrObject* qrObject::InsertChild(qrObject* child, unsigned index) {
    if (!child) return nullptr;
    // With three children, index 1 makes the new one the second, and 3 or more appends it.
    if (index >= children_.size()) return AddChild(child, false);
    if (index == 0) return AddChild(child, true);
    children_.insert(children_.begin() + index, child);
    AttachChild(child);
    return child;
}

void qrObject::ForgetChild(const qrObject* child) {
    EraseAll(behindChildren_, child);
    EraseAll(pendingRemovals_, child);
}

void qrObject::ArrangeChildren(const std::vector<qrObject*>& order) {
    // Both lists need it: children behind the parent are drawn in the order of behindChildren_,
    // not of children_.
    Arrange(children_, order);
    Arrange(behindChildren_, order);
}

bool qrObject::RemoveChild(qrObject* child, bool destroy) {
    if (!child) return false;
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        EraseAll(behindChildren_, child);
        return false;
    }
    // Asked before any list is touched, so a refusal leaves the tree as it was. A borrowed child
    // is exempt, since letting it go deletes nothing.
    if (destroy && !IsLinkedChild(child) && RefusedAsHeld(*child, "deleted")) return false;
    EraseAll(behindChildren_, child);
    children_.erase(it);
    // A queued entry would outlive the child and could later match another object at its address.
    EraseAll(pendingRemovals_, child);
    // A borrowed child belongs to another object, parent pointer and all: it is only let go.
    if (IsLinkedChild(child)) {
        EraseAll(linked_, child);
        return true;
    }
    // From here `owned` alone holds the child: it is deleted on return, or released to the caller
    // as an object without a parent.
    std::unique_ptr<qrObject> owned = Release(owned_, child);
    if (destroy) return true; // deleted as `owned` goes
    owned.release();
    child->parent_ = nullptr;
    child->ResolveRelativeLayout(nullptr);
    return true;
}

void qrObject::LinkChild(qrObject* child) {
    // The child's parent pointer and layout are left alone. children_ holds a plain pointer, so
    // the link must be removed before the real owner deletes the child.
    if (!child) return;
    children_.push_back(child);
    linked_.push_back(child);
}

std::unique_ptr<qrObject> qrObject::LendChild(qrObject* child) {
    std::unique_ptr<qrObject> owned = Release(owned_, child);
    // The child stays in children_ and so keeps its place in updating and drawing; only its
    // ownership goes to the caller. Null is returned, and nothing changes, when this object does
    // not own it.
    if (owned) linked_.push_back(child);
    return owned;
}

void qrObject::QueueChildRemoval(qrObject* child) {
    if (!child || RefusedAsHeld(*child, "deleted")) return;
    // Carried out at the end of UpdateChildren, so a child can ask for its own deletion while its
    // Update is still running.
    pendingRemovals_.push_back(child);
}

void qrObject::DeleteHeld(qrObject* object) {
    if (!object) return;
    // Must come first, since RemoveChild refuses to delete a pinned child.
    object->SetPinned(false);
    if (qrObject* parent = object->GetParent())
        parent->RemoveChild(object, true);
    else
        delete object;
}

void qrObject::RemoveAllChildren(bool destroy) {
    pendingRemovals_.clear();
    behindChildren_.clear();
    linked_.clear();
    std::vector<std::unique_ptr<qrObject>> owned;
    owned.swap(owned_);
    if (!destroy) {
        // The list keeps its room: a canvas root is emptied and refilled every frame it draws.
        children_.clear();
        // Ownership passes to whoever still knows the children. Their parent pointers are not
        // cleared here, unlike in RemoveChild.
        for (std::unique_ptr<qrObject>& child : owned)
            child.release();
        return;
    }
    // Emptied before deleting, so nothing reached from a destructor sees stale entries; the
    // children go in the order they were listed. Owned children are in that order already
    // unless some were inserted or replaced, so each is looked for from where the last one was
    // found (one pass for thousands of siblings), and deleted in place.
    std::vector<qrObject*> listed;
    listed.swap(children_);
    std::size_t next = 0;
    for (qrObject* child : listed) {
        // With owned A B C listed as C A B, C is searched for and found at 2, A is searched for
        // and found at 0, and B is then met at 1 without a search.
        std::size_t at = next < owned.size() && owned[next].get() == child ? next : IndexOf(owned, child);
        if (at >= owned.size()) continue; // borrowed
        owned[at].reset();
        next = at + 1;
    }
}

qrObject* qrObject::ReplaceChild(qrObject* old, qrObject* replacement) {
    if (!old || !replacement) return nullptr;
    const auto it = std::find(children_.begin(), children_.end(), old);
    // Both checks come before any change, so a null answer means the tree is untouched and the
    // replacement still belongs to the caller.
    if (it == children_.end() || RefusedAsHeld(*old, "replaced")) return nullptr;
    // The old child belongs to the caller now: no list of this object may keep it, or it
    // would be drawn or removed after the caller freed it.
    const std::size_t behindSlot = IndexOf(behindChildren_, old);
    ForgetChild(old);
    EraseAll(linked_, old);
    Release(owned_, old).release();
    *it = replacement;
    owned_.emplace_back(replacement);
    if (replacement->IsBehindParent() && !Contains(behindChildren_, replacement)) {
        // With A, old, B behind the parent the slot is 1, so the replacement is drawn between A
        // and B as the old child was. The minimum keeps the slot inside the list, which may have
        // become shorter.
        const std::size_t slot = std::min(behindSlot, behindChildren_.size());
        behindChildren_.insert(behindChildren_.begin() + static_cast<std::ptrdiff_t>(slot), replacement);
    }
    replacement->parent_ = this;
    replacement->ResolveRelativeLayout(this);
    old->parent_ = nullptr;
    return old;
}

qrObject* qrObject::GetChild(unsigned index) const {
    const std::vector<qrObject*>& children = GetChildren();
    return index < children.size() ? children[index] : nullptr;
}

qrObject* qrObject::FindChild(const std::string& name) const {
    for (qrObject* child : GetChildren())
        if (child->GetName() == name) return child;
    return nullptr;
}

void qrObject::SetParent(qrObject* parent) {
    parent_ = parent;
    // With a null parent this does nothing, so the last resolved position and size stay.
    ResolveRelativeLayout(parent);
}

void qrObject::NotifyParent() {
    // The flag is up on this object, not on the parent, for as long as the parent reacts.
    layingOut_ = true;
    if (parent_) parent_->OnChildrenChanged();
    layingOut_ = false;
}

void qrObject::UpdateChildLayouts() {
    layingOut_ = true;
    // By index: a subclass reacting to its new size may add children.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->ResolveRelativeLayout(this);
    layingOut_ = false;
}

// ---------------------------------------------------------------- update

void qrObject::Update(float dt) {
    // Children run before this object's own modifiers, so a modifier sees them as they are after
    // this frame's update.
    UpdateChildren(dt);
    UpdateModifiers(dt);
#ifndef NDEBUG
    CheckTree();
#endif
}

void qrObject::UpdateChildren(float dt) {
    // By index and by identity: a child's update may add children, or move its siblings.
    for (std::size_t i = 0; i < children_.size();) {
        qrObject* child = children_[i];
        // Its holders are on the stack already when this object runs: the child alone joins.
        gRunning.push_back(child);
        child->Update(dt);
        gRunning.pop_back();
        // Usually still in its place; looking from the start every time would make a scene of
        // many siblings cost the square of their number.
        const std::size_t at = i < children_.size() && children_[i] == child ? i : IndexOf(children_, child);
        // If A at 0 puts X in front of itself, A is found at 1 and the walk goes on at 2, with X
        // waiting for the next frame. A child that is no longer listed leaves the index as it is,
        // because its successor has moved into that place.
        i = at < children_.size() ? at + 1 : i;
    }
    std::vector<qrObject*> removals;
    // Swapped out first, so a removal queued by a destructor goes into the empty list and waits
    // for the next update.
    removals.swap(pendingRemovals_);
    for (std::size_t i = 0; i < removals.size(); ++i) {
        qrObject* object = removals[i];
        // Compares addresses without following them. It skips children that have left the tree
        // since they were queued, and the nulls written below.
        if (!IsChild(object)) continue;
        // Later entries for the same object would point at freed memory.
        std::replace(removals.begin() + static_cast<std::ptrdiff_t>(i) + 1, removals.end(), object,
                     static_cast<qrObject*>(nullptr));
        RemoveChild(object, true);
    }
}

void qrObject::UpdateModifiers(float dt) {
    // A modifier's update may attach or remove others; each is found again by identity.
    for (std::size_t i = 0; i < modifiers_.size();) {
        // A plain pointer, because the vector may reallocate during the update and a reference
        // into it would then dangle.
        qrObjectModifier* modifier = modifiers_[i].get();
        const bool finished = modifier->Update(dt, this);
        // Usually still in its place: looking from the start for each one would make an object
        // of many modifiers cost the square of their number every frame.
        const std::size_t at =
            i < modifiers_.size() && modifiers_[i].get() == modifier ? i : IndexOf(modifiers_, modifier);
        // The index stays, as the next modifier has moved into this place.
        if (at >= modifiers_.size()) continue; // removed during its own update
        if (!finished) {
            i = at + 1;
            continue;
        }
        // Taken out of the list before OnDetach, so the callback can add or remove modifiers
        // without disturbing this one. It is deleted at the end of this pass.
        std::unique_ptr<qrObjectModifier> owned = std::move(modifiers_[at]);
        modifiers_.erase(modifiers_.begin() + static_cast<std::ptrdiff_t>(at));
        owned->OnDetach(this);
        i = at;
    }
}

// ---------------------------------------------------------------- running

qrObject::RunningScope::RunningScope(const qrObject* object) : depth_(gRunning.size()) {
    // Pushes the object and its ancestors up to the root, so IsRunning holds for the whole chain.
    // A null object pushes nothing.
    for (const qrObject* at = object; at; at = at->GetParent())
        gRunning.push_back(at);
}

qrObject::RunningScope::~RunningScope() {
    // Cuts back to the depth at entry, so scopes must end in the reverse order of their start.
    // UpdateChildren counts on this when it pops its own entry.
    gRunning.resize(depth_);
}

bool qrObject::IsRunning() const {
    return std::find(gRunning.begin(), gRunning.end(), this) != gRunning.end();
}

// ---------------------------------------------------------------- modifiers

void qrObject::AddModifier(qrObjectModifier* modifier, bool restoring, bool replaceSameKey) {
    if (!modifier) return;
    // Removes only the first modifier with this key, and does so before the new one is listed,
    // which would otherwise be a match itself.
    if (replaceSameKey) RemoveModifier(modifier->GetTypeKey());
    modifiers_.emplace_back(modifier);
    // Called once the modifier is in the list, so it can already be found by its key.
    modifier->OnAttach(this, restoring);
}

qrObjectModifier* qrObject::FindModifier(const std::string& key) const {
    for (const std::unique_ptr<qrObjectModifier>& modifier : modifiers_)
        if (modifier->GetTypeKey() == key) return modifier.get();
    return nullptr;
}

std::unique_ptr<qrObjectModifier> qrObject::TakeModifier(qrObjectModifier* modifier) {
    // A null or foreign pointer matches no entry, so the result is null and OnDetach is not
    // called.
    std::unique_ptr<qrObjectModifier> owned = Release(modifiers_, modifier);
    if (owned) owned->OnDetach(this);
    return owned;
}

bool qrObject::DetachModifier(qrObjectModifier* modifier) {
    // Releasing hands the modifier to the caller, who has to delete it; false means it was not
    // attached here.
    return TakeModifier(modifier).release() != nullptr;
}

bool qrObject::RemoveModifier(const std::string& key) {
    // The temporary owner deletes the modifier at the end of this statement, after OnDetach has
    // run.
    return TakeModifier(FindModifier(key)) != nullptr;
}

std::size_t qrObject::RemoveModifiers(const std::string& key) {
    std::vector<std::unique_ptr<qrObjectModifier>> removed;
    auto kept = modifiers_.begin();
    for (std::unique_ptr<qrObjectModifier>& modifier : modifiers_) {
        if (modifier->GetTypeKey() == key)
            removed.push_back(std::move(modifier));
        else
            *kept++ = std::move(modifier);
    }
    modifiers_.erase(kept, modifiers_.end());
    // Told only after the list is whole again, since OnDetach may look at it or change it. The
    // modifiers are deleted when `removed` goes out of scope.
    for (const std::unique_ptr<qrObjectModifier>& modifier : removed)
        modifier->OnDetach(this);
    return removed.size();
}

void qrObject::ClearModifiers(bool destroy) {
    std::vector<std::unique_ptr<qrObjectModifier>> modifiers;
    // Emptied first, so an OnDetach that looks at this object finds no modifiers, and the loop is
    // safe from changes to modifiers_.
    modifiers.swap(modifiers_);
    for (std::unique_ptr<qrObjectModifier>& modifier : modifiers) {
        modifier->OnDetach(this);
        if (destroy)
            modifier.reset();
        else
            modifier.release();
    }
}

// ---------------------------------------------------------------- appearance

void qrObject::SetColor(const qrColor& color) {
    color_ = color;
    Invalidate();
}

void qrObject::SetColorRGBA(float r, float g, float b, float a) {
    color_ = qrColor(r, g, b, std::clamp(a, 0.0f, 1.0f));
    Invalidate();
}

void qrObject::SetRGB(float r, float g, float b) {
    // Alpha is left as it was.
    color_.r = r;
    color_.g = g;
    color_.b = b;
    Invalidate();
}

void qrObject::SetOpacity(float alpha) {
    color_.a = std::clamp(alpha, 0.0f, 1.0f);
    Invalidate();
}

void qrObject::SetBlending(qrBlendingMode mode) {
    blending_ = mode;
    switch (mode) {
    case kBlendMultiply:
        // The picture is multiplied by the source colour: 0.8 under a source of 0.5 becomes 0.4,
        // and white changes nothing.
        sourceBlend_ = D3DBLEND_ZERO;
        destinationBlend_ = D3DBLEND_SRCCOLOR;
        colorOperation_ = D3DTOP_BLENDDIFFUSEALPHA;
        break;
    case kBlendAdditive:
        // The source, weighted by its alpha, is added to the picture: 0.6 at alpha 0.5 over 0.4
        // gives 0.7.
        sourceBlend_ = D3DBLEND_SRCALPHA;
        destinationBlend_ = D3DBLEND_ONE;
        colorOperation_ = D3DTOP_LERP;
        break;
    default:
        // Ordinary transparency, also used for any mode not named above: 0.6 at alpha 0.5 over 0.4
        // gives 0.5.
        sourceBlend_ = D3DBLEND_SRCALPHA;
        destinationBlend_ = D3DBLEND_INVSRCALPHA;
        colorOperation_ = D3DTOP_MODULATE;
        break;
    }
    OnBlendingChanged();
}

void qrObject::SetTexture(qrTexture* texture) {
    qrAssetManager* assets = qrAssetManager::Instance();
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot let its count reach zero in between.
    assets->AddRef(texture);
    assets->ReleaseRef(texture_);
    texture_ = texture;
    // The geometry is brought up to date by the next PreRender, not here.
    dirty_ = true;
}

void qrObject::SetShape(qrShape* shape) {
    // Null goes back to the plain unit quad, which is then no longer reported as a shape.
    if (!shape) {
        hasShape_ = false;
        geometry_.MakeUnitQuad();
        return;
    }
    geometry_.BuildFromPoints(shape->GetPoints(), shape->GetPrimitiveType());
    hasShape_ = true;
    shapeName_ = shape->GetName();
}

void qrObject::CollectAssets(qrAssetDependencies& assets) {
    if (SupportsShape() && !shapeName_.empty()) assets.AddAsset("Shape", shapeName_);
    for (qrObject* child : GetChildren())
        child->CollectAssets(assets);
}

bool qrObject::HasTexture() const {
    // The manager's null texture is a real object, yet counts as having none.
    return texture_ && texture_ != qrAssetManager::GetNullTexture();
}

// ---------------------------------------------------------------- transform

void qrObject::SetScale(float scale) {
    // A scale of zero would give a matrix without an inverse, which SceneToLocal needs, so a tiny
    // scale stands in for it.
    scale_ = scale == 0.0f ? 1e-8f : scale;
}

void qrObject::SetSizeXY(float width, float height) {
    // Rounded up to whole units: 10.2 by 5 becomes 11 by 5.
    size_ = {std::ceil(width), std::ceil(height)};
    // Resolved before OnResized, so a subclass reacting to the size already finds the matching
    // pivot.
    if (relativePivot_) pivotDimension_.Resolve(pivot_, size_);
    // An explicit size given to an object with a relative one is put into the dimension too,
    // unrounded.
    if (relativeSize_) sizeDimension_.SetAbsoluteComponents(width, height, 0.0f, 0.0f);
    OnResized(size_);
    // Children with a relative size come back through SetSizeXY, which carries the change down the
    // tree.
    UpdateChildLayouts();
}

void qrObject::SetRelativePosition(const qrDimension& position) {
    positionDimension_ = position;
    relativePosition_ = true;
    // Without a parent the dimension is only kept; ResolveRelativeLayout applies it once there is
    // one.
    if (parent_) positionDimension_.Resolve(position_, parent_->GetSize());
}

void qrObject::SetRelativeSize(const qrDimension& size) {
    sizeDimension_ = size;
    relativeSize_ = true;
    sizeUnset_ = false;
    if (!parent_) return;
    qrVector2 resolved;
    sizeDimension_.Resolve(resolved, parent_->GetSize());
    // Goes through SetSizeXY so that rounding, pivot and children follow.
    SetSizeXY(resolved.x, resolved.y);
}

void qrObject::SetRelativePivot(const qrDimension& pivot) {
    pivotDimension_ = pivot;
    relativePivot_ = true;
    // The pivot is relative to the object's own size, so it needs no parent, and SetSizeXY
    // resolves it again after a resize.
    pivotDimension_.Resolve(pivot_, size_);
}

void qrObject::ClearRelativePosition() {
    positionDimension_.ClearPercentFlags();
    // The position last resolved stays; it only stops following the parent. Size and pivot are
    // cleared in the same way.
    relativePosition_ = false;
}

void qrObject::ClearRelativeSize() {
    sizeDimension_.ClearPercentFlags();
    relativeSize_ = false;
}

void qrObject::ClearRelativePivot() {
    pivotDimension_.ClearPercentFlags();
    relativePivot_ = false;
}

void qrObject::ResolveRelativeLayout(qrObject* parent) {
    if (!parent) return;
    if (relativePosition_) positionDimension_.Resolve(position_, parent->GetSize());
    if (relativeSize_) {
        qrVector2 resolved;
        sizeDimension_.Resolve(resolved, parent->GetSize());
        SetSizeXY(resolved.x, resolved.y);
    }
}

qrVector2 qrObject::ReferenceSize() const {
    // An object without a parent is measured against a size of 1 by 1.
    return parent_ ? parent_->GetSize() : qrVector2{1.0f, 1.0f};
}

float qrObject::GetWorldRotation() const {
    return rotation_ + (parent_ ? parent_->GetWorldRotation() : 0.0f);
}

float qrObject::GetWorldScale() const {
    // Scales multiply up the tree: 2 inside a parent of 0.5 gives 1.
    return scale_ * (parent_ ? parent_->GetWorldScale() : 1.0f);
}

qrVector2 qrObject::GetWorldPivotOffset() const {
    const float r = GetWorldRotation();
    const float k = GetWorldScale();
    const float c = std::cos(r);
    const float s = std::sin(r);
    // The pivot turned and scaled as in the scene: (10, 0) at a quarter turn and scale 2 gives (0,
    // 20). Added to GetWorldPosition it gives the point where the pivot lies.
    return {k * (pivot_.x * c - pivot_.y * s), k * (pivot_.x * s + pivot_.y * c)};
}

void qrObject::GetLocalMatrix(qrMatrix& out) const {
    qrMatrix step;
    // Matrices apply from left to right: the pivot is moved to the origin, turned and scaled
    // about, then placed at the position. The position is therefore where the pivot ends up, not
    // the corner.
    D3DXMatrixTranslation(&out, -pivot_.x, -pivot_.y, 0.0f);
    D3DXMatrixRotationZ(&step, rotation_);
    out *= step;
    D3DXMatrixScaling(&step, scale_, scale_, 1.0f);
    out *= step;
    // Keeps the fraction of the position, which ApplyTransform rounds down for drawing.
    D3DXMatrixTranslation(&step, position_.x, position_.y, 0.0f);
    out *= step;
}

void qrObject::GetWorldMatrix(qrMatrix& out) const {
    GetLocalMatrix(out);
    if (!parent_) return;
    qrMatrix parentWorld;
    parent_->GetWorldMatrix(parentWorld);
    // The local step stands on the left, so a point passes through this object first and its
    // parents after.
    out *= parentWorld;
}

qrVector2 qrObject::GetWorldPosition() const {
    qrMatrix world;
    GetWorldMatrix(world);
    // The translation row is where the local origin lands, which is the object's corner rather
    // than its pivot.
    return {world._41, world._42};
}

qrVector2 qrObject::SceneToLocal(float x, float y) const {
    qrMatrix world;
    GetWorldMatrix(world);
    qrMatrix inverse;
    // D3DXMatrixInverse answers null for a matrix without an inverse, and a default vector is
    // returned then.
    if (!D3DXMatrixInverse(&inverse, nullptr, &world)) return {};
    const D3DXVECTOR2 scene(x, y);
    D3DXVECTOR2 local;
    D3DXVec2TransformCoord(&local, &scene, &inverse);
    return {local.x, local.y};
}

bool qrObject::HitTest(int x, int y) const {
    const qrVector2 local = SceneToLocal(static_cast<float>(x), static_cast<float>(y));
    // Tested in local space, so rotation and scale are accounted for. All four edges count as
    // inside: at a width of 100 both 0 and 100 hit.
    return local.x >= 0.0f && local.x <= size_.x && local.y >= 0.0f && local.y <= size_.y;
}

// ---------------------------------------------------------------- rendering

void qrObject::Render() {
    if (!device_) return;
    // The order is the drawing order: children behind, this object, then the other children. All
    // of it happens under this transform, so children are placed relative to their parent.
    ApplyTransform();
    RenderBehindChildren();
    PreRender();
    DrawSelf();
    PostRender();
    RenderChildren();
    RestoreTransform();
}

void qrObject::RenderBehindChildren() {
    for (qrObject* child : behindChildren_)
        if (child->IsVisible()) child->Render();
}

void qrObject::RenderChildren() {
    // children_ also lists those behind the parent, which have been drawn already and are skipped
    // here.
    for (qrObject* child : children_)
        if (child->IsVisible() && !child->IsBehindParent()) child->Render();
}

void qrObject::ApplyTransform() {
    if (!device_) return;
    // The device's current matrix is the parent's, because parents draw their children before
    // restoring theirs. There is one saved slot per object, so this must be paired with
    // RestoreTransform before the object is applied again.
    device_->GetTransform(D3DTS_WORLD, &savedWorld_);
    D3DXMatrixTranslation(&composedWorld_, -pivot_.x, -pivot_.y, 0.0f);
    // Scale comes before rotation here and after it in GetLocalMatrix; as the scale is the same on
    // both axes, the result is equal.
    D3DXMatrixScaling(&scratch_, scale_, scale_, 1.0f);
    composedWorld_ *= scratch_;
    D3DXMatrixRotationZ(&scratch_, rotation_);
    composedWorld_ *= scratch_;
    // Rounded down to whole units within the parent: 10.7 is drawn at 10, and -0.5 at -1.
    D3DXMatrixTranslation(&scratch_, std::floor(position_.x), std::floor(position_.y), 0.0f);
    composedWorld_ *= scratch_;
    composedWorld_ *= savedWorld_;
    device_->SetTransform(D3DTS_WORLD, &composedWorld_);
}

void qrObject::RestoreTransform() {
    if (device_) device_->SetTransform(D3DTS_WORLD, &savedWorld_);
}

void qrObject::PushSizeTransform() {
    if (!device_) return;
    device_->GetTransform(D3DTS_WORLD, &savedSizeWorld_);
    D3DXMatrixScaling(&scratch_, size_.x, size_.y, 1.0f);
    // The size goes on the left, so it stretches the geometry before the object's own transform; a
    // unit quad comes out at width by height. The matrix has its own saved slot, so this can nest
    // inside ApplyTransform.
    scratch_ *= savedSizeWorld_;
    device_->SetTransform(D3DTS_WORLD, &scratch_);
}

void qrObject::PopSizeTransform() {
    if (device_) device_->SetTransform(D3DTS_WORLD, &savedSizeWorld_);
}

void qrObject::PreRender() {
    if (!device_) return;
    if (dirty_) {
        // Cleared before the rebuild, so a request made during UpdateGeometry is kept for the next
        // frame.
        dirty_ = false;
        UpdateGeometry();
    }
    // The saved values live in members for PostRender, so the two calls must come in pairs around
    // the drawing.
    device_->GetRenderState(D3DRS_SRCBLEND, &savedSourceBlend_);
    device_->GetRenderState(D3DRS_DESTBLEND, &savedDestinationBlend_);
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &savedColorOperation_);
    device_->SetRenderState(D3DRS_SRCBLEND, sourceBlend_);
    device_->SetRenderState(D3DRS_DESTBLEND, destinationBlend_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, colorOperation_);
    // pixelated_ must not change before PostRender, which restores the filters only when it is
    // set.
    if (pixelated_) {
        device_->GetSamplerState(0, D3DSAMP_MINFILTER, &savedMinFilter_);
        device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &savedMagFilter_);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &savedAddressU_);
    device_->GetSamplerState(0, D3DSAMP_ADDRESSV, &savedAddressV_);
    // Clamping keeps filtering at an edge from blending in texels of the opposite side.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    BindTexture();
}

void qrObject::PostRender() {
    if (!device_) return;
    device_->SetRenderState(D3DRS_SRCBLEND, savedSourceBlend_);
    device_->SetRenderState(D3DRS_DESTBLEND, savedDestinationBlend_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, savedColorOperation_);
    if (pixelated_) {
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, savedMinFilter_);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, savedMagFilter_);
    }
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, savedAddressU_);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, savedAddressV_);
}

void qrObject::BindTexture() {
    if (!device_) return;
    IDirect3DBaseTexture9* current = nullptr;
    if (texture_ && device_->GetTexture(0, &current) == D3D_OK) {
        IDirect3DBaseTexture9* own = texture_->GetD3DTexture();
        // The device is called only when another texture is bound, which saves a state change for
        // neighbours sharing one.
        if (current != own) device_->SetTexture(0, own);
        // GetTexture adds a reference to what it returns; without this release the texture would
        // leak one on each draw.
        if (current) current->Release();
        return;
    }
    // Reached without a texture, or when the query fails: the stage is cleared so the previous
    // object's texture does not show here.
    device_->SetTexture(0, nullptr);
}

void qrObject::OnDeviceReset() {
    // Fetched again first, as the steps below may need the current device.
    device_ = qrDirectXDevice::CurrentDevice();
    geometry_.RestoreBuffer();
    RecreateDeviceResources();
    // Goes by index, so children added during the reset do not break the walk. Borrowed children
    // are in this list too and are reached through it.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->OnDeviceReset();
}
