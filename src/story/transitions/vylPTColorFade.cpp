// The colour fade: its overlay.
#include "story/transitions/vylPTColorFade.h"

#include "scene/objects/qrImage.h"

// Holds one canvas-sized colour image that the base draws over the outgoing page; Init must come
// first, since without the overlay Render draws nothing, not even that page.
vylPTColorFade::vylPTColorFade() : vylImageTransition(kLiveSceneUnder) {}

vylPTColorFade::~vylPTColorFade() = default;

void vylPTColorFade::Init() {
    overlay_ = std::make_unique<qrImage>();
    overlay_->SetColor(GetColor());
    overlay_->SetSize(CanvasSize());
}

void vylPTColorFade::Layout() {
    if (overlay_) overlay_->SetSize(CanvasSize());
    vylImageTransition::Layout();
}

void vylPTColorFade::Render() {
    if (overlay_) RenderUnderOverlay(*overlay_);
}
