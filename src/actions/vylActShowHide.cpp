// Objects shown or hidden by a page, the way story objects change their visibility.
#include "actions/vylActShowHide.h"

#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// Changes an object's visibility through its story object when the page plays, and directly on the
// live object while previewing. show_ is the setting that counts; visibility_ mirrors it as an
// index for the property sheet and is copied back when the user picks a choice. A preview saves
// the live flag first, and RevertPreview restores it once.
vylActShowHide::vylActShowHide() : vylActionTexts(1) {
    SetWait(true, false);
    time_ = 0.0f;
}

void vylActShowHide::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("show", show_, false);
    if (s.IsLoading()) visibility_ = show_ ? 1 : 0;
}

void vylActShowHide::Execute() {
    if (target_.empty()) {
        ReportError("Object is undefined");
        SetDone(true);
        return;
    }
    // Unlike the preview, this needs only the story object; whether a live one exists is not
    // checked here.
    vylObject* target = FindTargetOrReport();
    if (!target) {
        SetDone(true);
        return;
    }
    target->ChangeVisibility(show_ ? vylObject::kShow : vylObject::kHide, time_);
    StartTimer();
}

// The preview counts as applied even without a live object, and previewVisible_ then stays true as
// the fallback that RevertPreview would restore.
bool vylActShowHide::ApplyPreview(bool) {
    previewVisible_ = true;
    previewing_ = true;
    if (qrObject* live = FindLiveTarget()) {
        previewVisible_ = live->IsVisible();
        live->SetVisible(show_);
    }
    return true;
}

void vylActShowHide::RevertPreview() {
    if (!previewing_) return;
    previewing_ = false;
    if (qrObject* live = FindLiveTarget()) live->SetVisible(previewVisible_);
}

void vylActShowHide::CaptureTargetState(vylObject* target) {
    if (const qrObject* live = LiveOf(target)) previewVisible_ = live->IsVisible();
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
    // The index follows the order in which the choices are added below: 0 is Hide, 1 is Show.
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
    // The revert must come before the new preview. If a visible object is previewed as hidden and
    // the user switches to Show, applying directly would save "hidden" as the original state, and
    // a later revert would hide the object.
    action->RevertPreview();
    action->ApplyPreview(true);
    action->NotifyPropertyChanged();
}
