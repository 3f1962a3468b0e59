// Removes its object after a delay: when the time is up the object is queued for removal at
// its parent, which deletes it once all its children have updated.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModifier.h"

class qrObjectModDestroy : public qrObjectModifier {
public:
    static inline const std::string kKey = "destroy";
    static inline const std::string kDisplayName = "Destroy";

    explicit qrObjectModDestroy(float time = 0.0f) : time_(time) {}

    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    // "time"; "counter" (read always, written in saved games).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;

    float GetTime() const { return time_; }
    float GetCounter() const { return counter_; }

private:
    float time_;
    float counter_ = 0.0f;
};
