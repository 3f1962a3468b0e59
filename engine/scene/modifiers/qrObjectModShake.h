// Shakes its object by moving its pivot around the pivot it had when attached, by a random
// offset that shrinks to nothing over the time; horizontally, vertically or both. The
// position is left alone, so moves can run at the same time. When the shake ends, or leaves
// the object early, the pivot goes back where it was. Made only by the actions that use it
// (the factory does not create it from XML).
#pragma once

#include <string>

#include "core/qrMath.h"
#include "scene/modifiers/qrObjectModifier.h"

class qrObjectModShake : public qrObjectModifier {
public:
    static inline const std::string kKey = "shake";
    static inline const std::string kDisplayName = "Shake";

    qrObjectModShake() = default;
    qrObjectModShake(float magnitude, float time, bool horizontal, bool vertical)
        : time_(time), magnitude_(magnitude), horizontal_(horizontal), vertical_(vertical) {}

    // Remembers the target's pivot and starts from the full magnitude (a restored shake too).
    void OnAttach(qrObject* target, bool restoring) override;
    // Puts the remembered pivot back unless someone else moved the pivot since the last shake.
    void OnDetach(qrObject* target) override;
    // Two values of the process's rand sequence per running frame.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    // "magnitude", "time", "horizontal", "vertical"; "counter" and "origpos" (read always,
    // written in saved games).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    bool GetRestingPivot(qrVector2& pivot) const override;

    float GetCounter() const { return counter_; }
    const qrVector2& GetRememberedPivot() const { return remembered_; }

private:
    float time_ = 0.0f;
    float counter_ = 0.0f;
    float magnitude_ = 0.0f;
    bool horizontal_ = true;
    bool vertical_ = true;
    qrVector2 remembered_;
    // The pivot the last update set, while the target is displaced.
    bool displaced_ = false;
    qrVector2 shaken_;
};
