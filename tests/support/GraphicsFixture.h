// Shared fixture of every test that draws: an offscreen GL context (EGL, no display server)
// installed as the layer's context provider, and the engine's device created on it at a given
// size; both torn down at the end, injected faults cleared. Plus read-back of what was drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/qrDisplaySettings.h"
#include "platform/d3d9/EglContextProvider.h"
#include "platform/d3d9/d3d9.h"

class qrDirectXDevice;
class qrObject;

namespace test {

// The context alone (for tests that set faults or settings before the device is created).
class ScopedGLContext {
public:
    ScopedGLContext();
    ~ScopedGLContext();
    ScopedGLContext(const ScopedGLContext&) = delete;
    ScopedGLContext& operator=(const ScopedGLContext&) = delete;
    bool Ok() const { return ok_; }
    d3d9::EglContextProvider& Provider() { return provider_; }

private:
    d3d9::EglContextProvider provider_;
    bool ok_ = false;
};

// The context and qrDirectXDevice::Init with `settings` (windowed, no window handle).
class ScopedDevice {
public:
    explicit ScopedDevice(int width = 800, int height = 600);
    explicit ScopedDevice(const qrDisplaySettings& settings);
    ~ScopedDevice();
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

    // False when EGL or the device could not be created (the test should fail, not skip).
    bool Ok() const { return ok_; }
    IDirect3DDevice9* Device() const;
    qrDirectXDevice* Owner() const;
    d3d9::EglContextProvider& Provider() { return context_.Provider(); }

private:
    void Start(const qrDisplaySettings& settings);

    ScopedGLContext context_;
    bool ok_ = false;
};

// Pixels read back from a surface, top row first, 0xAARRGGBB.
struct Pixels {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(unsigned x, unsigned y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// The bounding box of lit pixels; right and bottom are exclusive.
struct LitBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
// The pixels brighter than a black background (any channel above `threshold`), within rows
// [fromRow, toRow).
LitBox FindLit(const Pixels& pixels, unsigned fromRow = 0, unsigned toRow = ~0u, int threshold = 0x20);
bool ReadPixels(IDirect3DSurface9* surface, Pixels& out);
// The device's current render target 0.
Pixels ReadRenderTarget(IDirect3DDevice9* device);
// A texture's first level; nothing for a null texture.
Pixels ReadTexture(IDirect3DTexture9* texture);
// The object drawn alone on black, a world unit a pixel of an 800 x 600 target, and the frame
// read back.
Pixels DrawOnBlack(IDirect3DDevice9* device, qrObject& object);
// Whether every channel of two colours differs by at most `tolerance`.
bool ColorNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2);
// "0xAARRGGBB" for failure messages.
std::string ColorText(std::uint32_t argb);
// A PNG file's bytes holding `argb` (width x height, rows top first).
std::string EncodePng(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb);
// The PNG with its header claiming another size (its pixel data unchanged): for pictures
// refused from their header.
std::string WithClaimedSize(std::string png, unsigned width, unsigned height);
// The same as a JPEG (alpha dropped).
std::string EncodeJpeg(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb);

} // namespace test
