// Objects scaled by a page; the scale modifier does the work.
#include "actions/vylActScale.h"

#include <limits>

#include "scene/modifiers/qrObjectModScale.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"

// Gives the shared transform action its scale: reading and writing the factor of a live object,
// building the timed modifier and adding the number field. Get and Put need a live object, as they
// do not check for null.
float vylActScale::Get(const qrObject* live) const {
    return live->GetScale();
}

void vylActScale::Put(qrObject* live, float value) const {
    live->SetScale(value);
}

qrObjectModifier* vylActScale::NewModifier(float from) const {
    return new qrObjectModScale(from, to_, time_, smooth_);
}

void vylActScale::AddValueProperty(qrPropertySheet* sheet, void* user) {
    // The lower bound of 0 keeps negative factors out of the sheet; SetScale stores what it is
    // given.
    sheet
        ->AddFloat("Scale", &to_, 0.0f, std::numeric_limits<float>::max(), &vylActTransformTo::OnEdited, user)
        ->SetLabelColor(0xCBE8FF);
}
