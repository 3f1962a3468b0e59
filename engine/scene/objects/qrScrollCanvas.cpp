// Scroll canvases: the offset, the range from the children, sockets and XML.
#include "scene/objects/qrScrollCanvas.h"

#include <algorithm>
#include <cfloat>

#include "core/StringUtils.h"
#include "core/qrAttributeSocket.h"
#include "core/qrXML.h"
#include "platform/d3d9/d3dx9.h"
#include "scene/objects/qrContainerImage.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropSlider.h"
#include "scene/properties/qrPropertySheet.h"

// Shifts the content while it is drawn and keeps track of how far it can scroll. PreRender applies
// the offset and PostRender restores the world transform saved at that time, so the two must be
// paired. The range follows from the children's extent and the canvas size, and is worked out
// again when either changes. It matters to drawing only for relative scrolling, where the position
// is a fraction of it.
qrScrollCanvas::qrScrollCanvas(qrObject* parent, std::string name)
    : qrActiveContainer(parent, std::move(name)) {
    D3DXMatrixIdentity(&scrollSavedWorld_);
}

qrPoint qrScrollCanvas::GetScrollOffset() const {
    // A relative position of 0.5 with a range of 300 gives an offset of 150 pixels; an absolute
    // position is used as it is.
    const qrVector2 offset = relative_ ? qrVector2{scroll_.x * range_.x, scroll_.y * range_.y} : scroll_;
    return Vector2ToPoint(offset);
}

void qrScrollCanvas::ApplyScroll() {
    if (!device_) return;
    // Saved before the canvas branch returns, because PostRender restores this matrix in both
    // cases.
    device_->GetTransform(D3DTS_WORLD, &scrollSavedWorld_);
    const qrPoint offset = GetScrollOffset();
    if (canvas_ && canvas_->GetRoot()) {
        // With a canvas the shift goes into its root's pivot, and the world transform is left
        // alone.
        canvas_->GetRoot()->SetPivot(qrVector2{static_cast<float>(offset.x), static_cast<float>(offset.y)});
        return;
    }
    qrMatrix world;
    // Negated as floats: the offset may be the most negative int.
    D3DXMatrixTranslation(&world, -static_cast<float>(offset.x), -static_cast<float>(offset.y), 0.0f);
    // The translation comes first in the product, so the offset is in the canvas's own space and
    // the saved transform then scales or rotates it too.
    world *= scrollSavedWorld_;
    device_->SetTransform(D3DTS_WORLD, &world);
}

void qrScrollCanvas::PreRender() {
    qrActiveContainer::PreRender();
    ApplyScroll();
}

void qrScrollCanvas::PostRender() {
    if (device_) device_->SetTransform(D3DTS_WORLD, &scrollSavedWorld_);
    qrActiveContainer::PostRender();
}

void qrScrollCanvas::UpdateRange() {
    extent_ = qrContainerImage::ContentExtent(GetChildren());
    // Content 800 wide in a canvas of 300 gives a range of 500; content that fits gives 0, so
    // relative scrolling doesn't move it.
    range_ = {std::max(extent_.x - size_.x, 0.0f), std::max(extent_.y - size_.y, 0.0f)};
}

void qrScrollCanvas::OnChildrenChanged() {
    // Changes made during a layout pass are skipped here.
    if (!layingOut_) UpdateRange();
}

void qrScrollCanvas::OnResized(const qrVector2& size) {
    qrActiveContainer::OnResized(size);
    // The children are the same, so the stored extent is reused and only the range is worked out.
    range_ = {std::max(extent_.x - size_.x, 0.0f), std::max(extent_.y - size_.y, 0.0f)};
}

qrAttributeSocket* qrScrollCanvas::CreateSocket(const std::string& socketName, const std::string& attribute) {
    float* field = nullptr;
    if (attribute == "scroll.left") field = &scroll_.x;
    if (attribute == "scroll.top") field = &scroll_.y;
    if (!field) return nullptr;
    // The socket gets the address of the scroll component itself, so no setter runs on a write;
    // the offset is computed from it at the next draw.
    return new qrAttributeSocket(this, socketName, field, qrAttributeSocket::kFloat, false);
}

bool qrScrollCanvas::Load(qrXML* cursor) {
    if (!qrActiveContainer::Load(cursor)) return false;
    scroll_ = cursor->ReadVector2("scroll-position", qrVector2{});
    relative_ = cursor->ReadBool("relative", true);
    // Needs the children and the size, which the base load has read by now.
    UpdateRange();
    return true;
}

bool qrScrollCanvas::Save(qrXML* cursor, int flags) {
    (void)flags; // the scroll canvas and its content are always written as a definition
    if (!qrActiveContainer::Save(cursor, kSaveContent)) return false;
    cursor->WriteVector2("scroll-position", scroll_);
    cursor->WriteBoolIfFalse("relative", relative_);
    return true;
}

void qrScrollCanvas::OnRelativeChanged(qrProperty* property, void* user) {
    (void)user;
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

void qrScrollCanvas::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    sheet->AddTitle("Scroll canvas");
    // The rows depend on the mode: fractions from 0 to 1, or pixels with no upper limit. This is
    // why OnRelativeChanged notifies the sheet.
    if (relative_) {
        sheet->AddSlider("Scroll x", &scroll_.x, 0.0f, 1.0f);
        sheet->AddSlider("Scroll y", &scroll_.y, 0.0f, 1.0f);
    } else {
        sheet->AddFloat("Scroll x/y", &scroll_.x, 0.0f, FLT_MAX)->SetSameRow(1);
        sheet->AddFloat("", &scroll_.y, 0.0f, FLT_MAX);
    }
    sheet->AddBool("Relative", &relative_, &OnRelativeChanged, static_cast<void*>(this));
    if (dynamic_) BuildColorProperties(sheet);
    BuildFlipProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
