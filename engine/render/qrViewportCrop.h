// Draws only inside a rectangle of the render target, every position where it was: the viewport
// shrinks to the rectangle and the projection grows to match, so nothing outside it is
// rasterised. For what is drawn under something opaque that covers the rest. Both come back at
// the end of its life. Leans on the device's viewport and transforms.
#pragma once

#include "core/qrMath.h"
#include "platform/d3d9/d3dx9.h"

class qrViewportCrop {
public:
    // `area` in the space `world` maps to the screen through the device's view and projection,
    // widened to whole pixels. Nothing changes when it covers the viewport or nothing of it.
    qrViewportCrop(IDirect3DDevice9* device, const D3DXMATRIX& world, const qrRectF& area);
    ~qrViewportCrop();
    qrViewportCrop(const qrViewportCrop&) = delete;
    qrViewportCrop& operator=(const qrViewportCrop&) = delete;

    bool Cropped() const { return device_ != nullptr; }

private:
    IDirect3DDevice9* device_ = nullptr;
    D3DVIEWPORT9 savedViewport_{};
    D3DXMATRIX savedProjection_;
};
