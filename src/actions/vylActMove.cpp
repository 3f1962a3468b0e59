// Objects moved by a page; the point-to-point modifier does the work.
#include "actions/vylActMove.h"

#include <limits>

#include "core/StringUtils.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

namespace {

qrObject* LiveOf(const vylObject* target) {
    return target ? target->GetInstance() : nullptr;
}

} // namespace

vylActMove::vylActMove() : vylActTransform(kPosition) {
    SetWait(true, false);
    time_ = 1.0f;
}

bool vylActMove::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor)) return false;
    to_ = cursor->ReadVector2("to", qrVector2{0.0f, 0.0f});
    smooth_ = cursor->ReadBool("smooth", false);
    return vylWaitAction::Load(cursor);
}

bool vylActMove::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor)) return false;
    cursor->WriteVector2("to", to_);
    cursor->WriteBool("smooth", smooth_);
    return vylWaitAction::Save(cursor);
}

void vylActMove::Execute() {
    qrObject* live = LiveOf(FindTarget());
    if (!live) {
        ReportError("Object not found");
        SetDone(true);
        return;
    }
    if (!(time_ > 0.0f)) {
        live->SetPosition(to_);
        SetDone(true);
        return;
    }
    live->AddModifier(new qrObjectModPointToPoint(live->GetPosition(), to_, time_, smooth_), false, true);
    StartTimer();
}

bool vylActMove::ApplyPreview(bool editing) {
    qrObject* live = LiveOf(FindTarget());
    if (!live) return true;
    previewPosition_ = live->GetPosition();
    live->SetPosition(to_);
    if (editing) SetEditing(true);
    return true;
}

void vylActMove::RevertPreview() {
    if (qrObject* live = LiveOf(FindTarget())) live->SetPosition(previewPosition_);
    SetEditing(false);
}

void vylActMove::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    if (const qrObject* live = LiveOf(target)) to_ = live->GetPosition();
}

void vylActMove::SetPosition(qrVector2 position) {
    to_ = position;
    NotifyPropertyChanged();
}

std::string vylActMove::GetCaption() const {
    if (target_.empty()) return "Move object ...";
    return "Move #ICON:Object##LINE[" + target_ + "]#END to (" + Vector2ToString(to_) + ")";
}

void vylActMove::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    constexpr float kLargest = std::numeric_limits<float>::max();
    sheet->AddFloat("Position", &to_.x, -kLargest, kLargest, &vylActMove::OnEdited, this);
    sheet->AddFloat("", &to_.y, -kLargest, kLargest, &vylActMove::OnEdited, this);
    sheet->AddBool("Smooth", &smooth_);
    AddTimingProperties(sheet);
    vylActTransform::BuildPropertySheet(sheet);
}

void vylActMove::OnEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActMove*>(user);
    if (!action) return;
    if (qrObject* live = LiveOf(action->FindTarget())) live->SetPosition(action->to_);
    action->NotifyPropertyChanged();
}
