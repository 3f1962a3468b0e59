// The scene-graph node. Every visible thing is a qrObject or a tree of them: a node has a name,
// a 2D transform (position, pivot, size, rotation, uniform scale), a tint, a blending mode, an
// optional texture and mesh, owned children (and borrowed ones, listed for drawing only) and
// owned modifiers. Each frame its parent updates it (children, then the queued removals, then
// modifiers) and renders it (transform, the children drawn behind it, its own content between
// PreRender and PostRender, the other children). It loads and saves itself as XML, describes
// its settings in property sheets, exposes attributes to an editor and values to sockets.
//
// Subclasses (images, canvases, texts, buttons ...) override the virtual operations below;
// Load and Save call the qrObject versions first and add their own attributes. Leans on the
// device (render states, world transform), the asset manager (texture use counts), geometry,
// the XML cursor and the property sheet. Window's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/qrAttributeSocketOwner.h"
#include "core/qrColor.h"
#include "core/qrDimension.h"
#include "core/qrInspectable.h"
#include "core/qrLifetime.h"
#include "core/qrMath.h"
#include "platform/d3d9/d3d9.h"
#include "render/qrGeometry.h"
#include "render/qrMatrix.h"
#include "scene/properties/qrExposedPropsObject.h"
#include "scene/properties/qrPropertyOwner.h"

class qrAssetDependencies;
class qrObjectModifier;
class qrPropertySheet;
class qrProperty;
class qrShape;
class qrTexture;
class qrXML;

// Stored as a 32-bit int (the property sheet edits it as a choice).
enum qrBlendingMode : std::int32_t {
    kBlendNormal = 0,
    kBlendMultiply = 1,
    kBlendAdditive = 2,
};

