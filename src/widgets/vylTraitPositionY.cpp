// The position (y) trait.
#include "widgets/vylTraitPositionY.h"

#include "scene/qrObject.h"

// Moves the object along y while animating, reading its current x back each frame.
bool vylTraitPositionY::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    if (target && IsAnimating()) target->SetPosition({target->GetPosition().x, CurveValue()});
    return false;
}

// A restoring attach must leave the range alone, or the loaded one would be lost.
void vylTraitPositionY::OnAttach(qrObject* target, bool restoring) {
    if (restoring || !target) return;
    from_ = to_ = target->GetPosition().y;
}
