// Objects shown or hidden by a page, the way story objects change their visibility.
#include "actions/vylActShowHide.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

vylActShowHide::vylActShowHide() : vylActManipulate(1) {
    SetWait(true, false);
    time_ = 0.0f;
}

bool vylActShowHide::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor) || !vylWaitAction::Load(cursor)) return false;
    show_ = cursor->ReadBool("show", false);
    visibility_ = show_ ? 1 : 0;
    return true;
}

bool vylActShowHide::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor) || !vylWaitAction::Save(cursor)) return false;
    cursor->WriteBool("show", show_);
    return true;
}

void vylActShowHide::Execute() {
    if (target_.empty()) {
        ReportError("Object is undefined");
        SetDone(true);
        return;
    }
    vylObject* target = FindTarget();
    if (!target) {
        ReportError("Object not found");
        SetDone(true);
        return;
    }
    target->ChangeVisibility(show_ ? vylObject::kShow : vylObject::kHide, time_);
    StartTimer();
}

bool vylActShowHide::ApplyPreview(bool) {
    previewVisible_ = true;
    previewing_ = true;
    const vylObject* target = FindTarget();
    if (qrObject* live = target ? target->GetInstance() : nullptr) {
        previewVisible_ = live->IsVisible();
        live->SetVisible(show_);
    }
    return true;
}

void vylActShowHide::RevertPreview() {
    if (!previewing_) return;
    previewing_ = false;
    const vylObject* target = FindTarget();
    if (qrObject* live = target ? target->GetInstance() : nullptr) live->SetVisible(previewVisible_);
}

void vylActShowHide::CaptureTargetState(vylObject* target) {
    if (const qrObject* live = target ? target->GetInstance() : nullptr) previewVisible_ = live->IsVisible();
}

std::string vylActShowHide::GetCaption() const {
    const std::string verb = show_ ? "Show " : "Hide ";
    if (target_.empty()) return verb + "object ...";
    return verb + "#ICON:Object##LINE[" + target_ + "]#END";
}

void vylActShowHide::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    visibility_ = show_ ? 1 : 0;
    qrPropEnum* visibility =
        sheet->AddEnum("Visibility", &visibility_, &vylActShowHide::OnVisibilityChanged, this);
    visibility->AddChoice("Hide");
    visibility->AddChoice("Show");
    AddTimingProperties(sheet);
}

void vylActShowHide::OnVisibilityChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActShowHide*>(user);
    if (!action) return;
    action->show_ = action->visibility_ == 1;
    action->RevertPreview();
    action->ApplyPreview(true);
    action->NotifyPropertyChanged();
}
