// Objects scaled by a page; the scale modifier does the work.
#include "actions/vylActScale.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModScale.h"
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

vylActScale::vylActScale() : vylActTransform(kScale) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActScale::Put(qrObject* live, float value) {
    live->SetScale(value);
}

bool vylActScale::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor) || !vylWaitAction::Load(cursor)) return false;
    to_ = cursor->ReadFloat("to", 0.0f);
    smooth_ = cursor->ReadBool("smooth", false);
    return true;
}

bool vylActScale::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor) || !vylWaitAction::Save(cursor)) return false;
    cursor->WriteFloat("to", to_);
    cursor->WriteBool("smooth", smooth_);
    return true;
}

void vylActScale::Execute() {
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
    live->AddModifier(new qrObjectModScale(live->GetScale(), to_, time_, smooth_), false, true);
    StartTimer();
}

bool vylActScale::ApplyPreview(bool editing) {
    qrObject* live = LiveOf(FindTarget());
    if (!live) return true;
    preview_ = live->GetScale();
    Put(live, to_);
    if (editing) SetEditing(true);
    return true;
}

void vylActScale::RevertPreview() {
    if (qrObject* live = LiveOf(FindTarget())) Put(live, preview_);
    SetEditing(false);
}

void vylActScale::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    if (const qrObject* live = LiveOf(target)) to_ = live->GetScale();
}

void vylActScale::SetScale(float scale) {
    to_ = scale;
}

std::string vylActScale::GetCaption() const {
    if (target_.empty()) return "Scale object ...";
    return "Scale #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActScale::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    sheet->AddFloat("Scale", &to_, 0.0f, std::numeric_limits<float>::max(), &vylActScale::OnEdited, this)
        ->SetLabelColor(0xCBE8FF);
    sheet->AddBool("Smooth", &smooth_);
    AddTimingProperties(sheet);
    vylActTransform::BuildPropertySheet(sheet);
}

void vylActScale::OnEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActScale*>(user);
    if (!action) return;
    if (qrObject* live = LiveOf(action->FindTarget())) Put(live, action->to_);
    action->NotifyPropertyChanged();
}
