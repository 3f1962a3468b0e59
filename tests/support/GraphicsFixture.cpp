// The drawing fixture: EGL context, provider installation, device start and teardown.
#include "GraphicsFixture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/d3d9/GLContextProvider.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDirectXDevice.h"
#include "scene/qrObject.h"

namespace test {

// The layer is given a pointer to a member of this object, so the object must stay in place and
// outlive every use of the provider. Nothing is installed when the context could not be created.
ScopedGLContext::ScopedGLContext() {
    ok_ = provider_.Create();
    if (ok_) d3d9::SetContextProvider(&provider_);
}

// The device goes first, while its provider is still installed, because releasing its resources
// needs the context. The provider is taken out last, before the member it points to is destroyed.
ScopedGLContext::~ScopedGLContext() {
    qrDirectXDevice::Destroy();
    d3d9::ClearInjectedFaults();
    d3d9::SetContextProvider(nullptr);
}

ScopedDevice::ScopedDevice(int width, int height) {
    qrDisplaySettings settings;
    settings.width = width;
    settings.height = height;
    Start(settings);
}

ScopedDevice::ScopedDevice(const qrDisplaySettings& settings) {
    Start(settings);
}

// Without a context the device is not attempted and Ok() stays false.
void ScopedDevice::Start(const qrDisplaySettings& settings) {
    if (!context_.Ok()) return;
    ok_ = qrDirectXDevice::Instance()->Init(nullptr, settings.fullscreen, settings.vsync, false, settings);
}

// The destructor of context_ runs after this body and destroys the device again, which also serves
// tests that use the context alone.
ScopedDevice::~ScopedDevice() {
    qrDirectXDevice::Destroy();
}

IDirect3DDevice9* ScopedDevice::Device() const {
    return qrDirectXDevice::Instance()->GetDevice();
}

qrDirectXDevice* ScopedDevice::Owner() const {
    return qrDirectXDevice::Instance();
}

bool ReadPixels(IDirect3DSurface9* surface, Pixels& out) {
    return d3d9::ReadSurfacePixels(surface, out.argb, out.width, out.height);
}

// GetRenderTarget adds a reference to the surface, so it is released here; a reference left over
// would keep the target alive after the test. A null device or a failed call gives an empty 0 x 0
// result.
Pixels ReadRenderTarget(IDirect3DDevice9* device) {
    Pixels pixels;
    IDirect3DSurface9* target = nullptr;
    if (device && SUCCEEDED(device->GetRenderTarget(0, &target))) {
        ReadPixels(target, pixels);
        target->Release();
    }
    return pixels;
}

Pixels ReadTexture(IDirect3DTexture9* texture) {
    Pixels pixels;
    // The level is counted like the render target above and has to be released as well.
    IDirect3DSurface9* level = nullptr;
    if (texture && SUCCEEDED(texture->GetSurfaceLevel(0, &level))) {
        ReadPixels(level, pixels);
        level->Release();
    }
    return pixels;
}

Pixels DrawOnBlack(IDirect3DDevice9* device, qrObject& object) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    D3DXMATRIX projection, identity;
    // Top is 0 and bottom is 600, so y grows downwards as in the rows read back, and a point at
    // (10, 20) lands in column 10, row 20.
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, 800.0f, 600.0f, 0.0f, 0.0f, 1.0f);
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    // Only the colour is cleared, so the depth test is off to keep old depth values from hiding
    // the object.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    object.Render();
    device->EndScene();
    return ReadRenderTarget(device);
}

// Compares byte by byte, alpha included. With a tolerance of 2, channels of 200 and 202 match and
// 200 and 203 do not.
bool ColorNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

std::string ColorText(std::uint32_t argb) {
    // Ten characters and the terminator need 11 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

namespace {

// Shifting makes the result independent of the machine's byte order: 0xFF102030 becomes the bytes
// 10 20 30 FF.
std::vector<unsigned char> ToRgba(const std::vector<std::uint32_t>& argb) {
    std::vector<unsigned char> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(argb[i]);
        rgba[i * 4 + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    return rgba;
}

// Called by the image writer, possibly several times for one picture, so it appends to the string
// passed as context.
void AppendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

std::string EncodePng(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb) {
    const std::vector<unsigned char> rgba = ToRgba(argb);
    std::string png;
    // The last argument is the row length in bytes. The rows have no padding, so argb must hold
    // width times height pixels.
    stbi_write_png_to_func(&AppendTo, &png, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                           static_cast<int>(width) * 4);
    return png;
}

std::string WithClaimedSize(std::string png, unsigned width, unsigned height) {
    // The IHDR chunk's width and height, big-endian, after the signature and the chunk's
    // length and type.
    const auto put = [&png](std::size_t at, unsigned value) {
        // The highest byte comes first: 300 is written as 00 00 01 2C.
        for (int byte = 0; byte < 4; ++byte)
            png[at + byte] = static_cast<char>(value >> (24 - 8 * byte) & 0xFF);
    };
    // The two fields take bytes 16 to 23, so a shorter string is returned unchanged.
    if (png.size() < 24) return png;
    put(16, width);
    put(20, height);
    return png;
}

std::string EncodeJpeg(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb) {
    const std::vector<unsigned char> rgba = ToRgba(argb);
    std::string jpeg;
    // Quality 95 still loses some detail, so decoded colours should be compared with a tolerance.
    stbi_write_jpg_to_func(&AppendTo, &jpeg, static_cast<int>(width), static_cast<int>(height), 4,
                           rgba.data(), 95);
    return jpeg;
}

LitBox FindLit(const Pixels& pixels, unsigned fromRow, unsigned toRow, int threshold) {
    LitBox box;
    // The upper limit is cut to the picture's height, which lets the default toRow mean the last
    // row.
    for (unsigned y = fromRow; y < std::min(toRow, pixels.height); ++y)
        for (unsigned x = 0; x < pixels.width; ++x) {
            const std::uint32_t c = pixels.At(x, y);
            // Takes the brightest of the three colours and ignores alpha, so opaque black is not
            // lit.
            const int level = std::max({int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)});
            if (level <= threshold) continue;
            // The first lit pixel sets the box; starting from zeros, left and top would stay at 0.
            // A single pixel at (5, 7) gives 5, 7, 6, 8, so its width and height are 1.
            if (box.empty) box = LitBox{int(x), int(y), int(x) + 1, int(y) + 1, false};
            box.left = std::min(box.left, int(x));
            box.top = std::min(box.top, int(y));
            box.right = std::max(box.right, int(x) + 1);
            box.bottom = std::max(box.bottom, int(y) + 1);
        }
    return box;
}

} // namespace test
