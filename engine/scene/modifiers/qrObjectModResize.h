// Resizes its object from a start to an end size over a time, linearly or eased (sine). Sizes go
// through SetSize, so they round up and lay the children out again.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModTween.h"

class qrObjectModResize : public qrObjectModTween<qrVector2> {
public:
    static inline const std::string kKey = "resize";
    static inline const std::string kDisplayName = "Resize";

    using qrObjectModTween::qrObjectModTween;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }

protected:
    void Apply(qrObject* target, const qrVector2& value) const override { target->SetSize(value); }
};