class qrObject : public qrPropertyOwner,
                 public qrInspectable,
                 public qrExposedPropsObject,
                 public qrAttributeSocketOwner {
public:
    // What Save writes; the flags go unchanged to every modifier and child.
    enum SaveFlags : int {
        kSaveContent = 0, // the object as authored
        kSaveGame = 1,    // a saved game: running state (modifier counters, playback) too
    };
    // The editing flags, bit by bit: what the editing aids offer for the object.
    enum EditingFlag : std::uint32_t {
        kEditEdgeHandles = 0x01,    // the edge handles show even where the size cannot be dragged
        kEditNoResize = 0x02,       // the size is not dragged
        kEditNoRotate = 0x04,       // no rotation handle
        kEditNoPivot = 0x08,        // the pivot is not moved
        kEditNoScriptEvents = 0x10, // the object's sheet lists no script events
    };

    // Parent and name are stored; the object is not added to the parent's children.
    explicit qrObject(qrObject* parent = nullptr, std::string name = {});
    // Deletes the children, then the modifiers (each told OnDetach first), then gives the
    // texture's use back.
    ~qrObject() override;
    qrObject(const qrObject&) = delete;
    qrObject& operator=(const qrObject&) = delete;

    // What weak references to the object watch; its serial names the object while it lives.
    const qrLifetime& GetLifetime() const { return lifetime_; }

    // ---- the operations subclasses override
    // Transform and appearance sections; nothing for null.
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // True for this class's type name and its bases' (exact, case-sensitive).
    virtual bool IsA(std::string_view type) const;
    // The XML element name and factory key of the class.
    virtual const char* GetTypeName() const { return "Object"; }
    // UpdateChildren, then UpdateModifiers (then CheckTree in debug builds).
    virtual void Update(float dt);
    // Without a device nothing. ApplyTransform, the behind-parent children, PreRender,
    // DrawSelf, PostRender, the other children, RestoreTransform. The object's own visible
    // flag is the parent's business.
    virtual void Render();
    // Deletes every owned child when `destroy` is set, else releases them to the caller; lets
    // go of the borrowed ones; empties the children, queued removals and behind-parent lists.
    virtual void RemoveAllChildren(bool destroy);
    // `replacement` takes `old`'s place (parent and layout set; a behind-parent one is drawn
    // behind) and is adopted; `old` leaves every list of this object with a null parent and
    // belongs to the caller. Null, and nothing changed, when either is null, `old` is not a
    // child, or `old` is pinned (refused with a warning; the replacement stays the caller's).
    virtual qrObject* ReplaceChild(qrObject* old, qrObject* replacement);
    // The child queries answer from GetChildren, which a canvas or a set points at the objects
    // it shows.
    virtual qrObject* GetChild(unsigned index) const;
    // The first direct child with exactly this name.
    virtual qrObject* FindChild(const std::string& name) const;
    virtual const std::vector<qrObject*>& GetChildren() const { return children_; }
    virtual unsigned GetChildCount() const { return static_cast<unsigned>(GetChildren().size()); }
    virtual void SetName(const std::string& name) { name_ = name; }
    // All four components as given, then Invalidate.
    virtual void SetColor(const qrColor& color);
    // Alpha clamped to 0..1, then Invalidate.
    virtual void SetColorRGBA(float r, float g, float b, float a);
    virtual void SetRGB(float r, float g, float b);
    virtual void SetOpacity(float alpha);
    // Stores the mode and its blend states (unknown modes draw as Normal), then
    // OnBlendingChanged.
    virtual void SetBlending(qrBlendingMode mode);
    virtual void SetPixelated(bool pixelated) { pixelated_ = pixelated; }
    // The common attributes, modifiers, children, exposed attributes and bindings. False only
    // for a null cursor; the cursor stays on the element.
    virtual bool Load(qrXML* cursor);
    // Onto the element the caller made (named by GetTypeName); flags go unchanged to every
    // modifier and child (kSaveGame: running state too). False only for a null cursor.
    virtual bool Save(qrXML* cursor, int flags);
    // The shape asset this object names (when the class supports shapes), then every child's
    // assets.
    virtual void CollectAssets(qrAssetDependencies& assets);
    // After a device reset: the device again, the geometry's buffer, RecreateDeviceResources,
    // then every child.
    virtual void OnDeviceReset();
    // Saves the device's world transform and sets this object's on top of it (positions
    // floored to whole pixels).
    virtual void ApplyTransform();
    virtual void RestoreTransform();
    // The names of this object's bindings, then every child's.
    virtual void CollectAttributeNames(std::vector<std::string>& names) const;
    // The object's own content; nothing here.
    virtual void DrawSelf() {}
    // Rebuilds the geometry when dirty, sets the blend states, point sampling when pixelated,
    // clamped addressing, and binds the texture; the states it changes are saved first.
    virtual void PreRender();
    // Puts back what PreRender changed.
    virtual void PostRender();
    // After a device reset, for device objects of the subclass.
    virtual void RecreateDeviceResources() {}
    // Rebuilds vertices (coordinates, colour, mirroring) before the next draw when dirty.
    virtual void UpdateGeometry() {}
    // A child changed in a way a container lays itself out for.
    virtual void OnChildrenChanged() {}
    // The texture on stage 0 (skipped when already there), or no texture.
    virtual void BindTexture();
    // A texture other than the shared empty one.
    virtual bool HasTexture() const;
    // Position and size resolved again against the parent's size; nothing for null.
    virtual void ResolveRelativeLayout(qrObject* parent);
    virtual void OnResized(const qrVector2& size) { (void)size; }
    virtual void Invalidate() { dirty_ = true; }
    virtual void OnBlendingChanged() {}
    // Whether a "shape" attribute replaces the unit quad (the image family).
    virtual bool SupportsShape() const { return false; }

    // ---- socket owner and inspection
    // This object's socket of that name, else the first found in the children, depth first.
    qrAttributeSocket* FindSocket(const std::string& name) override;
    // A float socket on "position.left", "position.top", "size.width", "size.height", "scale",
    // "rotation", "color.red", "color.green", "color.blue" or "color.opacity"; null otherwise.
    qrAttributeSocket* CreateSocket(const std::string& socketName, const std::string& attribute) override;
    // A size or colour written through a socket: dirty, OnResized, children laid out.
    void OnSocketChanged(qrAttributeSocket* socket, float value) override;
    // A child element named by the type with "Name", holding every child's report.
    void Inspect(qrXML* cursor) override;

    // ---- tree
    // Adopts the child (this object owns it from now on): appended (or first with atFront);
    // behind-parent children also join the end of the behind-parent list. Parent set and
    // layout resolved. Null gives null.
    qrObject* AddChild(qrObject* child, bool atFront = false);
    // Before the child at `index` (at the end past the last).
    qrObject* InsertChild(qrObject* child, unsigned index);
    // The children given (each once) take the places among the children that they hold
    // together, in the order given; every other child keeps its place. Nobody is adopted or let
    // go, so parents and layouts stay as they are. One pass, however many children move.
    void ArrangeChildren(const std::vector<qrObject*>& order);
    // Unlinked from every list (children, behind-parent, queued removals); deleted with
    // `destroy`, else released to the caller with a null parent. A borrowed child is only let
    // go (never deleted; its parent stays). False when it is not a child, and for a pinned one
    // with `destroy` (refused with a warning, nothing changed).
    bool RemoveChild(qrObject* child, bool destroy);
    // Lists `child` last for drawing without making it this object's: it goes into the list of
    // borrowed children, which owns nothing; its parent pointer and layout stay as they are,
    // and RemoveAllChildren lets go of it again. A canvas root shows another container's
    // children this way.
    void LinkChild(qrObject* child);
    bool IsLinkedChild(const qrObject* object) const;
    // Removed and deleted at the end of this object's next UpdateChildren (the object need not
    // be a child then; an entry that is not a child by then is dropped untouched). Null ignored;
    // a pinned object is refused with a warning.
    void QueueChildRemoval(qrObject* child);
    // The parent pointer and the layout against it; no children list changes.
    void SetParent(qrObject* parent);
    qrObject* GetParent() const { return parent_; }
    // Tells the parent OnChildrenChanged (laying-out flag set meanwhile).
    void NotifyParent();
    // Every child's ResolveRelativeLayout against this object (laying-out flag set meanwhile).
    void UpdateChildLayouts();
    bool IsLayingOut() const { return layingOut_; }
    bool IsChild(const qrObject* object) const;
    // This object holds its children for `owner`, which they name as their parent (a canvas's
    // root holds the canvas's objects this way). Only CheckTree reads it.
    void SetHeldFor(const qrObject* owner) { heldFor_ = owner; }
    // Pinned: besides its parent, something keeps the object by pointer where it stands (the
    // stage its containers, a widget a part of its own) and takes it away itself. No path of the
    // tree deletes it: RemoveChild with destroy, a queued removal (a "destroy" modifier's) and
    // ReplaceChild refuse it with a warning and leave it where it stands. Its holder deletes it
    // with DeleteHeld, or takes it back on purpose (RemoveChild without destroy).
    void SetPinned(bool pinned) { pinned_ = pinned; }
    bool IsPinned() const { return pinned_; }
    // The holder's way to take away what it keeps: unpinned, then removed from its parent and
    // deleted, or deleted when it has no parent. Null ignored.
    static void DeleteHeld(qrObject* object);
    // QR_ASSERTs the invariants of this object's lists: the children list holds exactly the
    // owned and the borrowed children; each owned child names this object (or the one it is
    // held for) as its parent; the behind-parent list lies within the children. Update runs it
    // in debug builds.
    void CheckTree() const;
    const std::vector<qrObject*>& GetBehindParentChildren() const { return behindChildren_; }
    const std::vector<qrObject*>& GetPendingRemovals() const { return pendingRemovals_; }

    // ---- update
    // Every child's Update in order (each running meanwhile), then the queued removals.
    void UpdateChildren(float dt);
    // Every modifier's Update in order; one that finishes is detached and deleted at once.
    void UpdateModifiers(float dt);

    // ---- what the frame is inside
    // While it stands the object runs: code of its own (a handler of its story object) is on the
    // stack, and so, for the object and everything that holds it, is the caller's. What holds a
    // running object may be taken off the stage but not deleted before the scope ends. Children
    // run while their parent updates them.
    class RunningScope {
    public:
        explicit RunningScope(const qrObject* object);
        ~RunningScope();
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        std::size_t depth_;
    };
    // Whether the object, or an object it holds, runs now.
    bool IsRunning() const;

    // ---- modifiers
    // Adopted, appended and told OnAttach. With replaceSameKey the first modifier of the same
    // key is detached and deleted first. Null ignored.
    void AddModifier(qrObjectModifier* modifier, bool restoring = false, bool replaceSameKey = false);
    qrObjectModifier* FindModifier(const std::string& key) const;
    // Unlinked and told OnDetach; the caller owns it (null when it was not attached).
    std::unique_ptr<qrObjectModifier> TakeModifier(qrObjectModifier* modifier);
    // TakeModifier, released to the caller. False when it is not attached.
    bool DetachModifier(qrObjectModifier* modifier);
    // The first modifier of the key is detached and deleted; false when there is none.
    bool RemoveModifier(const std::string& key);
    // Every modifier of the key, in one pass: detached and deleted. How many there were.
    std::size_t RemoveModifiers(const std::string& key);
    // Every modifier in order: OnDetach, and deleted with `destroy` (else released).
    void ClearModifiers(bool destroy);
    const std::vector<std::unique_ptr<qrObjectModifier>>& GetModifiers() const { return modifiers_; }

    // ---- transform
    const qrVector2& GetPosition() const { return position_; }
    void SetPosition(const qrVector2& position) { position_ = position; }
    void SetPositionXY(float x, float y) { position_ = {x, y}; }
    const qrVector2& GetPivot() const { return pivot_; }
    void SetPivot(const qrVector2& pivot) { pivot_ = pivot; }
    const qrVector2& GetSize() const { return size_; }
    float GetWidth() const { return size_.x; }
    float GetHeight() const { return size_.y; }
    // Rounds up, resolves a relative pivot against the new size, keeps the absolute parts of a
    // relative size, then OnResized and the children's layout.
    void SetSizeXY(float width, float height);
    void SetSize(const qrVector2& size) { SetSizeXY(size.x, size.y); }
    float GetRotation() const { return rotation_; }
    void SetRotation(float radians) { rotation_ = radians; }
    float GetScale() const { return scale_; }
    // 0 is stored as 1e-8, so the transform can always be inverted.
    void SetScale(float scale);

    void SetRelativePosition(const qrDimension& position);
    void SetRelativeSize(const qrDimension& size);
    void SetRelativePivot(const qrDimension& pivot);
    // The percentages are forgotten; the current values stay.
    void ClearRelativePosition();
    void ClearRelativeSize();
    void ClearRelativePivot();
    bool HasRelativePosition() const { return relativePosition_; }
    bool HasRelativeSize() const { return relativeSize_; }
    bool HasRelativePivot() const { return relativePivot_; }
    const qrDimension& GetPositionDimension() const { return positionDimension_; }
    const qrDimension& GetSizeDimension() const { return sizeDimension_; }
    const qrDimension& GetPivotDimension() const { return pivotDimension_; }
    bool IsSizeUnset() const { return sizeUnset_; }

    float GetWorldRotation() const;
    float GetWorldScale() const;
    qrVector2 GetWorldPivotOffset() const;
    // Unrounded, unlike the transform used for drawing.
    void GetLocalMatrix(qrMatrix& out) const;
    void GetWorldMatrix(qrMatrix& out) const;
    qrVector2 GetWorldPosition() const;
    // A point of the scene in this object's own unscaled rectangle.
    qrVector2 SceneToLocal(float x, float y) const;
    // Whether the scene point lies in the object's rectangle, edges included (the visible
    // flag is not consulted).
    bool HitTest(int x, int y) const;

    // ---- appearance
    const std::string& GetName() const { return name_; }
    const qrColor& GetColor() const { return color_; }
    float GetOpacity() const { return color_.a; }
    qrBlendingMode GetBlending() const { return static_cast<qrBlendingMode>(blending_); }
    DWORD GetSourceBlend() const { return sourceBlend_; }
    DWORD GetDestinationBlend() const { return destinationBlend_; }
    DWORD GetColorOperation() const { return colorOperation_; }
    bool IsPixelated() const { return pixelated_; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Read when the object is added to a parent.
    bool IsBehindParent() const { return behindParent_; }
    void SetBehindParent(bool behind) { behindParent_ = behind; }
    bool IsDirty() const { return dirty_; }
    std::uint32_t GetEditingFlags() const { return editingFlags_; }
    // kEditEdgeHandles also while a transform action that sizes the object is edited.
    void SetEditingFlags(std::uint32_t flags) { editingFlags_ = flags; }

    // Gives the old texture's use back and takes one of the new (null allowed); dirty.
    void SetTexture(qrTexture* texture);
    qrTexture* GetTexture() const { return texture_; }
    // The shape's mesh in place of the unit quad, or with null the unit quad again (the shape
    // name is kept, so the asset is still collected).
    void SetShape(qrShape* shape);
    bool HasShape() const { return hasShape_; }
    const std::string& GetShapeName() const { return shapeName_; }
    qrGeometry& GetGeometry() { return geometry_; }
    IDirect3DDevice9* GetDevice() const { return device_; }

    // ---- drawing helpers for subclasses
    void RenderBehindChildren();
    void RenderChildren();
    // World := scaling(width, height) x the current world, so the unit geometry covers the
    // object; PopSizeTransform puts the world back.
    void PushSizeTransform();
    void PopSizeTransform();

    // ---- XML helpers
    // With clearFirst every child is deleted first. Each child element whose name is a
    // registered object type becomes a child (parent set, layout resolved, loaded, added).
    bool LoadChildren(qrXML* cursor, bool clearFirst);
    // One element per child, named by its type. True when some child's Save returned true.
    bool SaveChildren(qrXML* cursor, int flags);

    // ---- property sheet helpers
    // "Name", in the name colour.
    void BuildNameProperty(qrPropertySheet* sheet);
    void BuildTransformProperties(qrPropertySheet* sheet);
    void BuildAppearanceProperties(qrPropertySheet* sheet);
    void BuildColorProperties(qrPropertySheet* sheet);
    bool BuildExposedProperties(qrPropertySheet* sheet) override;

    // Change callbacks of the sheets; `user` is the qrObject. Nothing for null, nor while the
    // property's sheet suppresses notifications.
    static void OnSizePropertyChanged(qrProperty* property, void* user);
    static void OnColorPropertyChanged(qrProperty* property, void* user);
    static void OnBlendingPropertyChanged(qrProperty* property, void* user);

protected:
    void SetSizeUnset(bool unset) { sizeUnset_ = unset; }
    // The parent's size, or (1, 1) at the top of a tree: what percentages are of.
    qrVector2 ReferenceSize() const;
    // Hands the owned child to the caller while it stays listed here as a borrowed child (a
    // canvas moves its loaded objects into its root this way). Null when it is not owned.
    std::unique_ptr<qrObject> LendChild(qrObject* child);

    IDirect3DDevice9* device_ = nullptr;
    qrMatrix savedWorld_;
    qrMatrix composedWorld_;
    qrMatrix scratch_;
    qrMatrix savedSizeWorld_;
    std::string name_;
    DWORD colorOperation_ = D3DTOP_MODULATE;
    DWORD sourceBlend_ = D3DBLEND_SRCALPHA;
    DWORD destinationBlend_ = D3DBLEND_INVSRCALPHA;
    std::int32_t blending_ = kBlendNormal;
    bool pixelated_ = false;
    qrColor color_{1.0f, 1.0f, 1.0f, 1.0f};
    qrVector2 position_;
    qrVector2 pivot_;
    qrVector2 size_;
    float rotation_ = 0.0f;
    float scale_ = 1.0f;
    qrDimension positionDimension_;
    qrDimension sizeDimension_;
    qrDimension pivotDimension_;
    bool relativePosition_ = false;
    bool relativeSize_ = false;
    bool relativePivot_ = false;
    bool visible_ = true;
    qrObject* parent_ = nullptr;
    bool sizeUnset_ = true;
    bool behindParent_ = false;
    bool layingOut_ = false;
    std::uint32_t editingFlags_ = 0;
    // Render states PreRender changed, for PostRender.
    DWORD savedSourceBlend_ = 0;
    DWORD savedDestinationBlend_ = 0;
    DWORD savedColorOperation_ = 0;
    DWORD savedMinFilter_ = 0;
    DWORD savedMagFilter_ = 0;
    DWORD savedAddressU_ = 0;
    DWORD savedAddressV_ = 0;
    // The children in drawing order, owned and borrowed alike (the list owns nothing).
    std::vector<qrObject*> children_;
    std::vector<qrObject*> pendingRemovals_;
    std::vector<qrObject*> behindChildren_;
    std::vector<std::unique_ptr<qrObjectModifier>> modifiers_;
    qrGeometry geometry_;
    bool hasShape_ = false;
    std::string shapeName_;
    bool dirty_ = false;
    qrTexture* texture_ = nullptr;

private:
    qrLifetime lifetime_;
    // The children this object owns, and the ones it only lists (LinkChild); together they
    // are the children list.
    std::vector<std::unique_ptr<qrObject>> owned_;
    std::vector<qrObject*> linked_;
    const qrObject* heldFor_ = nullptr;
    bool pinned_ = false;

    // Takes the child out of the behind-parent list and the queued removals.
    void ForgetChild(const qrObject* child);
    // Adopts a child just listed: owned, behind-parent list, parent and layout.
    void AttachChild(qrObject* child);
    // Writes "position", "pivot" or "size": a relative value as its dimension, with the
    // components that no longer match their percentage written as they are now.
    void SaveLayoutValue(qrXML* cursor, const char* name, bool relative, const qrDimension& dimension,
                         const qrVector2& value, const qrVector2& reference, bool roundsUp) const;
    void LoadModifiers(qrXML* cursor);
    void SaveModifiers(qrXML* cursor, int flags);
};
