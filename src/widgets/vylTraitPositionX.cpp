// The position (x) trait.
#include "widgets/vylTraitPositionX.h"

#include "scene/qrObject.h"

// Moves the object along x while animating, reading its current y back each frame.
bool vylTraitPositionX::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    if (target && IsAnimating()) target->SetPosition({CurveValue(), target->GetPosition().y});
    return false;
}

// A restoring attach must leave the range alone, or the loaded one would be lost.
void vylTraitPositionX::OnAttach(qrObject* target, bool restoring) {
    if (restoring || !target) return;
    from_ = to_ = target->GetPosition().x;
}
