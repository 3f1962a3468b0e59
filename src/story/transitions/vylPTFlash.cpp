// The flash: its additive overlay.
#include "story/transitions/vylPTFlash.h"

#include <algorithm>

#include "scene/objects/qrImage.h"

// Keeps a white additive image, made in Init and resized by Layout, that the base draws with its
// half-time opacity curve.
vylPTFlash::vylPTFlash() : vylImageTransition(kLiveSceneUnder) {}

vylPTFlash::~vylPTFlash() = default;

void vylPTFlash::Init() {
    overlay_ = std::make_unique<qrImage>();
    overlay_->SetRGB(1.0f, 1.0f, 1.0f);
    overlay_->SetBlending(kBlendAdditive);
    SizeOverlay();
}

void vylPTFlash::SizeOverlay() {
    if (!overlay_) return;
    const qrVector2 canvas = CanvasSize();
    // Each axis has its own minimum: a 2560 by 1440 canvas gives a 2560 by 2000 overlay.
    overlay_->SetSizeXY(std::max(kMinimumOverlaySize, canvas.x), std::max(kMinimumOverlaySize, canvas.y));
}

void vylPTFlash::Layout() {
    SizeOverlay();
    vylImageTransition::Layout();
}

void vylPTFlash::Render() {
    if (overlay_) RenderUnderOverlay(*overlay_);
}
