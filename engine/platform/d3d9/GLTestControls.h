// What tests need of the Direct3D-shaped layer beyond Direct3D itself: faults on demand (the
// Linux stack never loses its device or runs out of video memory by itself, but the recovery
// code must be exercised) and reading back what was drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// The next Present answers `result` once (D3DERR_DEVICELOST, D3DERR_DRIVERINTERNALERROR ...)
// after presenting nothing.
void InjectPresentResult(HRESULT result);
// The next texture creation (plain, from an image or a render target) answers `result` once
// without creating anything.
void InjectTextureCreationResult(HRESULT result);
// The next font creation (D3DXCreateFontW) answers `result` once without creating anything.
void InjectFontCreationResult(HRESULT result);
// Caps the maximum texture size the adapter reports from now on; 0 lifts the cap.
void SetMaxTextureSizeLimit(UINT size);
// Clears every injected fault and limit.
void ClearInjectedFaults();

// Whether the device leaves out frames like the one before (on by default where there is a
// window), and how many it has left out.
void SetFrameReuse(IDirect3DDevice9* device, bool on);
std::uint64_t FramesReused(IDirect3DDevice9* device);

// The pixels of a colour surface (a texture level or the back buffer, on the window's thread;
// a surface in memory, on any), top row first, as 0xAARRGGBB. False for surfaces that hold no
// colour.
bool ReadSurfacePixels(IDirect3DSurface9* surface, std::vector<std::uint32_t>& pixels, UINT& width,
                       UINT& height);

} // namespace d3d9
