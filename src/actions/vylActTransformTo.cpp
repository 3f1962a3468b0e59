// Objects brought to a value by a page; the derived action's modifier does the work.
#include "actions/vylActTransformTo.h"

#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// One number of the live object is read with Get and written with Put, both supplied by the
// derived action. Execute writes to_ at once or hands the change from the current value to a
// modifier, while the preview writes to_ directly and keeps the old number in preview_ for
// RevertPreview. Capturing works the other way, taking to_ from the object.
vylActTransformTo::vylActTransformTo(int component) : vylActTransform(component) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActTransformTo::Sync(vylActionSerializer& s) {
    vylActTransform::Sync(s);
    s.Sync("to", to_, 0.0f);
    s.Sync("smooth", smooth_, false);
}

void vylActTransformTo::Execute() {
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        SetDone(true);
        return;
    }
    // The negated test also sends a NaN time down the immediate path.
    if (!(time_ > 0.0f)) {
        Put(live, to_);
        SetDone(true);
        return;
    }
    live->AddModifier(NewModifier(Get(live)), false, true);
    StartTimer();
}

bool vylActTransformTo::ApplyPreview(bool editing) {
    qrObject* live = FindLiveTarget();
    if (!live) return true;
    // Read before Put overwrites it; RevertPreview has no other source for the old value.
    preview_ = Get(live);
    Put(live, to_);
    if (editing) SetEditing(true);
    return true;
}

void vylActTransformTo::RevertPreview() {
    if (qrObject* live = FindLiveTarget()) Put(live, preview_);
    SetEditing(false);
}

void vylActTransformTo::CaptureTargetState(vylObject* target) {
    vylActTransform::CaptureTargetState(target);
    // Without a live instance to_ keeps its value.
    if (const qrObject* live = LiveOf(target)) to_ = Get(live);
}

std::string vylActTransformTo::GetCaption() const {
    const std::string verb = Verb();
    if (target_.empty()) return verb + " object ...";
    return verb + " #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActTransformTo::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    // OnEdited casts back to this class: hand it a pointer of this class.
    AddValueProperty(sheet, static_cast<vylActTransformTo*>(this));
    sheet->AddBool("Smooth", &smooth_);
    AddTimingProperties(sheet);
    vylActTransform::BuildPropertySheet(sheet);
}

void vylActTransformTo::OnEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActTransformTo*>(user);
    if (!action) return;
    // Shows the edited value on the stage at once; with no live object only the notification goes
    // out.
    if (qrObject* live = action->FindLiveTarget()) action->Put(live, action->to_);
    action->NotifyPropertyChanged();
}
