// The page transitions drawn with ordinary image objects (crossfade, flash, colour fade): the
// captured pages become two canvas-sized images, "First" (outgoing) and "Second" (incoming),
// owned by the transition and drawn from its Render, outside the scene tree. Leans on the
// project's canvas size and the scene's image object.
#pragma once

#include <memory>

#include "core/qrMath.h"
#include "story/transitions/vylPageTransition.h"

class qrImage;

class vylImageTransition : public vylPageTransition {
public:
    explicit vylImageTransition(int flags);
    ~vylImageTransition() override;

    // The base capture, then the image of the captured page (none without a captured page).
    void CaptureFirstPage(vylRenderTarget* target) override;
    void CaptureSecondPage(vylRenderTarget* target) override;
    // Each image takes the canvas size again.
    void Layout() override;

    qrImage* GetFirstImage() const { return first_.get(); }
    qrImage* GetSecondImage() const { return second_.get(); }

    // The project's canvas size in stage pixels.
    static qrVector2 CanvasSize();
    // A canvas-sized image of a captured page; null without one.
    static std::unique_ptr<qrImage> MakePageImage(const char* name, qrTexture* page);

protected:
    // The flash's and the colour fade's drawing: the outgoing page up to half time, then the
    // overlay at an opacity that rises to 1 at half time and falls back to 0 at the end.
    void RenderUnderOverlay(qrImage& overlay);

private:
    std::unique_ptr<qrImage> first_;
    std::unique_ptr<qrImage> second_;
};
