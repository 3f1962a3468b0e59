// The action "move": moves an object of the current scene to a point ("to"), at once or over
// "time" (eased with "smooth"). A new action does not make the page wait.
#pragma once

#include <string>

#include "actions/vylActTransform.h"
#include "story/vylActionTexts.h"

class vylActMove : public vylActionTexts<vylActMove, vylActTransform> {
public:
    static constexpr const char* kKey = "move";
    static constexpr const char* kDisplayName = "Move object";
    static constexpr const char* kDescription = "Move an object";

    vylActMove();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "to", "smooth", then "wait" and "time".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    void SetPosition(qrVector2 position) override;
    std::string GetCaption() const override;

    const qrVector2& GetTo() const { return to_; }

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kLast; }

    static void OnEdited(qrProperty* property, void* user);

    bool smooth_ = false;
    qrVector2 to_;
    qrVector2 previewPosition_;
};
