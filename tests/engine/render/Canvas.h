// Drawing in canvas pixels for the render tests: the projection a frame uses (origin at the
// centre, y down) with the half-pixel offset, so a rectangle from (x, y) of size (w, h) given in
// window pixels covers exactly the pixels x .. x + w - 1 and y .. y + h - 1.
#pragma once

#include <cstdint>

#include "GraphicsFixture.h"
#include "render/qrMatrix.h"

namespace test {

inline void SetCanvasProjection(IDirect3DDevice9* device, int width, int height) {
    qrMatrix projection;
    D3DXMatrixOrthoLH(&projection, static_cast<float>(width), -static_cast<float>(height), 100.0f, 0.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    qrMatrix world;
    D3DXMatrixTranslation(&world, -0.5f, -0.5f, 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
}

// The world transform that maps the unit square onto a rectangle in window pixels of a canvas
// of the given size (centre origin, the half-pixel offset included).
inline qrMatrix RectWorld(int canvasWidth, int canvasHeight, float x, float y, float w, float h) {
    qrMatrix scale;
    D3DXMatrixScaling(&scale, w, h, 1.0f);
    qrMatrix move;
    D3DXMatrixTranslation(&move, x - canvasWidth / 2.0f - 0.5f, y - canvasHeight / 2.0f - 0.5f, 0.0f);
    return scale * move;
}

// Counts the pixels of `colour` inside and outside a rectangle of window pixels.
struct RectCoverage {
    int insideMatching = 0;
    int insideTotal = 0;
    int outsideMatching = 0;
};

inline RectCoverage Coverage(const Pixels& pixels, std::uint32_t colour, int left, int top, int right,
                             int bottom) {
    RectCoverage result;
    for (unsigned y = 0; y < pixels.height; ++y) {
        for (unsigned x = 0; x < pixels.width; ++x) {
            const bool inside = static_cast<int>(x) >= left && static_cast<int>(x) < right &&
                                static_cast<int>(y) >= top && static_cast<int>(y) < bottom;
            const bool match = ColorNear(pixels.At(x, y), colour);
            if (inside) {
                ++result.insideTotal;
                if (match) ++result.insideMatching;
            } else if (match) {
                ++result.outsideMatching;
            }
        }
    }
    return result;
}

} // namespace test
