// Canvases: drawing the root into the render surface, the XML, and the surface's upkeep.
#include "scene/objects/qrContainerImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/qrAssetDependencies.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDirectXDevice.h"
#include "render/qrMatrix.h"
#include "scene/objects/qrContainer.h"
#include "scene/properties/qrPropertySheet.h"

// Draws a tree of objects into an off-screen surface and shows that surface as an image. Load
// reads the objects as ordinary children, moves them into the root and creates the surface; Render
// draws the root into it and then the quad through the base class, which gets the texture and
// coordinates from BindTexture and GetUVRect. Child queries answer from the root except while
// ownChildren_ is set. Every way of making a surface goes through CreateRenderSurface, which ends
// in OnResourceRestored, where the sizes behind the texture coordinates are set.
qrContainerImage::qrContainerImage(qrObject* parent, std::string name) : qrImage(parent, std::move(name)) {
    root_ = new qrContainer();
    root_->SetHeldFor(this);
}

qrContainerImage::~qrContainerImage() {
    DeleteSurface();
    delete root_;
    root_ = nullptr;
}

void qrContainerImage::DeleteSurface() {
    if (!surface_) return;
    // The member is cleared and the observer removed before the delete, so the dying surface
    // cannot call back into this canvas.
    qrDXRenderSurface* surface = surface_;
    surface_ = nullptr;
    surface->RemoveObserver(this);
    delete surface;
}

// ---------------------------------------------------------------- children

const std::vector<qrObject*>& qrContainerImage::GetChildren() const {
    // The flag switches to the canvas's own list while the base class reads or writes the object
    // part, when the root's objects must stay out of it.
    return root_ && !ownChildren_ ? root_->GetChildren() : children_;
}

void qrContainerImage::CollectAttributeNames(std::vector<std::string>& names) const {
    if (root_) root_->CollectAttributeNames(names);
    for (const auto& binding : GetBindings())
        names.push_back(binding.first);
    for (const qrObject* child : children_)
        child->CollectAttributeNames(names);
}

qrAttributeSocket* qrContainerImage::FindSocket(const std::string& name) {
    // The root is searched first, so a name present in both places resolves to the root's socket.
    if (root_)
        if (qrAttributeSocket* found = root_->FindSocket(name)) return found;
    return qrImage::FindSocket(name);
}

void qrContainerImage::CollectAssets(qrAssetDependencies& assets) {
    if (root_) root_->CollectAssets(assets);
    if (!shapeName_.empty()) assets.AddAsset("Shape", shapeName_);
    for (qrObject* child : children_)
        child->CollectAssets(assets);
}

void qrContainerImage::Inspect(qrXML* cursor) {
    if (!cursor || !cursor->AddChild(GetTypeName())) return;
    cursor->WriteString("Name", name_);
    cursor->WriteVector2("CanvasSize",
                         qrVector2{static_cast<float>(canvasSize_[0]), static_cast<float>(canvasSize_[1])});
    for (qrObject* child : children_)
        child->Inspect(cursor);
    if (root_) root_->Inspect(cursor);
    cursor->LeaveChild();
}

void qrContainerImage::SetRootContainer(qrObject* root) {
    if (!root) return;
    delete root_;
    root_ = root;
    root_->SetParent(this);
    // A plain canvas leaves the new root's size alone until the next CreateRenderSurface.
    if (!followsScale_) return;
    root_->SetScale(contentScale_);
    root_->SetSizeXY(size_.x, size_.y);
}

// ---------------------------------------------------------------- surface

void qrContainerImage::CreateRenderSurface(const int size[2]) {
    DeleteSurface();
    // By now the old surface is gone, so an empty size leaves the canvas without one, while
    // canvasSize_ keeps its earlier value.
    if (size[0] <= 0 || size[1] <= 0) return;
    // A followed canvas of 300x200 shown at scale 2 has a 600x400 surface, but its root stays
    // 300x200 and is enlarged by its own scale. Giving it the surface size would apply the scale
    // twice.
    if (root_ && followsScale_)
        root_->SetSizeXY(size_.x, size_.y);
    else if (root_)
        root_->SetSizeXY(static_cast<float>(size[0]), static_cast<float>(size[1]));
    surface_ = qrDirectXDevice::Instance()->CreateRenderSurface(static_cast<unsigned>(size[0]),
                                                                static_cast<unsigned>(size[1]), 0);
    // Stored even if creation failed, so OnDeviceReset can try again with the same size. The
    // argument may be canvasSize_ itself, which makes this a harmless self-assignment.
    canvasSize_[0] = size[0];
    canvasSize_[1] = size[1];
    if (!surface_) {
        qrDebug::Instance()->Error("Failed to create render surface (%s)", name_.c_str());
        return;
    }
    surface_->SetClearColor(0);
    surface_->AddObserver(this);
    // Called directly so that a new surface sets the actual and usable sizes and invalidates the
    // geometry just as a restored one does.
    OnResourceRestored(surface_);
}

