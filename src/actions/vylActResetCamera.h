// The action "reset-camera": puts the camera (or, with "layer", that layer of the current
// scene) back at rest, at once or over "time" (eased with "smooth"). Without "time" it resets
// at once.
#pragma once

#include <string>

#include "actions/vylWaitAction.h"
#include "core/qrMath.h"
#include "story/vylActionTexts.h"

class qrObject;

class vylActResetCamera : public vylActionTexts<vylActResetCamera, vylWaitAction> {
public:
    static constexpr const char* kKey = "reset-camera";
    static constexpr const char* kDisplayName = "Reset camera";
    static constexpr const char* kDescription = "Reset the camera to its default position";

    vylActResetCamera();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "wait" and "time", then "smooth", and "layer" only when set.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    // The exact rest state, whatever the modifiers reached.
    void Finish() override;
    // Nothing to show: true, and nothing changes.
    bool ApplyPreview(bool editing) override;

private:
    void PutAtRest(qrObject& target) const;

    bool smooth_ = false;
    // Taken when the action is made.
    qrVector2 canvas_;
    std::string layer_;
};
