// Smart canvases: the choice between clipping directly and drawing through the internal
// canvas, the canvas's upkeep, and their XML.
#include "scene/objects/qrActiveContainer.h"

#include "core/qrXML.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrStencilMaskStack.h"
#include "scene/objects/qrContainerImage.h"
#include "scene/properties/qrPropertySheet.h"

// Draws the children either directly under a stencil clip, or through an internal canvas when
// colour or blending must act on the group as a whole. Render chooses each frame: EnsureCanvas
// creates the canvas on demand, its root lists the children for one draw, and the direct path
// deletes any canvas left over. While a dynamic container has a canvas, the change hooks forward
// size, colour, blending, mirror and flip to it. The children belong to this container, so the
// root is emptied before the canvas is deleted.
qrActiveContainer::~qrActiveContainer() {
    ReleaseCanvas(true);
}

bool qrActiveContainer::NeedsCanvas() const {
    // The comparison with opaque white is exact: an alpha of 0.99 is enough to need the canvas.
    const bool tinted = color_.r != 1.0f || color_.g != 1.0f || color_.b != 1.0f || color_.a != 1.0f;
    return dynamic_ && (tinted || blending_ != kBlendNormal);
}

void qrActiveContainer::Render() {
    if (!device_) return;
    ApplyTransform();
    RenderBehindChildren();
    if (NeedsCanvas()) {
        EnsureCanvas();
        // EnsureCanvas creates nothing for a size of 0 or less, so there may be no canvas to draw.
        if (canvas_) {
            // The root lists the children only while it draws them: a child that leaves before
            // the next draw (a destroy modifier, a script) must not stay listed for a resize of
            // this container to lay out.
            MoveChildrenToCanvas(canvas_);
            canvas_->Render();
            // Only the root is emptied; the canvas itself is kept for the next frame.
            ReleaseCanvas(false);
        }
    } else {
        ReleaseCanvas(true);
        PreRender();
        DrawSelf();
        PostRender();
    }
    RestoreTransform();
}

void qrActiveContainer::MoveChildrenToCanvas(qrContainerImage* canvas) {
    if (!canvas || !canvas->GetRoot()) return;
    for (qrObject* child : children_)
        canvas->GetRoot()->LinkChild(child);
}

void qrActiveContainer::EnsureCanvas() {
    if (!dynamic_ || size_.x <= 0.0f || size_.y <= 0.0f) return;
    if (!canvas_) {
        canvas_ = new qrContainerImage(this, "");
        FitCanvas();
        canvas_->SetColor(color_);
        canvas_->SetBlending(GetBlending());
        canvas_->SetPixelated(pixelated_);
        canvas_->SetParent(this);
        canvas_->SetMirror(mirror_);
        canvas_->SetFlip(flip_);
    }
    ApplyContentOffset();
}

void qrActiveContainer::ReleaseCanvas(bool deleteCanvas) {
    if (!canvas_) return;
    if (canvas_->GetRoot()) canvas_->GetRoot()->RemoveAllChildren(false);
    if (!deleteCanvas) return;
    delete canvas_;
    canvas_ = nullptr;
}

// Callers must have checked that canvas_ exists.
void qrActiveContainer::FitCanvas() {
    canvas_->SetSizeXY(size_.x, size_.y);
    canvas_->FitToScale(GetWorldScale());
}

void qrActiveContainer::OnResized(const qrVector2& size) {
    qrFlipable::OnResized(size);
    if (dynamic_ && canvas_) FitCanvas();
}

void qrActiveContainer::Invalidate() {
    qrFlipable::Invalidate();
    if (dynamic_ && canvas_) canvas_->SetColor(color_);
}

void qrActiveContainer::OnBlendingChanged() {
    if (dynamic_ && canvas_) canvas_->SetBlending(GetBlending());
}

void qrActiveContainer::OnMirrorChanged() {
    if (dynamic_ && canvas_) canvas_->SetMirror(mirror_);
}

void qrActiveContainer::OnFlipChanged() {
    if (dynamic_ && canvas_) canvas_->SetFlip(flip_);
}

void qrActiveContainer::RecreateDeviceResources() {
    geometry_.MarkDirty();
    if (canvas_) canvas_->OnDeviceReset();
}

// ---------------------------------------------------------------- clipping

void qrActiveContainer::PreRender() {
    if (!clipping_) {
        qrFlipable::PreRender();
        return;
    }
    if (!device_) return;
    device_->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &savedSeparateAlpha_);
    // The size transform is needed only to read the clip area; it is popped before the children
    // draw so that they do not inherit it.
    PushSizeTransform();
    qrMatrix area;
    device_->GetTransform(D3DTS_WORLD, &area);
    qrStencilMaskStack::Instance()->Push(area);
    PopSizeTransform();
    if (!mirror_ && !flip_) return;
    qrMatrix world, scaling, translation;
    device_->GetTransform(D3DTS_WORLD, &world);
    D3DXMatrixScaling(&scaling, mirror_ ? -1.0f : 1.0f, flip_ ? -1.0f : 1.0f, 1.0f);
    // Negative scaling turns the content about the origin, and the shift brings it back into the
    // rectangle: mirrored at width 200, x 50 becomes -50 and then 150. The world matrix is
    // multiplied last, so this happens in local space.
    D3DXMatrixTranslation(&translation, mirror_ ? size_.x : 0.0f, flip_ ? size_.y : 0.0f, 0.0f);
    scaling *= translation;
    scaling *= world;
    device_->SetTransform(D3DTS_WORLD, &scaling);
}

void qrActiveContainer::PostRender() {
    if (!clipping_) {
        qrFlipable::PostRender();
        return;
    }
    // clipping_ must still have the value PreRender saw, or pushes and pops on the mask stack no
    // longer pair up.
    if (!device_) return;
    qrStencilMaskStack::Instance()->Pop();
    // Drawing into a canvas keeps its alpha composing: put back what was found.
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, savedSeparateAlpha_);
}

// ---------------------------------------------------------------- XML and sheet

bool qrActiveContainer::Load(qrXML* cursor) {
    if (!cursor) return false;
    ReleaseCanvas(true);
    dynamic_ = cursor->ReadBool("dynamic", true);
    if (!qrFlipable::Load(cursor)) return false;
    if (cursor->HasAttribute("size")) return true;
    // Without a stored size the container takes the extent of its children, in both directions or
    // not at all: 120 by 0 leaves the size as it is.
    const qrVector2 extent = qrContainerImage::ContentExtent(GetChildren());
    if (extent.x > 0.0f && extent.y > 0.0f) SetSizeXY(extent.x, extent.y);
    return true;
}

bool qrActiveContainer::Save(qrXML* cursor, int flags) {
    if (!qrFlipable::Save(cursor, flags)) return false;
    // Load reads a missing attribute as true, so only false needs storing.
    cursor->WriteBoolIfFalse("dynamic", dynamic_);
    return true;
}

void qrActiveContainer::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    // NeedsCanvas disregards the tint of a container that is not dynamic, so no colour is offered
    // for one.
    if (dynamic_) BuildColorProperties(sheet);
    BuildFlipProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
