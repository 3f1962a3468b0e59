// The window's drawing area: a GL canvas with an OpenGL 3.3 core context that it hands to the
// graphics layer as its context provider. The layer draws its back buffer straight into the
// canvas's default framebuffer (with its depth-stencil buffer) and presents by swapping.
#pragma once

#include <wx/glcanvas.h>

#include <memory>

#include "platform/d3d9/GLContextProvider.h"

class PlayerCanvas : public wxGLCanvas {
public:
    // Call IsUsable before installing Provider().
    explicit PlayerCanvas(wxWindow* parent);
    ~PlayerCanvas() override;

    // False when the toolkit offers no GL 3.3 core context for this display.
    bool IsUsable() const { return context_ != nullptr; }
    d3d9::GLContextProvider& Provider();
    wxGLContext* Context() const { return context_.get(); }
    bool HasDepthStencil() const { return depthStencil_; }

private:
    class ContextProvider;
    PlayerCanvas(wxWindow* parent, bool depthStencil);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) { (void)event; }

    bool depthStencil_ = false;
    // Frames to show again after a paint (uncovered, resized, first shown). Two: the drawable
    // takes a new size of the window only at the swap after it, so the first frame shown once
    // the window was resized may still be drawn at the old size.
    static constexpr int kFramesAfterPaint = 2;
    int framesToShow_ = kFramesAfterPaint;
    std::unique_ptr<wxGLContext> context_;
    std::unique_ptr<ContextProvider> provider_;
};