void qrContainerImage::SetCanvasSize(const int size[2]) {
    canvasSize_[0] = size[0];
    canvasSize_[1] = size[1];
    if (sizeUnset_) SetSizeXY(static_cast<float>(size[0]), static_cast<float>(size[1]));
}

// ---------------------------------------------------------------- the scale shown

namespace {
// A followed canvas whose content would be magnified past this is made again at once: a window
// grown or put to full screen, a zoom going in (once every quarter of growth while it moves).
constexpr float kMagnifiedLimit = 1.25f;
// Reduced past this by a zoom moving out in steps under the limit above, it is made again too
// (once a halving), before a reduction that far shows its texels' aliasing.
constexpr float kReducedLimit = 0.5f;
} // namespace

bool qrContainerImage::ScaleRefits(float madeFor, float lastDrawn, float shown) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative scales.
    if (!(shown > 0.0f) || !std::isfinite(shown) || shown == madeFor) return false;
    // Drawn twice running at this scale: it holds there (a resize, a zoom that stopped).
    if (shown == lastDrawn) return true;
    // Magnified, the content would show soft.
    if (shown > madeFor * kMagnifiedLimit) return true;
    // Reduced, it stays sharp: a jump down (the stage drawn once small, for a save's picture)
    // keeps the surface; only a zoom moving out by small steps is followed on its way.
    const bool smallStep = shown * kMagnifiedLimit >= lastDrawn && shown <= lastDrawn * kMagnifiedLimit;
    return smallStep && shown < madeFor * kReducedLimit;
}

void qrContainerImage::FitToScale(float scale, bool remake) {
    // Set before CreateRenderSurface, which reads it to choose the root's size.
    followsScale_ = true;
    scale = std::fabs(scale);
    // Truncated to whole pixels: 101 wide at scale 1.5 asks for 151.
    const int size[2] = {TruncateToInt(scale * size_.x), TruncateToInt(scale * size_.y)};
    // A small scale change can truncate to the same pixels: 100 wide at 1.501 and at 1.504 both
    // ask for 150. The surface is then kept and only the root's scale moves.
    if (remake || size[0] != fittedSize_[0] || size[1] != fittedSize_[1]) CreateRenderSurface(size);
    fittedSize_[0] = size[0];
    fittedSize_[1] = size[1];
    // Recorded even when the surface was kept; otherwise ScaleRefits would go on asking for a
    // refit at every draw of this scale.
    contentScale_ = scale;
    if (!root_) return;
    root_->SetScale(scale);
    root_->SetSizeXY(size_.x, size_.y);
}

void qrContainerImage::FollowShownScale() {
    const float shown = std::fabs(GetWorldScale());
    if (ScaleRefits(contentScale_, lastDrawnScale_, shown)) FitToScale(shown, false);
    // Stored after the decision, which compares with the previous draw. Going from 1.0 to a steady
    // 1.1, the first draw keeps the surface and the second, finding 1.1 again, refits it.
    lastDrawnScale_ = shown;
}

void qrContainerImage::OnResourceDestroyed(qrHardwareResource* resource) {
    // Forgets a surface destroyed elsewhere, so DeleteSurface does not delete it a second time.
    if (resource == surface_) surface_ = nullptr;
}

void qrContainerImage::OnResourceRestored(qrHardwareResource* resource) {
    if (!surface_ || resource != surface_) return;
    surfaceWidth_ = static_cast<float>(surface_->GetActualWidth());
    surfaceHeight_ = static_cast<float>(surface_->GetActualHeight());
    // The surface may be larger than requested: 300 wide asked and 512 received leaves 300 usable,
    // and GetUVRect then ends at 300 / 512, about 0.586, instead of showing the unused strip.
    usableWidth_ = std::min(surfaceWidth_, static_cast<float>(canvasSize_[0]));
    usableHeight_ = std::min(surfaceHeight_, static_cast<float>(canvasSize_[1]));
    Invalidate();
}

void qrContainerImage::OnDeviceReset() {
    CreateRenderSurface(canvasSize_);
    qrImage::OnDeviceReset();
    if (root_) root_->OnDeviceReset();
}

// ---------------------------------------------------------------- drawing

void qrContainerImage::BindTexture() {
    if (!device_) return;
    device_->SetTexture(0, surface_ ? surface_->GetTexture() : nullptr);
}

