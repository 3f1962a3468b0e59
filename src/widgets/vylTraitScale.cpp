// The scale trait.
#include "widgets/vylTraitScale.h"

#include "scene/qrObject.h"

bool vylTraitScale::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    // The base has advanced the phase first, so this is the current frame's scale.
    if (target && IsAnimating()) target->SetScale(CurveValue());
    return false;
}
