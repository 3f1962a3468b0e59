// Scales its object from a start to an end factor over a time, linearly or eased (sine); a factor
// of 0 is stored as 1e-8 like every scale.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModTween.h"

class qrObjectModScale : public qrObjectModTween<float> {
public:
    static inline const std::string kKey = "scale";
    static inline const std::string kDisplayName = "Scale";

    using qrObjectModTween::qrObjectModTween;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }

protected:
    void Apply(qrObject* target, const float& value) const override { target->SetScale(value); }
};
