// The opacity trait.
#include "widgets/vylTraitOpacity.h"

#include "scene/qrObject.h"

// Advances the phase through the base, then sets the curve's value as opacity while animating.
bool vylTraitOpacity::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    if (target && IsAnimating()) target->SetOpacity(CurveValue());
    return false;
}
