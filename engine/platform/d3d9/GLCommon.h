// Shared inside the GL implementation of the Direct3D-shaped layer: the GL headers (no loader:
// GLVND exports every core entry point), the reference counting of the layer's objects, small
// conversions and the injected faults.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// COM-style reference count: created with one reference, deleted by the last Release.
template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    std::atomic<ULONG> references_{1};
};

template <class T>
void SafeRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Replaces a held reference, taking one on the new object first.
template <class T, class U>
void AssignReference(T*& slot, U* object) {
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

// A D3DCOLOR (0xAARRGGBB) as GL's red, green, blue and alpha in 0..1.
inline std::array<float, 4> ColorComponents(D3DCOLOR color) {
    return {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
            ((color >> 24) & 0xFF) / 255.0f};
}

// A pixel 0xAARRGGBB with its colour multiplied by its alpha, as a render-target texture keeps
// it (see GLTexture9::HoldsPremultiplied), rounded to the nearest level.
inline std::uint32_t PremultipliedPixel(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0xFF) return argb;
    const auto scale = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
           scale(argb & 0xFF);
}

// The straight colour of a premultiplied pixel: its colour divided by its alpha (no more than
// full), black where nothing covers it.
inline std::uint32_t StraightPixel(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0xFF) return argb;
    if (alpha == 0) return 0;
    const auto divide = [alpha](std::uint32_t channel) {
        return channel >= alpha ? 0xFFu : (channel * 255 + alpha / 2) / alpha;
    };
    return (alpha << 24) | (divide((argb >> 16) & 0xFF) << 16) | (divide((argb >> 8) & 0xFF) << 8) |
           divide(argb & 0xFF);
}

// A number no texture or surface content had before: what a texture holds is known by its
// address and this, so a frame that reads a texture written since reads as a new frame. Any
// thread.
std::uint64_t NextContentVersion();

// The area a lock asks for within width x height: all of it without a rectangle; false for a
// rectangle that is empty or reaches outside.
inline bool LockedArea(const RECT* rect, UINT width, UINT height, RECT& area) {
    area = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (!rect) return true;
    if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    area = *rect;
    return true;
}

// Levels of a full mip chain down to 1 x 1.
inline UINT MipChainLength(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = width > height ? width : height; size > 1; size >>= 1)
        ++levels;
    return levels;
}

namespace faults {
// Takes the injected Present result (S_OK when none).
HRESULT TakePresentResult();
// Takes the injected texture-creation result (S_OK when none).
HRESULT TakeTextureCreationResult();
// Takes the injected font-creation result (S_OK when none).
HRESULT TakeFontCreationResult();
UINT MaxTextureSizeLimit();
} // namespace faults

} // namespace d3d9
