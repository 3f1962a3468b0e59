// Turns its object from a start to an end rotation (radians) over a time, linearly or eased (sine).
#pragma once

#include <string>

#include "core/qrMath.h"
#include "scene/qrObjectModifier.h"

class qrObjectModRotate : public qrObjectModifier {
public:
    static inline const std::string kKey = "rotate";
    static inline const std::string kDisplayName = "Rotate";

    qrObjectModRotate() = default;
    qrObjectModRotate(float start, float end, float time, bool sine)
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
    float start_ = 0.0f;
    float end_ = 0.0f;
    bool sine_ = false;
};
