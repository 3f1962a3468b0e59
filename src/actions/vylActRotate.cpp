// Objects rotated by a page; the rotate modifier does the work.
#include "actions/vylActRotate.h"

#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"

// Gives the shared transform action its rotation: reading and writing the angle of a live object,
// building the timed modifier and adding the angle field. Neither Get nor Put checks for null, so
// callers must pass a live object.
float vylActRotate::Get(const qrObject* live) const {
    return live->GetRotation();
}

void vylActRotate::Put(qrObject* live, float value) const {
    live->SetRotation(value);
}

qrObjectModifier* vylActRotate::NewModifier(float from) const {
    // The caller has to take over this new modifier, as no pointer to it is kept here.
    return new qrObjectModRotate(from, to_, time_, smooth_);
}

void vylActRotate::AddValueProperty(qrPropertySheet* sheet, void* user) {
    sheet->AddAngle("Rotation", &to_, &vylActTransformTo::OnEdited, user)->SetLabelColor(0xDFFFDD);
}
