// Fades its object's opacity from a start to an end value over a time. The object is shown
// while the fade runs; a fade that ends at 0 or below hides it.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModifier.h"

class qrObjectModAlpha : public qrObjectModifier {
public:
    static inline const std::string kKey = "alpha";
    static inline const std::string kDisplayName = "Alpha";

    qrObjectModAlpha(float start = 0.0f, float end = 0.0f, float time = 0.0f)
        : start_(start), end_(end), time_(time) {}

    // A time of 0 or less puts the end value in the first update.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    // "start", "end", "time"; "counter" (read always, written in saved games).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;

    float GetCounter() const { return counter_; }

private:
    void Finish(qrObject* target) const;

    float start_;
    float end_;
    float time_;
    float counter_ = 0.0f;
};
