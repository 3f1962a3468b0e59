// Process-wide parts of the layer: the installed context provider, the injected faults and the
// read-back used by tests.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/d3d9/GLCommon.h"
#include "platform/d3d9/GLContextProvider.h"
#include "platform/d3d9/GLDevice9.h"
#include "platform/d3d9/GLSurface9.h"
#include "platform/d3d9/GLTestControls.h"

namespace d3d9 {

namespace {
// Keeps the layer's process-wide values and gives tests a way in. An injected result waits in an
// atomic until the matching Take function collects it and puts S_OK back, so it acts once, while
// the texture size limit stays until changed or cleared. ReadSurfacePixels copies a surface's
// pixels from memory, or through its device when GL holds them.
GLContextProvider* g_provider = nullptr;
std::atomic<HRESULT> g_presentResult{S_OK};
std::atomic<HRESULT> g_textureResult{S_OK};
std::atomic<HRESULT> g_fontResult{S_OK};
std::atomic<UINT> g_maxTextureSize{0};
std::atomic<std::uint64_t> g_contentVersion{0};
} // namespace

// The first call returns 1, leaving 0 for the default of a version field. The atomic increment
// gives threads calling together different numbers.
std::uint64_t NextContentVersion() {
    return ++g_contentVersion;
}

void SetContextProvider(GLContextProvider* provider) {
    g_provider = provider;
}

GLContextProvider* GetContextProvider() {
    return g_provider;
}

void InjectPresentResult(HRESULT result) {
    g_presentResult = result;
}

void InjectTextureCreationResult(HRESULT result) {
    g_textureResult = result;
}

void InjectFontCreationResult(HRESULT result) {
    g_fontResult = result;
}

void SetMaxTextureSizeLimit(UINT size) {
    g_maxTextureSize = size;
}

void ClearInjectedFaults() {
    g_presentResult = S_OK;
    g_textureResult = S_OK;
    g_fontResult = S_OK;
    g_maxTextureSize = 0;
}

namespace faults {
// Reading and resetting are one atomic step, so two callers cannot both take the same injected
// result.
HRESULT TakePresentResult() {
    return g_presentResult.exchange(S_OK);
}
HRESULT TakeTextureCreationResult() {
    return g_textureResult.exchange(S_OK);
}
HRESULT TakeFontCreationResult() {
    return g_fontResult.exchange(S_OK);
}
UINT MaxTextureSizeLimit() {
    return g_maxTextureSize;
}
} // namespace faults

void SetFrameReuse(IDirect3DDevice9* device, bool on) {
    static_cast<GLDevice9*>(device)->SetFrameReuse(on);
}

std::uint64_t FramesReused(IDirect3DDevice9* device) {
    return static_cast<GLDevice9*>(device)->FramesReused();
}

// Gives false for a null surface, one without colour, or a call off the device's thread, with the
// outputs untouched. If the read itself fails, size and buffer have already been set.
bool ReadSurfacePixels(IDirect3DSurface9* surface, std::vector<std::uint32_t>& pixels, UINT& width,
                       UINT& height) {
    auto* gl = static_cast<GLSurface9*>(surface);
    if (gl && gl->InMemory()) {
        width = gl->Width();
        height = gl->Height();
        const std::uint32_t* first = gl->Pixels();
        // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits.
        pixels.assign(first, first + static_cast<std::size_t>(width) * height);
        return true;
    }
    if (!gl || !gl->HoldsColor()) return false;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(gl->GetDevice(&device))) return false;
    // GL's pixels may be read only where its context is current.
    if (!static_cast<GLDevice9*>(device)->OnDeviceThread()) {
        // GetDevice handed over a reference, so every return past it has to release the device.
        device->Release();
        return false;
    }
    width = gl->Width();
    height = gl->Height();
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const bool ok = static_cast<GLDevice9*>(device)->ReadPixels(gl, pixels.data());
    device->Release();
    return ok;
}

} // namespace d3d9
