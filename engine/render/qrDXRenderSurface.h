// A texture the engine draws into (canvases, page-transition targets, a save's pictures). Begin
// makes it the render target (with its own depth-stencil buffer when the device has one), pushes
// it on the device's surface stack, clears it and has alpha compose "over"; End puts the previous
// target back. Begin and End pair up; nested surfaces end in reverse order. A reset rebuilds it
// empty, as bounded as it was made. Clipping inside the surface starts afresh: Begin sets the
// stencil clip stack aside and End puts it back, with the alpha blending state Begin found.
#pragma once

#include <vector>

#include "render/qrDXTexture.h"
#include "render/qrMatrix.h"

class qrDXRenderSurface : public qrDXTexture {
public:
    // What bounds the size besides the device's texture limits. The back buffer does for what
    // is drawn at the window's scale; a picture the player makes at a size of its own (a save's)
    // keeps that size however small the window is.
    enum class Bound { kBackBuffer, kTextureLimits };

    // Throws qrHardwareException when the device cannot create the target.
    qrDXRenderSurface(unsigned width, unsigned height, D3DCOLOR clearColor, Bound bound = Bound::kBackBuffer);
    ~qrDXRenderSurface() override;

    void Create(unsigned width, unsigned height);
    void Begin();
    void End();

    void Release() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    const char* GetTypeName() const override { return "Render surface"; }

    D3DCOLOR GetClearColor() const { return clearColor_; }
    void SetClearColor(D3DCOLOR color) { clearColor_ = color; }

private:
    void FreeSurfaces();

    IDirect3DDevice9* surfaceDevice_ = nullptr;
    IDirect3DSurface9* savedTarget_ = nullptr;
    IDirect3DSurface9* savedDepth_ = nullptr;
    IDirect3DSurface9* surface_ = nullptr;
    IDirect3DSurface9* depthSurface_ = nullptr;
    int savedViewWidth_ = 0;
    int savedViewHeight_ = 0;
    D3DCOLOR clearColor_ = 0;
    Bound bound_ = Bound::kBackBuffer;
    std::vector<qrMatrix> savedClips_;
    bool clipsSuspended_ = false;
    DWORD savedSeparateAlpha_ = FALSE;
    DWORD savedSourceAlpha_ = D3DBLEND_ONE;
    DWORD savedDestinationAlpha_ = D3DBLEND_ZERO;
};
