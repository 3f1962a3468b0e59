// Turns its object from a start to an end rotation (radians) over a time, linearly or eased (sine).
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModTween.h"

class qrObjectModRotate : public qrObjectModTween<float> {
public:
    static inline const std::string kKey = "rotate";
    static inline const std::string kDisplayName = "Rotate";

    using qrObjectModTween::qrObjectModTween;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }

protected:
    void Apply(qrObject* target, const float& value) const override { target->SetRotation(value); }
};
