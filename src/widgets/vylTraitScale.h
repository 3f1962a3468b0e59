// "AnimateScale": the object's uniform scale runs through the trait's range, once per
// interval, for as long as the object exists.
#pragma once

#include <string>

#include "widgets/vylTraitTransformBase.h"

class vylTraitScale : public vylTraitTransformBase {
public:
    static inline const std::string kKey = "AnimateScale";
    static inline const std::string kDisplayName = "Animate scale";

    // The phase advances; while animating the value goes to the object.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
};
