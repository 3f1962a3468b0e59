// "AnimateRotation": the object's rotation (radians) runs through the trait's range, once
// per interval; a new one swings a quarter turn either way. The range is read as angles
// (degrees with a trailing "d").
#pragma once

#include <string>

#include "widgets/vylTraitTransformBase.h"

class vylTraitRotate : public vylTraitTransformBase {
public:
    static inline const std::string kKey = "AnimateRotation";
    static inline const std::string kDisplayName = "Animate rotation";

    // From a quarter turn back to a quarter turn forward.
    vylTraitRotate();

    // The phase advances; while animating the value goes to the object.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    // The base's attributes, then "min"/"max" or "from"/"to" again as angles.
    bool Load(qrXML* cursor) override;
    // As the base's, with "From/To" as angles.
    void BuildPropertySheet(qrPropertySheet* sheet) override;
};
