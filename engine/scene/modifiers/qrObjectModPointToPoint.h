// Moves its object's position from a start to an end point over a time, linearly or eased (sine).
// The position is written directly: a relative position keeps its percentages.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModTween.h"

class qrObjectModPointToPoint : public qrObjectModTween<qrVector2> {
public:
    static inline const std::string kKey = "point-point";
    static inline const std::string kDisplayName = "Point to point";

    using qrObjectModTween::qrObjectModTween;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }

protected:
    void Apply(qrObject* target, const qrVector2& value) const override { target->SetPosition(value); }
};
