// Objects shown at a place on the stage; leans on the project's canvas size.
#include "actions/vylActShowAt.h"

#include "scene/objects/qrFlipable.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"
#include "story/vylProjectManager.h"

namespace {

// The static_cast is valid only because IsA has confirmed the type first; null and objects of
// other types both give null, so callers can skip the mirror step with one test.
qrFlipable* FlipableOf(qrObject* object) {
    return object && object->IsA("Flipable") ? static_cast<qrFlipable*>(object) : nullptr;
}

} // namespace

vylActShowAt::vylActShowAt() : vylActionTexts(1) {
    SetWait(true, false);
    time_ = 0.0f;
}

void vylActShowAt::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("at", place_, kMiddle);
    s.Sync("mirror", mirror_, false);
}

qrVector2 vylActShowAt::PlaceOnCanvas(const qrObject& object, std::int32_t place, int width, int height) {
    // Integer anchors, as the stage's columns are whole pixels.
    int anchor = width / 2;
    // Multiplying before dividing keeps the rounding loss small: for a width of 1366, 4098 / 4
    // gives 1024, while 1366 / 4 * 3 would give 1023.
    if (place == kRight) anchor = (3 * width) / 4;
    if (place == kLeft) anchor = width / 4;
    const float scale = object.GetScale();
    const qrVector2& size = object.GetSize();
    const qrVector2& pivot = object.GetPivot();
    // Pivot and size are in unscaled units, so both are multiplied by the scale. On a 1280 by 720
    // canvas, an object of 400 by 600 at scale 0.5 with pivot (200, 600) and place kRight has
    // anchor 960: x is 960 - 100 + 100 = 960 and y is 300 + (720 - 300) = 720. With pivot (0, 0)
    // the same object gets (860, 420).
    return {(static_cast<float>(anchor) - size.x * scale * 0.5f) + scale * pivot.x,
            scale * pivot.y + (static_cast<float>(height) - scale * size.y)};
}

void vylActShowAt::PutInPlace(qrObject& object) const {
    const vylProjectManager* project = vylProjectManager::Instance();
    object.SetPosition(PlaceOnCanvas(object, place_, project->GetCanvasWidth(), project->GetCanvasHeight()));
}

void vylActShowAt::Execute() {
    if (target_.empty()) {
        ReportError("Object is undefined");
        SetDone(true);
        return;
    }
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        SetDone(true);
        return;
    }
    // Mirror and position are set before the visibility changes, so a fade starts with the object
    // already in its final pose. Objects that are not flipable are still placed and shown.
    if (qrFlipable* flipable = FlipableOf(live)) flipable->SetMirror(mirror_);
    PutInPlace(*live);
    // The change goes through the story object rather than the live one, because ChangeVisibility
    // takes the fade time.
    FindTarget()->ChangeVisibility(vylObject::kShow, time_);
    StartTimer();
}

// Visibility, position and mirror flag are saved before they are overwritten. A second call
// without RevertPreview in between would save the previewed pose as the original one.
bool vylActShowAt::ApplyPreview(bool) {
    qrObject* live = FindLiveTarget();
    if (!live) return false;
    previewVisible_ = live->IsVisible();
    previewPosition_ = live->GetPosition();
    if (qrFlipable* flipable = FlipableOf(live)) {
        previewMirror_ = flipable->GetMirror();
        flipable->SetMirror(mirror_);
    }
    PutInPlace(*live);
    live->SetVisible(true);
    return true;
}

void vylActShowAt::RevertPreview() {
    qrObject* live = FindLiveTarget();
    if (!live) return;
    if (qrFlipable* flipable = FlipableOf(live)) flipable->SetMirror(previewMirror_);
    live->SetPosition(previewPosition_);
    live->SetVisible(previewVisible_);
}

// Only position and mirror flag are taken here; previewVisible_ keeps the value from the last
// ApplyPreview.
void vylActShowAt::CaptureTargetState(vylObject* target) {
    qrObject* live = LiveOf(target);
    if (!live) return;
    previewPosition_ = live->GetPosition();
    if (const qrFlipable* flipable = FlipableOf(live)) previewMirror_ = flipable->GetMirror();
}

std::string vylActShowAt::GetCaption() const {
    if (target_.empty()) return "Show object ...";
    const char* where = place_ == kRight ? "on the right" : place_ == kLeft ? "on the left" : "in the middle";
    return "Show #ICON:Object##LINE[" + target_ + "]#END " + where;
}

void vylActShowAt::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "Image");
    qrPropEnum* where = sheet->AddEnum("Where", &place_, &vylAction::OnPropertyChangedPreview, this);
    for (const char* choice : {"Center", "Right", "Left"})
        where->AddChoice(choice);
    sheet->AddBool("Mirror", &mirror_, &vylAction::OnPropertyChangedPreview, this);
    AddTimingProperties(sheet);
}
