// The GL canvas and its context provider.
#include "host/PlayerCanvas.h"

#include <wx/dcclient.h>
#include <wx/display.h>

#include "platform/d3d9/GLSwapInterval.h"

namespace {

// With a depth-stencil buffer the graphics layer draws its back buffer straight into the window;
// a display that offers none gets a canvas without, into which the layer copies its frames.
wxGLAttributes CanvasAttributes(bool depthStencil) {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer();
    if (depthStencil) attributes.Depth(24).Stencil(8);
    attributes.EndList();
    return attributes;
}

bool DisplayOffersDepthStencil() {
    return wxGLCanvas::IsDisplaySupported(CanvasAttributes(true));
}

} // namespace

class PlayerCanvas::ContextProvider : public d3d9::GLContextProvider {
public:
    explicit ContextProvider(PlayerCanvas& canvas) : canvas_(canvas) {}

    bool MakeCurrent() override { return canvas_.context_ && canvas_.SetCurrent(*canvas_.context_); }

    bool GetDisplayMode(unsigned& width, unsigned& height, unsigned& refreshRate) override {
        const int index = wxDisplay::GetFromWindow(&canvas_);
        const wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
        const wxVideoMode mode = display.GetCurrentMode();
        const wxRect area = display.GetGeometry();
        width = static_cast<unsigned>(mode.GetWidth() > 0 ? mode.GetWidth() : area.GetWidth());
        height = static_cast<unsigned>(mode.GetHeight() > 0 ? mode.GetHeight() : area.GetHeight());
        refreshRate = static_cast<unsigned>(mode.GetRefresh() > 0 ? mode.GetRefresh() : 60);
        return width > 0 && height > 0;
    }

    bool HasWindow() override { return true; }

    void GetWindowSize(int& width, int& height) override {
        const wxSize size = canvas_.GetClientSize() * canvas_.GetContentScaleFactor();
        width = size.GetWidth();
        height = size.GetHeight();
    }

    unsigned GetWindowFramebuffer() override { return 0; }
    bool WindowHasDepthStencil() override { return canvas_.depthStencil_; }
    bool TakeWindowDamage() override {
        if (canvas_.framesToShow_ == 0) return false;
        --canvas_.framesToShow_;
        return true;
    }
    void SwapBuffers() override { canvas_.SwapBuffers(); }
    void SetSwapInterval(int interval) override {
        if (MakeCurrent()) d3d9::SetCurrentSwapInterval(interval);
    }

private:
    PlayerCanvas& canvas_;
};

PlayerCanvas::PlayerCanvas(wxWindow* parent) : PlayerCanvas(parent, DisplayOffersDepthStencil()) {}

PlayerCanvas::PlayerCanvas(wxWindow* parent, bool depthStencil)
    : wxGLCanvas(parent, CanvasAttributes(depthStencil), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      depthStencil_(depthStencil) {
    provider_ = std::make_unique<ContextProvider>(*this);
    wxGLContextAttrs attributes;
    attributes.PlatformDefaults().CoreProfile().OGLVersion(3, 3).EndList();
    auto context = std::make_unique<wxGLContext>(this, nullptr, &attributes);
    if (context->IsOK()) context_ = std::move(context);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PlayerCanvas::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &PlayerCanvas::OnEraseBackground, this);
}

PlayerCanvas::~PlayerCanvas() = default;

// Frames are drawn from the idle loop; a paint only has to be acknowledged, and tells the
// graphics layer that a still picture has to be shown again.
void PlayerCanvas::OnPaint(wxPaintEvent& event) {
    (void)event;
    wxPaintDC dc(this);
    framesToShow_ = kFramesAfterPaint;
}

d3d9::GLContextProvider& PlayerCanvas::Provider() {
    return *provider_;
}
