// Resizes its object from a start to an end size over a time, linearly or eased (sine). Sizes go
// through SetSize, so they round up and lay the children out again.
#pragma once

#include <string>

#include "core/qrMath.h"
#include "scene/qrObjectModifier.h"

class qrObjectModResize : public qrObjectModifier {
public:
    static inline const std::string kKey = "resize";
    static inline const std::string kDisplayName = "Resize";

    qrObjectModResize() = default;
    qrObjectModResize(const qrVector2& start, const qrVector2& end, float time, bool sine)
        : time_(time), start_(start), end_(end), sine_(sine) {}

    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    // "start", "end", "time", "sine"; "counter" (read always, written in saved games).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;

    float GetCounter() const { return counter_; }

private:
    float time_ = 0.0f;
    float counter_ = 0.0f;
    qrVector2 start_ = {};
    qrVector2 end_ = {};
    bool sine_ = false;
};
