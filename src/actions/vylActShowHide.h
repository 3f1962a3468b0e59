// The action "showhide": shows ("show") or hides an object of the current scene, at once or
// over "time" (a fade, or the object's scripted OnShow / OnHide when it has one).
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"

class vylActShowHide : public vylActManipulate {
public:
    static constexpr const char* kKey = "showhide";
    static constexpr const char* kDisplayName = "Change object visibility";
    static constexpr const char* kDescription = "Show or hide an object";

    vylActShowHide();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "show".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

private:
    static void OnVisibilityChanged(qrProperty* property, void* user);

    std::int32_t visibility_ = 0;
    bool previewVisible_ = true;
    // Until a preview is applied, putting it back leaves the target's own flag alone.
    bool previewing_ = false;
    bool show_ = false;
};
