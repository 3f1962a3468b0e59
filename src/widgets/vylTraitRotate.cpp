// The rotation trait.
#include "widgets/vylTraitRotate.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"

// CurveValue goes to SetRotation unconverted, so the range is in radians; halfway through it, the
// value is 0.
vylTraitRotate::vylTraitRotate() {
    from_ = -1.5707964f;
    to_ = 1.5707964f;
}

bool vylTraitRotate::Update(float dt, qrObject* target) {
    vylTraitTransformBase::Update(dt, target);
    if (target && IsAnimating()) target->SetRotation(CurveValue());
    return false;
}

bool vylTraitRotate::Load(qrXML* cursor) {
    if (!vylTraitTransformBase::Load(cursor)) return false;
    // The base has already read these attributes as plain numbers; reading them again as angles
    // replaces those values. A "range" on its own keeps the base's plain reading. "min" without
    // "max" sets the other end to 0.
    if (cursor->HasAttribute("min")) {
        from_ = cursor->ReadAngle("min", 0.0f);
        to_ = cursor->ReadAngle("max", 0.0f);
    } else if (cursor->HasAttribute("from")) {
        from_ = cursor->ReadAngle("from", 0.0f);
        to_ = cursor->ReadAngle("to", 0.0f);
    }
    return true;
}

void vylTraitRotate::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddAngle("From/To", &from_, nullptr, nullptr, true)->SetSameRow(1);
    sheet->AddAngle("", &to_, nullptr, nullptr, true);
    AddPhaseProperties(sheet, "Interval");
}
