// The action "reset-camera": puts the camera (or, with "layer", that layer of the current
// scene) back at rest, at once or over "time" (eased with "smooth"). Without "time" it resets
// at once.
#pragma once

#include <string>

#include "actions/vylWaitAction.h"
#include "core/qrMath.h"

class qrObject;

class vylActResetCamera : public vylWaitAction {
public:
    static constexpr const char* kKey = "reset-camera";
    static constexpr const char* kDisplayName = "Reset camera";
    static constexpr const char* kDescription = "Reset the camera to its default position";

    vylActResetCamera();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "wait" and "time", then "smooth" and "layer".
    bool Load(qrXML* cursor) override;
    // "layer" only when set.
    bool Save(qrXML* cursor) override;
    void Execute() override;
    // The exact rest state, whatever the modifiers reached.
    void Finish() override;
    // Nothing to show: true, and nothing changes.
    bool ApplyPreview(bool editing) override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }

private:
    void PutAtRest(qrObject& target) const;

    bool smooth_ = false;
    // Taken when the action is made.
    qrVector2 canvas_;
    std::string layer_;
};
