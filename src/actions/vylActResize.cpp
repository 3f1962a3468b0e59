// Objects resized by a page; the resize and point-to-point modifiers do the work.
#include "actions/vylActResize.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModResize.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

namespace {

qrObject* LiveOf(const vylObject* target) {
    return target ? target->GetInstance() : nullptr;
}

} // namespace

vylActResize::vylActResize() : vylActTransform(kSize) {
    SetWait(true, true);
    time_ = 1.0f;
}

bool vylActResize::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor) || !vylWaitAction::Load(cursor)) return false;
    to_ = cursor->ReadVector2("to", qrVector2{0.0f, 0.0f});
    position_ = cursor->ReadVector2("position", qrVector2{0.0f, 0.0f});
    smooth_ = cursor->ReadBool("smooth", false);
    return true;
}

bool vylActResize::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor) || !vylWaitAction::Save(cursor)) return false;
    cursor->WriteVector2("to", to_);
    cursor->WriteVector2("position", position_);
    cursor->WriteBool("smooth", smooth_);
    return true;
}

void vylActResize::Execute() {
    qrObject* live = LiveOf(FindTarget());
    if (!live) {
        ReportError("Object not found");
        SetDone(true);
        return;
    }
    if (!(time_ > 0.0f)) {
        live->SetSize(to_);
        live->SetPosition(position_);
        SetDone(true);
        return;
    }
    live->AddModifier(new qrObjectModResize(live->GetSize(), to_, time_, smooth_), false, true);
    live->AddModifier(new qrObjectModPointToPoint(live->GetPosition(), position_, time_, smooth_), false,
                      true);
    StartTimer();
}

bool vylActResize::ApplyPreview(bool editing) {
    qrObject* live = LiveOf(FindTarget());
    if (!live) return true;
    previewSize_ = live->GetSize();
    previewPosition_ = live->GetPosition();
    live->SetSize(to_);
    live->SetPosition(position_);
    if (editing) SetEditing(true);
    return true;
}

void vylActResize::RevertPreview() {
    if (qrObject* live = LiveOf(FindTarget())) {
        live->SetSize(previewSize_);
        live->SetPosition(previewPosition_);
    }
    SetEditing(false);
}

void vylActResize::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    const qrObject* live = LiveOf(target);
    if (!live) return;
    to_ = live->GetSize();
    position_ = live->GetPosition();
}

void vylActResize::SetSize(qrVector2 size, qrVector2 position) {
    to_ = size;
    position_ = position;
}

std::string vylActResize::GetCaption() const {
    if (target_.empty()) return "Resize object ...";
    return "Resize #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActResize::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    constexpr float kLargest = std::numeric_limits<float>::max();
    sheet->AddFloat("Size", &to_.x, -kLargest, kLargest, &vylActResize::OnEdited, this)
        ->SetLabelColor(0xFFEEDD);
    sheet->AddFloat("", &to_.y, -kLargest, kLargest, &vylActResize::OnEdited, this);
    sheet->AddBool("Smooth", &smooth_);
    AddTimingProperties(sheet);
    vylActTransform::BuildPropertySheet(sheet);
}

void vylActResize::OnEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActResize*>(user);
    if (!action) return;
    if (qrObject* live = LiveOf(action->FindTarget())) live->SetSize(action->to_);
    action->NotifyPropertyChanged();
}