void qrContainerImage::GetUVRect(qrRectF& out) const {
    // Without a surface the divisor becomes 1, which avoids dividing by zero.
    const float tw = surfaceWidth_ > 0.0f ? surfaceWidth_ : 1.0f;
    const float th = surfaceHeight_ > 0.0f ? surfaceHeight_ : 1.0f;
    if (hasSourceRect_) {
        // The source rectangle's right and bottom are used as width and height: left 10 and right
        // 20 on a surface 100 wide give 0.1 to 0.3. The animation frame below holds real edges
        // instead.
        out = {sourceRect_.left / tw, sourceRect_.top / th, (sourceRect_.left + sourceRect_.right) / tw,
               (sourceRect_.top + sourceRect_.bottom) / th};
        return;
    }
    if (animation_.animation) {
        qrRect frame;
        if (animation_.GetFrameRect(frame)) {
            out = {frame.left / tw, frame.top / th, frame.right / tw, frame.bottom / th};
            return;
        }
        out = {0.0f, 0.0f, 1.0f, 1.0f};
        return;
    }
    out = {0.0f, 0.0f, surfaceWidth_ > 0.0f ? usableWidth_ / tw : 1.0f,
           surfaceHeight_ > 0.0f ? usableHeight_ / th : 1.0f};
}

void qrContainerImage::Render() {
    if (!visible_) return;
    // Must come before the surface is drawn, as it may replace surface_; the new one is then
    // filled in this same draw.
    if (followsScale_ && !frozen) FollowShownScale();
    if (!frozen && surface_ && device_ && root_) {
        // The stencil test is switched off so that a mask active on the outer target does not cut
        // into the surface's content.
        DWORD stencil = FALSE;
        device_->GetRenderState(D3DRS_STENCILENABLE, &stencil);
        device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        // The outer state is kept in locals, so canvases nested inside the root each save and
        // restore their own level.
        qrMatrix world, projection;
        D3DVIEWPORT9 viewport;
        device_->GetTransform(D3DTS_WORLD, &world);
        device_->GetTransform(D3DTS_PROJECTION, &projection);
        device_->GetViewport(&viewport);

        const int w = canvasSize_[0];
        const int h = canvasSize_[1];
        qrMatrix surfaceWorld, surfaceProjection;
        // This shift and the root position below add up to exactly minus half the size. Width 100
        // gives -50 - 0.5 + 0.5 = -50; width 101 truncates -50.5 to -50, then -50 - 0.5 + 0 =
        // -50.5. Either way the root starts at the projection's left edge; height works the same.
        D3DXMatrixTranslation(&surfaceWorld, w % 2 == 0 ? 0.5f : 0.0f, h % 2 == 0 ? 0.5f : 0.0f, 0.0f);
        // The negative height flips the axis, so y grows downwards from the surface's top.
        D3DXMatrixOrthoLH(&surfaceProjection, static_cast<float>(w), -static_cast<float>(h), 100.0f, 0.0f);
        device_->SetTransform(D3DTS_WORLD, &surfaceWorld);
        device_->SetTransform(D3DTS_PROJECTION, &surfaceProjection);
        root_->SetPositionXY(static_cast<float>(static_cast<int>(-w / 2.0f)) - 0.5f,
                             static_cast<float>(static_cast<int>(-h / 2.0f)) - 0.5f);

        surface_->Begin();
        root_->Render();
        surface_->End();

        device_->SetTransform(D3DTS_WORLD, &world);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        device_->SetRenderState(D3DRS_STENCILENABLE, stencil);
        // Put back after End, because changing the render target in Direct3D 9 resets the
        // viewport.
        device_->SetViewport(&viewport);
    }
    qrImage::Render();
}

// ---------------------------------------------------------------- upkeep

void qrContainerImage::RemoveQueuedRootObjects() {
    if (!root_ || pendingRemovals_.empty()) return;
    std::vector<qrObject*> queued;
    // Swapped out first, so removals queued while objects are being deleted go into a fresh list
    // instead of changing the one being walked.
    queued.swap(pendingRemovals_);
    for (qrObject* object : queued) {
        if (root_->IsChild(object))
            root_->RemoveChild(object, true);
        else if (std::find(pendingRemovals_.begin(), pendingRemovals_.end(), object) ==
                 pendingRemovals_.end())
            pendingRemovals_.push_back(object); // the canvas's own child: its own update removes it
    }
}

void qrContainerImage::Update(float dt) {
    // The root goes first, so removals its objects request during this update are carried out just
    // below, before the image's own update.
    if (root_) root_->Update(dt);
    // The root's objects name the canvas as their parent, so their removals are queued here.
    RemoveQueuedRootObjects();
    qrImage::Update(dt);
}

// ---------------------------------------------------------------- XML

