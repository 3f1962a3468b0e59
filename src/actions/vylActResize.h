// The action "resize": gives an object of the current scene a new size ("to") and place
// ("position") together, as the editor's resize handles do, at once or over "time" (eased
// with "smooth").
#pragma once

#include <string>

#include "actions/vylActTransform.h"
#include "story/vylActionTexts.h"

class vylActResize : public vylActionTexts<vylActResize, vylActTransform> {
public:
    static constexpr const char* kKey = "resize";
    static constexpr const char* kDisplayName = "Resize object";
    static constexpr const char* kDescription = "Resize an object";

    vylActResize();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "to", "position", "smooth".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    void SetSize(qrVector2 size, qrVector2 position) override;
    std::string GetCaption() const override;

private:
    static void OnEdited(qrProperty* property, void* user);

    bool smooth_ = false;
    qrVector2 to_;
    qrVector2 previewSize_;
    qrVector2 position_;
    qrVector2 previewPosition_;
};
