// The window's drawing area: a GL canvas with an OpenGL 3.3 core context that it hands to the
// graphics layer as its context provider. The layer draws into its own framebuffers and
// presents by blitting into the canvas's default framebuffer, then swapping.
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

private:
    class ContextProvider;
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) { (void)event; }

    std::unique_ptr<wxGLContext> context_;
    std::unique_ptr<ContextProvider> provider_;
};
