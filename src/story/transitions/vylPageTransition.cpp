// The page transition's clock, phases and captured pages.
#include "story/transitions/vylPageTransition.h"

#include "assets/qrTexture.h"
#include "render/qrDXRenderSurface.h"
#include "story/vylRenderTarget.h"

// Adds up frame time into a half-time phase and a progress value, and wraps render targets as page
// textures for subclasses to draw. Restart leaves captured pages alone, so they can be captured
// before it runs.
vylPageTransition::vylPageTransition(int flags) : flags_(flags) {}

vylPageTransition::~vylPageTransition() = default;

void vylPageTransition::Update(float dt) {
    elapsed_ += dt;
    if (!HasFlag(kBothPagesAtStart)) {
        // One step per call keeps kHalfway visible to the caller until the next update. With
        // duration 1, a single dt of 2 ends both halfway and finished.
        if (phase_ == kFirstHalf) {
            if (elapsed_ >= duration_ * 0.5f) phase_ = kHalfway;
        } else if (phase_ == kHalfway) {
            phase_ = kSecondHalf;
        }
    }
    if (elapsed_ >= duration_) {
        finished_ = true;
        // Clamped so that progress stops at 1 when a frame overshoots the end.
        elapsed_ = duration_;
    }
}

float vylPageTransition::GetProgress() const {
    return duration_ > 0.0f ? elapsed_ / duration_ : 1.0f;
}

void vylPageTransition::Restart() {
    elapsed_ = 0.0f;
    finished_ = false;
    phase_ = kFirstHalf;
    Init();
}

std::unique_ptr<qrTexture> vylPageTransition::Wrap(vylRenderTarget* target) {
    if (!target || !target->GetSurface()) return nullptr;
    auto texture = std::make_unique<qrTexture>();
    // The target keeps its surface: the texture only borrows it and forgets it when it goes.
    texture->AttachDeviceTexture(target->GetSurface(), false);
    return texture;
}

void vylPageTransition::CaptureFirstPage(vylRenderTarget* target) {
    // A failed wrap keeps the page captured earlier.
    if (auto texture = Wrap(target)) firstPage_ = std::move(texture);
}

void vylPageTransition::CaptureSecondPage(vylRenderTarget* target) {
    if (auto texture = Wrap(target)) secondPage_ = std::move(texture);
}
