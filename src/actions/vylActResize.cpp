// Objects resized by a page; the resize and point-to-point modifiers do the work.
#include "actions/vylActResize.h"

#include <limits>

#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModResize.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// Changes the size and position of a live object as a pair, either directly or through two
// modifiers that run side by side. Execute works from the stored to_ and position_, which come
// from the page, from SetSize or from CaptureTargetState. A preview writes the same pair to the
// object but first saves the old one, which RevertPreview puts back.
vylActResize::vylActResize() : vylActionTexts(kSize) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActResize::Sync(vylActionSerializer& s) {
    vylActTransform::Sync(s);
    s.Sync("to", to_, qrVector2{0.0f, 0.0f});
    s.Sync("position", position_, qrVector2{0.0f, 0.0f});
    s.Sync("smooth", smooth_, false);
}

void vylActResize::Execute() {
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        // The action is marked done even though it failed, so the story does not wait for an
        // object that is not there.
        SetDone(true);
        return;
    }
    // Zero, a negative time and NaN all count as immediate.
    if (!(time_ > 0.0f)) {
        live->SetSize(to_);
        live->SetPosition(position_);
        SetDone(true);
        return;
    }
    // Both modifiers start from the object's present state and share time and easing, so size and
    // place arrive together.
    live->AddModifier(new qrObjectModResize(live->GetSize(), to_, time_, smooth_), false, true);
    live->AddModifier(new qrObjectModPointToPoint(live->GetPosition(), position_, time_, smooth_), false,
                      true);
    StartTimer();
}

bool vylActResize::ApplyPreview(bool editing) {
    qrObject* live = FindLiveTarget();
    if (!live) return true;
    // The old state has to be read before the two setters below, or RevertPreview would restore
    // the previewed values.
    previewSize_ = live->GetSize();
    previewPosition_ = live->GetPosition();
    live->SetSize(to_);
    live->SetPosition(position_);
    if (editing) SetEditing(true);
    return true;
}

void vylActResize::RevertPreview() {
    if (qrObject* live = FindLiveTarget()) {
        live->SetSize(previewSize_);
        live->SetPosition(previewPosition_);
    }
    // Editing mode is cleared even when the object is gone or the preview never turned it on.
    SetEditing(false);
}

void vylActResize::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    const qrObject* live = LiveOf(target);
    // Without a live object the stored size and position stay as they were.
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
    // The full float range, negative values included, so the sheet sets no practical limit.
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
    // Only the size is pushed to the object while editing; position_ and the object's place are
    // left alone. The listeners are notified even without a live object.
    if (qrObject* live = action->FindLiveTarget()) live->SetSize(action->to_);
    action->NotifyPropertyChanged();
}
