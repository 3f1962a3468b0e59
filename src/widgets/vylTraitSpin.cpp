// The constant rotation trait.
#include "widgets/vylTraitSpin.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"

bool vylTraitSpin::Update(float dt, qrObject* target) {
    if (!target) return true;
    // The turn is added to the object's present rotation, so a rotation set elsewhere is carried
    // on from: speed 2 and dt 0.5 add 1 radian.
    if (preview_ || StoryPlays()) target->SetRotation(target->GetRotation() + speed_ * dt);
    return false;
}

void vylTraitSpin::OnDetach(qrObject* target) {
    // The rotation from before the trait is not kept, so a tilted object also ends at 0.
    if (target) target->SetRotation(0.0f);
}

bool vylTraitSpin::Load(qrXML* cursor) {
    if (!cursor) return false;
    speed_ = cursor->ReadAngle("speed", 1.0f);
    // A missing "preview" loads as true, although a newly made trait starts with false.
    preview_ = cursor->ReadBool("preview", true);
    return true;
}

bool vylTraitSpin::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    cursor->WriteFloat("speed", speed_);
    cursor->WriteBool("preview", preview_);
    return true;
}

void vylTraitSpin::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    const float unbounded = std::numeric_limits<float>::max();
    sheet->AddFloat("Angle/sec", &speed_, -unbounded, unbounded);
    sheet->AddBool("Preview in editor", &preview_);
}
