// The flash ("Brightness"): white light added over the outgoing page rises to full at half
// time, then fades from the live incoming page.
#pragma once

#include <memory>

#include "story/transitions/vylImageTransition.h"

class qrImage;

class vylPTFlash final : public vylImageTransition {
public:
    static constexpr const char* kTypeKey = "flash";
    static constexpr const char* kDisplayName = "Brightness";
    // The overlay covers at least this much of the stage, and the whole canvas when it is
    // larger.
    static constexpr float kMinimumOverlaySize = 2000.0f;

    vylPTFlash();
    ~vylPTFlash() override;

    // A white overlay drawn additively.
    void Init() override;
    void Layout() override;
    void Render() override;
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }

    qrImage* GetOverlay() const { return overlay_.get(); }

private:
    void SizeOverlay();

    std::unique_ptr<qrImage> overlay_;
};
