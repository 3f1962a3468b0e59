// Objects rotated by a page; the rotate modifier does the work.
#include "actions/vylActRotate.h"

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

namespace {

qrObject* LiveOf(const vylObject* target) {
    return target ? target->GetInstance() : nullptr;
}

} // namespace

vylActRotate::vylActRotate() : vylActTransform(kRotation) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActRotate::Put(qrObject* live, float value) {
    live->SetRotation(value);
}

bool vylActRotate::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor) || !vylWaitAction::Load(cursor)) return false;
    to_ = cursor->ReadFloat("to", 0.0f);
    smooth_ = cursor->ReadBool("smooth", false);
    return true;
}

bool vylActRotate::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor) || !vylWaitAction::Save(cursor)) return false;
    cursor->WriteFloat("to", to_);
    cursor->WriteBool("smooth", smooth_);
    return true;
}

void vylActRotate::Execute() {
    qrObject* live = LiveOf(FindTarget());
    if (!live) {
        ReportError("Object not found");
        SetDone(true);
        return;
    }
    if (!(time_ > 0.0f)) {
        Put(live, to_);
        SetDone(true);
        return;
    }
    live->AddModifier(new qrObjectModRotate(live->GetRotation(), to_, time_, smooth_), false, true);
    StartTimer();
}

bool vylActRotate::ApplyPreview(bool editing) {
    qrObject* live = LiveOf(FindTarget());
    if (!live) return true;
    preview_ = live->GetRotation();
    Put(live, to_);
    if (editing) SetEditing(true);
    return true;
}

void vylActRotate::RevertPreview() {
    if (qrObject* live = LiveOf(FindTarget())) Put(live, preview_);
    SetEditing(false);
}

void vylActRotate::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    if (const qrObject* live = LiveOf(target)) to_ = live->GetRotation();
}

void vylActRotate::SetRotation(float angle) {
    to_ = angle;
}

std::string vylActRotate::GetCaption() const {
    if (target_.empty()) return "Rotate object ...";
    return "Rotate #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActRotate::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    sheet->AddAngle("Rotation", &to_, &vylActRotate::OnEdited, this)->SetLabelColor(0xDFFFDD);
    sheet->AddBool("Smooth", &smooth_);
    AddTimingProperties(sheet);
    vylActTransform::BuildPropertySheet(sheet);
}

void vylActRotate::OnEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActRotate*>(user);
    if (!action) return;
    if (qrObject* live = LiveOf(action->FindTarget())) Put(live, action->to_);
    action->NotifyPropertyChanged();
}
