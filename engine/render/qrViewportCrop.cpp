// The crop: the area's corners to target pixels, then a viewport of those pixels with a
// projection that puts every point on the same pixel as before.
#include "render/qrViewportCrop.h"

#include <algorithm>
#include <cmath>

#include "core/StringUtils.h"

qrViewportCrop::qrViewportCrop(IDirect3DDevice9* device, const D3DXMATRIX& world, const qrRectF& area) {
    D3DVIEWPORT9 viewport{};
    D3DXMATRIX view, projection;
    if (!device || FAILED(device->GetViewport(&viewport)) ||
        FAILED(device->GetTransform(D3DTS_VIEW, &view)) ||
        FAILED(device->GetTransform(D3DTS_PROJECTION, &projection)) || viewport.Width == 0 ||
        viewport.Height == 0)
        return;
    D3DXMATRIX toClip;
    D3DXMatrixMultiply(&toClip, &world, &view);
    D3DXMatrixMultiply(&toClip, &toClip, &projection);
    // The corners in target pixels (y down), and the rectangle around them.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const auto& [x, y] : {std::pair{area.left, area.top}, std::pair{area.right, area.top},
                               std::pair{area.right, area.bottom}, std::pair{area.left, area.bottom}}) {
        const D3DXVECTOR3 corner(x, y, 0.0f);
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &corner, &toClip);
        const float px = viewport.X + (clip.x + 1.0f) * viewport.Width / 2.0f;
        const float py = viewport.Y + (1.0f - clip.y) * viewport.Height / 2.0f;
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
    }
    // Corners a transform puts past every pixel, or nowhere (no number), stop at the pixel reach.
    const long x0 = TruncateToPixels(std::max(std::floor(left), static_cast<float>(viewport.X)));
    const long y0 = TruncateToPixels(std::max(std::floor(top), static_cast<float>(viewport.Y)));
    const long x1 =
        TruncateToPixels(std::min(std::ceil(right), static_cast<float>(viewport.X + viewport.Width)));
    const long y1 =
        TruncateToPixels(std::min(std::ceil(bottom), static_cast<float>(viewport.Y + viewport.Height)));
    if (x1 <= x0 || y1 <= y0) return; // the area shows nothing: drawing everything is still right
    const auto width = static_cast<float>(x1 - x0), height = static_cast<float>(y1 - y0);
    if (width == viewport.Width && height == viewport.Height) return;

    // Clip-space x of the whole viewport to the crop's: x' = x * W0 / W + (2 (X0 - X) + W0 - W) / W,
    // and y likewise with y up and rows down.
    const auto w0 = static_cast<float>(viewport.Width), h0 = static_cast<float>(viewport.Height);
    D3DXMATRIX fit;
    D3DXMatrixIdentity(&fit);
    fit._11 = w0 / width;
    fit._22 = h0 / height;
    fit._41 = (2.0f * (static_cast<float>(viewport.X) - x0) + w0 - width) / width;
    fit._42 = (height - 2.0f * (static_cast<float>(viewport.Y) - y0) - h0) / height;
    D3DXMATRIX cropped;
    D3DXMatrixMultiply(&cropped, &projection, &fit);
    D3DVIEWPORT9 crop = viewport;
    crop.X = static_cast<DWORD>(x0);
    crop.Y = static_cast<DWORD>(y0);
    crop.Width = static_cast<DWORD>(width);
    crop.Height = static_cast<DWORD>(height);
    if (FAILED(device->SetViewport(&crop))) return;
    device->SetTransform(D3DTS_PROJECTION, &cropped);
    device_ = device;
    savedViewport_ = viewport;
    savedProjection_ = projection;
}

qrViewportCrop::~qrViewportCrop() {
    if (!device_) return;
    device_->SetViewport(&savedViewport_);
    device_->SetTransform(D3DTS_PROJECTION, &savedProjection_);
}
