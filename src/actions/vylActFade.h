// The action "fade": fades an object of the current scene in or out over "time" ("fade" "in";
// anything else fades out), optionally sliding it ("slide": 1 left, 2 right, 3 up, 4 down) by
// "distance" pixels the same way: "Left" comes in from the right and leaves to the left.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"
#include "story/vylActionTexts.h"

class vylActFade : public vylActionTexts<vylActFade, vylActManipulate> {
public:
    static constexpr const char* kKey = "fade";
    static constexpr const char* kDisplayName = "Fade object";
    static constexpr const char* kDescription = "Fade an object in or out";

    enum Slide : std::int32_t { kNoSlide = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };

    vylActFade();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "fade", then "slide" and "distance" (0 when absent) while sliding.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    // Shows a fade-in's object and hides a fade-out's.
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    std::string GetCaption() const override;

    bool IsFadeIn() const { return fadeIn_; }
    std::int32_t GetSlide() const { return slide_; }
    float GetDistance() const { return distance_; }

private:
    static void OnFadeChanged(qrProperty* property, void* user);

    std::int32_t fadeMode_ = 1;
    std::int32_t slide_ = kNoSlide;
    float distance_ = 100.0f;
    bool previewVisible_ = true;
    // Until a preview is applied, putting it back leaves the target's own flag alone.
    bool previewing_ = false;
    bool fadeIn_ = true;
};
