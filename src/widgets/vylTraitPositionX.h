// "AnimateX": the object's x runs through the trait's range, once per interval; its
// y stays. A trait newly attached in the editor holds the object where it stands until the
// author gives it a range.
#pragma once

#include <string>

#include "widgets/vylTraitTransformBase.h"

class vylTraitPositionX : public vylTraitTransformBase {
public:
    static inline const std::string kKey = "AnimateX";
    static inline const std::string kDisplayName = "Animate position (x)";

    // The phase advances; while animating the value goes to the object.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    // Not restoring: the range collapses to the object's current x.
    void OnAttach(qrObject* target, bool restoring) override;
};
