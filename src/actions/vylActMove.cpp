// Objects moved by a page; the point-to-point modifier does the work.
#include "actions/vylActMove.h"

#include <limits>

#include "core/StringUtils.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// Sends an object to the absolute point to_, either by setting its position or by giving it a
// point-to-point modifier that starts where the object stands. In the editor the live object is
// shown at to_ while previewPosition_ keeps where it stood, so ApplyPreview has to run before
// RevertPreview. Choosing another object replaces to_ with that object's position.
vylActMove::vylActMove() : vylActionTexts(kPosition) {
    SetWait(true, false);
    time_ = 1.0f;
}

void vylActMove::Sync(vylActionSerializer& s) {
    vylActTransform::Sync(s);
    s.Sync("to", to_, qrVector2{0.0f, 0.0f});
    s.Sync("smooth", smooth_, false);
}

void vylActMove::Execute() {
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        SetDone(true);
        return;
    }
    // Written as a negation so that zero, negative and NaN times all take the immediate path and
    // no modifier gets such a duration.
    if (!(time_ > 0.0f)) {
        live->SetPosition(to_);
        SetDone(true);
        return;
    }
    live->AddModifier(new qrObjectModPointToPoint(live->GetPosition(), to_, time_, smooth_), false, true);
    StartTimer();
}

bool vylActMove::ApplyPreview(bool editing) {
    qrObject* live = FindLiveTarget();
    if (!live) return true;
    // Must be read before the next line overwrites it. A second apply without a revert between
    // them would save to_ as the position to return to.
    previewPosition_ = live->GetPosition();
    live->SetPosition(to_);
    if (editing) SetEditing(true);
    return true;
}

void vylActMove::RevertPreview() {
    if (qrObject* live = FindLiveTarget()) live->SetPosition(previewPosition_);
    SetEditing(false);
}

void vylActMove::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    // Without a live object the earlier destination stays.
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
    // The lower bounds use -max() because min() of a float is the smallest positive normal value,
    // which would shut out zero and negative coordinates.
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
    // Leaves previewPosition_ as it is, so a revert after several edits still returns to the
    // position from before the preview.
    if (qrObject* live = action->FindLiveTarget()) live->SetPosition(action->to_);
    action->NotifyPropertyChanged();
}
