// The action "showhide": shows ("show") or hides an object of the current scene, at once or
// over "time" (a fade, or the object's scripted OnShow / OnHide when it has one).
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"
#include "story/vylActionTexts.h"

class vylActShowHide : public vylActionTexts<vylActShowHide, vylActManipulate> {
public:
    static constexpr const char* kKey = "showhide";
    static constexpr const char* kDisplayName = "Change object visibility";
    static constexpr const char* kDescription = "Show or hide an object";

    vylActShowHide();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "show".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    std::string GetCaption() const override;

private:
    static void OnVisibilityChanged(qrProperty* property, void* user);

    std::int32_t visibility_ = 0;
    bool previewVisible_ = true;
    // Until a preview is applied, putting it back leaves the target's own flag alone.
    bool previewing_ = false;
    bool show_ = false;
};
