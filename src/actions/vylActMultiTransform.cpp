// Whole transforms of an object set by a page; the timed modifiers do the work.
#include "actions/vylActMultiTransform.h"

#include <limits>

#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModResize.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// Drives position, size, scale and rotation of one object towards stored absolute values, at once
// or through four modifiers running side by side. The same four values serve the editor:
// CaptureTargetState fills them from the chosen object, ApplyPreview shows them on it after saving
// what it had, and RevertPreview puts the saved ones back. A revert is therefore only meaningful
// after an apply on the same target.
vylActMultiTransform::vylActMultiTransform() : vylActionTexts(kPosition | kRotation | kScale | kSize) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActMultiTransform::Sync(vylActionSerializer& s) {
    vylActTransform::Sync(s);
    s.Sync("position", position_, qrVector2{0.0f, 0.0f});
    s.Sync("rotation", rotation_, 0.0f);
    s.Sync("size", size_, qrVector2{0.0f, 0.0f});
    s.Sync("scale", scale_, 0.0f);
    s.Sync("smooth", smooth_, false);
}

void vylActMultiTransform::Execute() {
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        SetDone(true);
        return;
    }
    // Zero, negative and NaN times all fail this comparison, so the values are set directly and
    // the action is done in the same call.
    if (!(time_ > 0.0f)) {
        live->SetPosition(position_);
        live->SetSize(size_);
        live->SetScale(scale_);
        live->SetRotation(rotation_);
        SetDone(true);
        return;
    }
    // Each modifier starts from the object's value at this moment and shares time_ and smooth_, so
    // the four changes keep step. With time_ 1 and scale_ 2, an object at scale 1 grows from 1 to
    // 2 while it also moves, resizes and turns over that same time.
    live->AddModifier(new qrObjectModPointToPoint(live->GetPosition(), position_, time_, smooth_), false,
                      true);
    live->AddModifier(new qrObjectModResize(live->GetSize(), size_, time_, smooth_), false, true);
    live->AddModifier(new qrObjectModScale(live->GetScale(), scale_, time_, smooth_), false, true);
    live->AddModifier(new qrObjectModRotate(live->GetRotation(), rotation_, time_, smooth_), false, true);
    StartTimer();
}

bool vylActMultiTransform::ApplyPreview(bool editing) {
    qrObject* live = FindLiveTarget();
    if (!live) return true;
    // All four values are saved before the first is overwritten. Without a live object nothing is
    // saved and the editing flag is left alone, yet the result is still true.
    previewPosition_ = live->GetPosition();
    previewSize_ = live->GetSize();
    previewScale_ = live->GetScale();
    previewRotation_ = live->GetRotation();
    live->SetPosition(position_);
    live->SetSize(size_);
    live->SetScale(scale_);
    live->SetRotation(rotation_);
    if (editing) SetEditing(true);
    return true;
}

void vylActMultiTransform::RevertPreview() {
    if (qrObject* live = FindLiveTarget()) {
        live->SetPosition(previewPosition_);
        live->SetSize(previewSize_);
        live->SetScale(previewScale_);
        live->SetRotation(previewRotation_);
    }
    // Cleared even when the object is gone, so the action does not stay in editing mode.
    SetEditing(false);
}

void vylActMultiTransform::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    const qrObject* live = LiveOf(target);
    // With no live object to read, the values set or loaded earlier are kept.
    if (!live) return;
    position_ = live->GetPosition();
    size_ = live->GetSize();
    scale_ = live->GetScale();
    rotation_ = live->GetRotation();
}

// Stores the value only, like the other setters below; the live object takes it at the next
// ApplyPreview, OnEdited or Execute.
void vylActMultiTransform::SetPosition(qrVector2 position) {
    position_ = position;
}

void vylActMultiTransform::SetRotation(float angle) {
    rotation_ = angle;
}

void vylActMultiTransform::SetScale(float scale) {
    scale_ = scale;
}

// Replaces both values, so a caller that changes only the size must pass the current position too.
void vylActMultiTransform::SetSize(qrVector2 size, qrVector2 position) {
    size_ = size;
    position_ = position;
}

std::string vylActMultiTransform::GetCaption() const {
    if (target_.empty()) return "Transform object ...";
    return "Transform #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActMultiTransform::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    AddTimingProperties(sheet);
    sheet->AddBool("Smooth", &smooth_);
    sheet->AddTitle("Transform");
    constexpr float kLargest = std::numeric_limits<float>::max();
    sheet->AddFloat("Position", &position_.x, -kLargest, kLargest, &vylActMultiTransform::OnEdited, this);
    sheet->AddFloat("", &position_.y, -kLargest, kLargest, &vylActMultiTransform::OnEdited, this);
    sheet->AddFloat("Size", &size_.x, 0.0f, kLargest, &vylActMultiTransform::OnEdited, this)
        ->SetLabelColor(0xFFEEDD);
    sheet->AddFloat("", &size_.y, 0.0f, kLargest, &vylActMultiTransform::OnEdited, this);
    sheet->AddAngle("Rotation", &rotation_, &vylActMultiTransform::OnEdited, this)->SetLabelColor(0xDFFFDD);
    // The range starts just above zero, at 0.001, whereas Sync gives a missing "scale" the value
    // 0.
    sheet->AddFloat("Scale", &scale_, 0.001f, kLargest, &vylActMultiTransform::OnEdited, this)
        ->SetLabelColor(0xCBE8FF);
    vylActTransform::BuildPropertySheet(sheet);
}

void vylActMultiTransform::OnEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActMultiTransform*>(user);
    if (!action) return;
    // Whichever field was edited, all four values are written again. The preview copies stay
    // untouched, so RevertPreview still restores the state from before the preview.
    if (qrObject* live = action->FindLiveTarget()) {
        live->SetPosition(action->position_);
        live->SetSize(action->size_);
        live->SetScale(action->scale_);
        live->SetRotation(action->rotation_);
    }
    action->NotifyPropertyChanged();
}
