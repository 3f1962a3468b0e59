// Image transitions: the page images and the overlay drawing of the flash and the colour fade.
#include "story/transitions/vylImageTransition.h"

#include <cmath>

#include "scene/objects/qrImage.h"
#include "story/vylProjectManager.h"

vylImageTransition::vylImageTransition(int flags) : vylPageTransition(flags) {}

// The images let go of the page textures before the base deletes them.
vylImageTransition::~vylImageTransition() = default;

qrVector2 vylImageTransition::CanvasSize() {
    const vylProjectManager* project = vylProjectManager::Instance();
    return qrVector2{static_cast<float>(project->GetCanvasWidth()),
                     static_cast<float>(project->GetCanvasHeight())};
}

std::unique_ptr<qrImage> vylImageTransition::MakePageImage(const char* name, qrTexture* page) {
    if (!page) return nullptr;
    auto image = std::make_unique<qrImage>(nullptr, name);
    image->SetTexture(page);
    image->SetSize(CanvasSize());
    image->Invalidate();
    return image;
}

void vylImageTransition::CaptureFirstPage(vylRenderTarget* target) {
    // The old image goes before the texture it shows can be replaced.
    first_.reset();
    vylPageTransition::CaptureFirstPage(target);
    first_ = MakePageImage("First", GetFirstPage());
}

void vylImageTransition::CaptureSecondPage(vylRenderTarget* target) {
    second_.reset();
    vylPageTransition::CaptureSecondPage(target);
    second_ = MakePageImage("Second", GetSecondPage());
}

void vylImageTransition::Layout() {
    for (qrImage* image : {first_.get(), second_.get()})
        if (image) image->SetSize(CanvasSize());
}

void vylImageTransition::RenderUnderOverlay(qrImage& overlay) {
    const float x = GetProgress();
    if (x <= 0.5f && first_) first_->Render();
    overlay.SetOpacity(1.0f - 2.0f * std::fabs(0.5f - x));
    overlay.Render();
}