qrVector2 qrContainerImage::FarCorner(const qrObject& object) {
    // At x 100 with width 50, pivot 25 and scale 2 the far edge is 100 + (50 - 25) x 2 = 150.
    const float scale = object.GetScale();
    return {object.GetPosition().x + (object.GetWidth() - object.GetPivot().x) * scale,
            object.GetPosition().y + (object.GetHeight() - object.GetPivot().y) * scale};
}

qrVector2 qrContainerImage::ContentExtent(const std::vector<qrObject*>& objects) {
    qrVector2 extent;
    for (const qrObject* object : objects) {
        const qrVector2 corner = FarCorner(*object);
        extent.x = std::max(extent.x, corner.x);
        extent.y = std::max(extent.y, corner.y);
    }
    return extent;
}

void qrContainerImage::ReadCanvasSize(qrXML* cursor) {
    int size[2];
    if (cursor->HasAttribute("canvas-size")) {
        const qrVector2 read = cursor->ReadVector2("canvas-size", qrVector2{});
        size[0] = TruncateToInt(read.x);
        size[1] = TruncateToInt(read.y);
    } else {
        size[0] = TruncateToInt(size_.x);
        size[1] = TruncateToInt(size_.y);
    }
    size[0] = std::max(size[0], 0);
    size[1] = std::max(size[1], 0);
    // Works one way only: 256, 0 becomes 256 x 256, while 0, 256 keeps its zero width and gets no
    // surface.
    if (size[1] == 0) size[1] = size[0];
    canvasSize_[0] = size[0];
    canvasSize_[1] = size[1];
    if (sizeUnset_) SetSizeXY(static_cast<float>(size[0]), static_cast<float>(size[1]));
}

bool qrContainerImage::Load(qrXML* cursor) {
    if (!cursor) return false;
    // The base class must fill and see the canvas's own list here; the flag is cleared again
    // before the early return, or child queries would stay on that list.
    ownChildren_ = true;
    const bool loaded = qrFlipable::Load(cursor);
    ownChildren_ = false;
    if (!loaded) return false;
    // The size is taken from the content when the XML says "auto" or gives neither a canvas size
    // nor an object size.
    bool automatic = cursor->ReadString("canvas-size", "") == "auto" ||
                     (!cursor->HasAttribute("canvas-size") && !cursor->HasAttribute("size"));
    wrap_ = false;
    if (cursor->HasAttribute("tile")) ReadTile(cursor);
    ReadCanvasSize(cursor);
    mask_.Load(cursor);

    // Deletes what an earlier load left in the root before the new objects move in.
    root_->RemoveAllChildren(true);
    // The root adopts the loaded objects; they stay listed here, borrowed, until all moved.
    const std::vector<qrObject*> objects = children_;
    for (qrObject* object : objects) {
        root_->AddChild(LendChild(object).release());
        // Set after AddChild, so the canvas is the parent that remains; Update relies on this to
        // find the objects' removals in the canvas's queue.
        object->SetParent(this);
        if (!automatic) continue;
        // The first object reaching into the positive quarter sets the size; later ones do not.
        const qrVector2 corner = FarCorner(*object);
        if (corner.x > 0.0f && corner.y > 0.0f) {
            // A first object at 0, 0 measuring 320x200, with pivot 0 and scale 1, makes the canvas
            // 320x200. Only the size is stored here; the surface follows once, after the loop.
            const int size[2] = {TruncateToInt(corner.x), TruncateToInt(corner.y)};
            SetCanvasSize(size);
            automatic = false;
        }
    }
    CreateRenderSurface(canvasSize_);
    Invalidate();
    // The objects live in the root now.
    qrObject::RemoveAllChildren(false);
    return true;
}

bool qrContainerImage::SaveObjectPart(qrXML* cursor, int flags) {
    // Keeps the root's objects out of the base class's output; Save writes them itself afterwards,
    // and they would otherwise appear twice.
    ownChildren_ = true;
    const bool saved = qrFlipable::Save(cursor, flags);
    ownChildren_ = false;
    return saved;
}

bool qrContainerImage::Save(qrXML* cursor, int flags) {
    if (!SaveObjectPart(cursor, flags)) return false;
    cursor->WriteVector2("canvas-size",
                         qrVector2{static_cast<float>(canvasSize_[0]), static_cast<float>(canvasSize_[1])});
    if (wrap_) cursor->WriteVector2("tile", tile_);
    mask_.Save(cursor);
    if (!root_) return true;
    for (qrObject* object : root_->GetChildren()) {
        cursor->AddChild(object->GetTypeName());
        // The objects are saved with kSaveContent whatever flags the canvas itself was given.
        object->Save(cursor, kSaveContent);
        cursor->LeaveChild();
    }
    return true;
}

void qrContainerImage::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    BuildColorProperties(sheet);
    BuildFlipProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
