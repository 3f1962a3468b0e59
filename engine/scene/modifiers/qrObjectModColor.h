// Blends its object's tint, alpha included, from a start to an end colour over a time. Made
// only by the actions that use it (the factory does not create it from XML).
#pragma once

#include <string>

#include "core/qrColor.h"
#include "scene/modifiers/qrObjectModifier.h"

class qrObjectModColor : public qrObjectModifier {
public:
    static inline const std::string kKey = "color";
    static inline const std::string kDisplayName = "Color";

    qrObjectModColor() = default;
    qrObjectModColor(const qrColor& start, const qrColor& end, float time)
        : start_(start), end_(end), time_(time) {}

    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    // "start", "end", "time"; "counter" (read always, written in saved games).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;

    float GetCounter() const { return counter_; }

private:
    qrColor start_{0.0f, 0.0f, 0.0f, 0.0f};
    qrColor end_{0.0f, 0.0f, 0.0f, 0.0f};
    float time_ = 0.0f;
    float counter_ = 0.0f;
};
