// The Direct3D-shaped layer on its own: a raw device drawn with in pixel coordinates, pixels
// read back and compared with what the Direct3D rules imply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "GraphicsFixture.h"
#include "WindowedProvider.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "platform/d3d9/GLContextProvider.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/d3d9/d3dx9.h"

namespace {

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v, mu, mv;
};

// Draws vertices as `type` through a fresh vertex buffer.
HRESULT DrawVertices(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices,
                     UINT primitives) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    HRESULT hr =
        device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0x242, D3DPOOL_DEFAULT, &buffer, nullptr);
    if (FAILED(hr)) return hr;
    void* data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
    device->SetFVF(0x242);
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    hr = device->DrawPrimitive(type, 0, primitives);
    device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
    return hr;
}

// A rectangle covering pixels [x0, x1) x [y0, y1), uv 0..1 on both sets.
HRESULT DrawRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR color) {
    x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
    return DrawVertices(device, D3DPT_TRIANGLEFAN,
                        {{x0, y0, 0, color, 0, 0, 0, 0},
                         {x1, y0, 0, color, 1, 0, 1, 0},
                         {x1, y1, 0, color, 1, 1, 1, 1},
                         {x0, y1, 0, color, 0, 1, 0, 1}},
                        2);
}

// Pixel coordinates: x right, y down, pixel centres on integers.
void UsePixelCoordinates(IDirect3DDevice9* device, UINT width, UINT height) {
    D3DXMATRIX projection;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f,
                               0.0f, 1.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

// A managed texture filled with `pixels` (rows top first).
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                               const std::vector<std::uint32_t>& pixels, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * width],
                    width * 4);
    texture->UnlockRect(0);
    return texture;
}

// A render-target texture with alpha (A8R8G8B8), or null.
IDirect3DTexture9* MakeRenderTarget(IDirect3DDevice9* device, UINT width, UINT height) {
    IDirect3DTexture9* target = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &target, nullptr)))
        return nullptr;
    return target;
}

class RawDevice {
public:
    explicit RawDevice(UINT width = 64, UINT height = 64) {
        if (!context_.Ok()) return;
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d_) return;
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                           &device_);
        if (!device_) return;
        UsePixelCoordinates(device_, width, height);
        device_->BeginScene();
    }
    ~RawDevice() {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
    }
    bool Ok() const { return device_ != nullptr; }
    IDirect3DDevice9* operator->() const { return device_; }
    IDirect3DDevice9* Get() const { return device_; }

    HRESULT Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, UINT primitives) {
        return DrawVertices(device_, type, vertices, primitives);
    }
    HRESULT Rect(float x0, float y0, float x1, float y1, D3DCOLOR color) {
        return DrawRect(device_, x0, y0, x1, y1, color);
    }

    test::Pixels Read() const { return test::ReadRenderTarget(device_); }

    IDirect3DTexture9* Texture(UINT width, UINT height, const std::vector<std::uint32_t>& pixels,
                               D3DFORMAT format = D3DFMT_A8R8G8B8) {
        return MakeTexture(device_, width, height, pixels, format);
    }

private:
    test::ScopedGLContext context_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

#define EXPECT_COLOR(actual, expected)                                                                       \
    EXPECT_TRUE(test::ColorNear((actual), (expected)))                                                       \
        << test::ColorText(actual) << " vs " << test::ColorText(expected)

TEST(DeviceLayer, StatesStartAtDirect3DDefaultsAndReadBackWhatWasSet) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    struct Expected {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // The constructor changed LIGHTING, CULLMODE and ZENABLE; everything else is a default.
    const Expected defaults[] = {{D3DRS_ZWRITEENABLE, TRUE},       {D3DRS_SRCBLEND, D3DBLEND_ONE},
                                 {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                                 {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
                                 {D3DRS_COLORWRITEENABLE, 0xF},    {D3DRS_ALPHABLENDENABLE, FALSE}};
    for (const Expected& e : defaults) {
        DWORD value = 0;
        EXPECT_EQ(device->GetRenderState(e.state, &value), D3D_OK);
        EXPECT_EQ(value, e.value) << "render state " << e.state;
    }
    DWORD op = 0;
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
    device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &op);
    EXPECT_EQ(op, 1u);
    DWORD filter = 0;
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));

    device->SetRenderState(D3DRS_STENCILREF, 3);
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DWORD value = 0;
    device->GetRenderState(D3DRS_STENCILREF, &value);
    EXPECT_EQ(value, 3u);
    device->GetSamplerState(1, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST(DeviceLayer, ClearTouchesOnlyTheViewport) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    D3DVIEWPORT9 viewport{10, 20, 8, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    const test::Pixels pixels = device.Read();
    EXPECT_COLOR(pixels.At(10, 20), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(17, 23), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(18, 23), 0xFF0000FF);
    EXPECT_COLOR(pixels.At(10, 24), 0xFF0000FF);
    EXPECT_COLOR(pixels.At(9, 20), 0xFF0000FF);
}

TEST(DeviceLayer, ViewportMustStayInsideTheTargetAndFollowsTargetChanges) {
    RawDevice device(64, 32);
    ASSERT_TRUE(device.Ok());
    D3DVIEWPORT9 tooWide{0, 0, 65, 32, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&tooWide), D3DERR_INVALIDCALL);

    IDirect3DTexture9* target = MakeRenderTarget(device.Get(), 16, 8);
    ASSERT_NE(target, nullptr);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 8u);
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    device->SetRenderTarget(0, backBuffer);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 64u);
    backBuffer->Release();
    surface->Release();
    target->Release();
}

TEST(DeviceLayer, TexturedQuadBlendsOverTheTarget) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    // 2 x 2 texels: opaque red, half-transparent green / opaque white, transparent black.
    IDirect3DTexture9* texture = device.Texture(2, 2, {0xFFFF0000, 0x8000FF00, 0xFFFFFFFF, 0x00000000});
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Vertex colour modulates: grey halves the colour channels.
    ASSERT_EQ(device.Rect(0, 0, 32, 32, 0xFF808080), D3D_OK);
    const test::Pixels pixels = device.Read();
    EXPECT_COLOR(pixels.At(4, 4), 0xFF800000);   // red x grey
    EXPECT_COLOR(pixels.At(28, 28), 0xFF0000FF); // transparent: the background stays
    EXPECT_COLOR(pixels.At(4, 28), 0xFF808080);  // white x grey
    // Green x grey at alpha 128 over blue: 0.5 * 128 and 0.5 * 255.
    EXPECT_TRUE(test::ColorNear(pixels.At(28, 4), 0xFF00407F, 3)) << test::ColorText(pixels.At(28, 4));
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(DeviceLayer, SecondStageMasksWithItsOwnCoordinates) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    IDirect3DTexture9* mask = device.Texture(2, 1, {0x00FFFFFF, 0xFFFFFFFF});
    device->SetTexture(1, mask);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // No texture on stage 0 reads as white; the mask coordinates run across, the texture's down.
    ASSERT_EQ(device.Draw(D3DPT_TRIANGLEFAN,
                          {{-0.5f, -0.5f, 0, 0xFFFFFF00, 0, 0, 0, 0},
                           {31.5f, -0.5f, 0, 0xFFFFFF00, 0, 0, 1, 0},
                           {31.5f, 31.5f, 0, 0xFFFFFF00, 0, 1, 1, 0},
                           {-0.5f, 31.5f, 0, 0xFFFFFF00, 0, 1, 0, 0}},
                          2),
              D3D_OK);
    const test::Pixels pixels = device.Read();
    EXPECT_COLOR(pixels.At(4, 16), 0xFF000000);
    EXPECT_COLOR(pixels.At(28, 16), 0xFFFFFF00);
    device->SetTexture(1, nullptr);
    mask->Release();
}

// Each stage saturates what it hands on wherever its result can leave 0..1, as the hardware did;
// stages that only select or multiply cannot, and hand on what they computed.
TEST(DeviceLayer, AStageSaturatesWhatItHandsToTheNext) {
    struct Case {
        const char* name;
        DWORD op;
        DWORD arg1, arg2;
        D3DCOLOR diffuse;
        D3DCOLOR expected; // after the second stage halves what the first handed on
    };
    const Case cases[] = {
        {"add past one", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFC0C0C0, 0xFF808080},
        {"modulate 2x past one", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFC0C0C0, 0xFF808080},
        {"subtract below zero", D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0xFF404040, 0xFF000000},
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF808080, 0xFF303030},
        {"select", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFC0C0C0, 0xFF606060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawDevice device;
        ASSERT_TRUE(device.Ok());
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        IDirect3DTexture9* grey = device.Texture(1, 1, {0xFFC0C0C0});
        IDirect3DTexture9* half = device.Texture(1, 1, {0xFF808080});
        device->SetTexture(0, grey);
        device->SetTexture(1, half);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        ASSERT_EQ(device.Rect(0, 0, 16, 16, c.diffuse), D3D_OK);
        const test::Pixels pixels = device.Read();
        EXPECT_TRUE(test::ColorNear(pixels.At(8, 8), c.expected, 2)) << test::ColorText(pixels.At(8, 8));
        device->SetTexture(0, nullptr);
        device->SetTexture(1, nullptr);
        grey->Release();
        half->Release();
    }
}

TEST(DeviceLayer, StencilIncrementThenEqualClipsToTheMarkedArea) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device.Rect(8, 8, 24, 24, 0xFFFFFFFF);
    device.Rect(16, 16, 40, 40, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILREF, 2);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device.Rect(0, 0, 64, 64, 0xFFFF0000);
    const test::Pixels pixels = device.Read();
    EXPECT_COLOR(pixels.At(16, 16), 0xFFFF0000); // inside both
    EXPECT_COLOR(pixels.At(23, 23), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(24, 20), 0xFF000000); // only the second
    EXPECT_COLOR(pixels.At(12, 12), 0xFF000000); // only the first
    EXPECT_COLOR(pixels.At(15, 20), 0xFF000000);
}

TEST(DeviceLayer, OnePixelLineOnPixelCentresLightsOneRow) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device.Draw(D3DPT_LINELIST,
                          {{2, 5, 0, 0xFFFFFFFF, 0, 0, 0, 0}, {20, 5, 0, 0xFFFFFFFF, 0, 0, 0, 0}}, 1),
              D3D_OK);
    ASSERT_EQ(device.Draw(D3DPT_LINELIST,
                          {{30, 2, 0, 0xFFFFFFFF, 0, 0, 0, 0}, {30, 20, 0, 0xFFFFFFFF, 0, 0, 0, 0}}, 1),
              D3D_OK);
    const test::Pixels pixels = device.Read();
    for (unsigned x = 4; x < 18; ++x) {
        EXPECT_COLOR(pixels.At(x, 5), 0xFFFFFFFF) << "x " << x;
        EXPECT_COLOR(pixels.At(x, 4), 0xFF000000) << "x " << x;
        EXPECT_COLOR(pixels.At(x, 6), 0xFF000000) << "x " << x;
    }
    for (unsigned y = 4; y < 18; ++y) {
        EXPECT_COLOR(pixels.At(30, y), 0xFFFFFFFF) << "y " << y;
        EXPECT_COLOR(pixels.At(29, y), 0xFF000000) << "y " << y;
        EXPECT_COLOR(pixels.At(31, y), 0xFF000000) << "y " << y;
    }
}

TEST(DeviceLayer, TexelsLandOnPixelsOneToOne) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    std::vector<std::uint32_t> checker(16 * 16);
    for (unsigned i = 0; i < checker.size(); ++i)
        checker[i] = ((i % 16 + i / 16) % 2) ? 0xFFFFFFFF : 0xFF000000;
    IDirect3DTexture9* texture = device.Texture(16, 16, checker);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Linear filtering of an exact one-to-one mapping still gives pure texels.
    device.Rect(8, 8, 24, 24, 0xFFFFFFFF);
    const test::Pixels pixels = device.Read();
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            EXPECT_COLOR(pixels.At(8 + x, 8 + y), checker[y * 16 + x]) << x << "," << y;
        }
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

// The back buffer's geometry is moved a little for the rasteriser's ties and its texture
// coordinates are moved back: once for a whole draw whose triangles stretch the texture alike,
// else by each fragment. A trapezoid whose two triangles stretch it 1 and 3 texels a pixel apart
// reads, drawn at once, what its triangles read drawn one by one.
TEST(DeviceLayer, TrianglesStretchingTheTextureUnlikeReadItAsEachAlone) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    std::vector<std::uint32_t> rows(64 * 64);
    for (unsigned i = 0; i < rows.size(); ++i)
        rows[i] = (i / 64) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    IDirect3DTexture9* texture = device.Texture(64, 64, rows);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // 16 pixels wide, 64 high on the left and 21 on the right, the whole texture on it.
    const auto trapezoid = [](float left) {
        const float x0 = left - 0.5f, x1 = left + 15.5f, top = -0.5f;
        return std::vector<Vertex>{{x0, top, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                   {x1, top, 0, 0xFFFFFFFF, 1, 0, 0, 0},
                                   {x1, top + 21, 0, 0xFFFFFFFF, 1, 1, 0, 0},
                                   {x0, top + 64, 0, 0xFFFFFFFF, 0, 1, 0, 0}};
    };
    const std::vector<Vertex> whole = trapezoid(4);
    ASSERT_EQ(device.Draw(D3DPT_TRIANGLEFAN, whole, 2), D3D_OK);
    const std::vector<Vertex> parts = trapezoid(36);
    ASSERT_EQ(device.Draw(D3DPT_TRIANGLELIST, {parts[0], parts[1], parts[2]}, 1), D3D_OK);
    ASSERT_EQ(device.Draw(D3DPT_TRIANGLELIST, {parts[0], parts[2], parts[3]}, 1), D3D_OK);
    const test::Pixels pixels = device.Read();
    int grey = 0;
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 4; x < 20; ++x) {
            EXPECT_COLOR(pixels.At(x, y), pixels.At(x + 32, y)) << x << "," << y;
            const std::uint32_t blue = pixels.At(x, y) & 0xFF;
            grey += blue > 8 && blue < 247 ? 1 : 0;
        }
    }
    EXPECT_GT(grey, 0) << "no pixel reads between two rows: the nudge would not show";
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(DeviceLayer, EveryDrawSamplesWithTheAddressModesSetForIt) {
    // More distinct sampler states than the layer keeps GL samplers for, switched on every draw.
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    IDirect3DTexture9* texture = device.Texture(2, 1, {0xFFFF0000u, 0xFF0000FFu}); // red, blue
    device->SetTexture(0, texture);
    constexpr int kDraws = 80;
    const auto expected = [](int i) -> std::uint32_t {
        switch (i % 3) {
        case 0:
            return 0xFFFF0000u; // wraps round to the red texel
        case 1:
            return 0xFF0000FFu; // clamps to the blue one
        default:
            return 0xFF000000u | static_cast<std::uint32_t>(i * 3) << 8; // its own border
        }
    };
    for (int i = 0; i < kDraws; ++i) {
        const DWORD mode = i % 3 == 0   ? D3DTADDRESS_WRAP
                           : i % 3 == 1 ? D3DTADDRESS_CLAMP
                                        : D3DTADDRESS_BORDER;
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
        device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, expected(i));
        // Four pixels across u 0.75 .. 1.75: the third pixel's centre samples at u = 1.375.
        const float x0 = (i % 16) * 4 - 0.5f, y0 = (i / 16) * 4 - 0.5f, x1 = x0 + 4, y1 = y0 + 4;
        device.Draw(D3DPT_TRIANGLEFAN,
                    {{x0, y0, 0, 0xFFFFFFFF, 0.75f, 0.5f, 0, 0},
                     {x1, y0, 0, 0xFFFFFFFF, 1.75f, 0.5f, 0, 0},
                     {x1, y1, 0, 0xFFFFFFFF, 1.75f, 0.5f, 0, 0},
                     {x0, y1, 0, 0xFFFFFFFF, 0.75f, 0.5f, 0, 0}},
                    2);
    }
    const test::Pixels pixels = device.Read();
    for (int i = 0; i < kDraws; ++i)
        EXPECT_COLOR(pixels.At((i % 16) * 4 + 2, (i / 16) * 4 + 1), expected(i)) << "draw " << i;
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(DeviceLayer, CullModesFollowDirect3DWinding) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    // On screen (y down) this triangle runs clockwise: top-left, top-right, bottom-left.
    const std::vector<Vertex> clockwise = {{0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                           {32, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                                           {0, 32, 0, 0xFFFFFFFF, 0, 0, 0, 0}};
    const std::vector<Vertex> counterClockwise = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    for (const Case& c :
         {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device.Draw(D3DPT_TRIANGLELIST, clockwise, 1);
        EXPECT_EQ(device.Read().At(4, 4) == 0xFFFFFFFF, c.clockwiseDrawn) << "cull " << c.cull;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device.Draw(D3DPT_TRIANGLELIST, counterClockwise, 1);
        EXPECT_EQ(device.Read().At(4, 4) == 0xFFFFFFFF, c.counterClockwiseDrawn) << "cull " << c.cull;
    }
}

TEST(DeviceLayer, StageOperationsOfTheBlendingModes) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    IDirect3DTexture9* texture = device.Texture(1, 1, {0xFF4080C0});
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    struct Case {
        DWORD op;
        D3DCOLOR diffuse;
        D3DCOLOR expected;
    };
    // Diffuse 0x80 alpha: BLENDDIFFUSEALPHA = tex * a + diffuse * (1 - a);
    // LERP with COLORARG0 = current (the diffuse) = diffuse * tex + (1 - diffuse) * diffuse.
    const Case cases[] = {
        {D3DTOP_MODULATE, 0xFF808080, 0xFF204060},   {D3DTOP_SELECTARG1, 0xFF000000, 0xFF4080C0},
        {D3DTOP_SELECTARG2, 0xFF102030, 0xFF102030}, {D3DTOP_BLENDDIFFUSEALPHA, 0x80FF0000, 0xFF9F4060},
        {D3DTOP_LERP, 0xFF800000, 0xFF600000},
    };
    for (const Case& c : cases) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device.Rect(0, 0, 8, 8, c.diffuse);
        const std::uint32_t pixel = device.Read().At(4, 4) | 0xFF000000;
        EXPECT_TRUE(test::ColorNear(pixel, c.expected, 2))
            << "op " << c.op << ": " << test::ColorText(pixel) << " vs " << test::ColorText(c.expected);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(DeviceLayer, AlphaTestDropsPixelsBelowTheReference) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); // colour would overwrite if not tested
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device.Rect(0, 0, 8, 8, 0x00FF0000);
    device.Rect(8, 0, 16, 8, 0x01FF0000);
    const test::Pixels pixels = device.Read();
    EXPECT_COLOR(pixels.At(4, 4), 0xFF0000FF);
    EXPECT_COLOR(pixels.At(12, 4) | 0xFF000000, 0xFFFF0000);
}

// The layer leaves the alpha test out where the pixels it drops would leave no mark. Wherever they
// would, an invisible rectangle (alpha 0) drawn under the test still marks nothing: not the colour
// (a blend that does not keep the target), not the depth buffer, not the stencil buffer, so a
// green rectangle drawn over it after shows.
TEST(DeviceLayer, PixelsTheAlphaTestDropsLeaveNoMark) {
    struct Case {
        const char* name;
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> ghost; // set for the invisible rectangle
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> over;  // then for the green one
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"blend that drops the target", {{D3DRS_DESTBLEND, D3DBLEND_ZERO}}, {}, 0xFF0000FF},
        {"depth written",
         {{D3DRS_ZENABLE, TRUE}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ZFUNC, D3DCMP_ALWAYS}},
         {{D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}},
         0xFF00FF00},
        {"stencil written",
         {{D3DRS_STENCILENABLE, TRUE},
          {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
          {D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE},
          {D3DRS_STENCILREF, 1}},
         {{D3DRS_STENCILFUNC, D3DCMP_EQUAL}, {D3DRS_STENCILREF, 0}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}},
         0xFF00FF00},
    };
    for (const Case& c : cases) {
        RawDevice device;
        ASSERT_TRUE(device.Ok());
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF0000FF, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 1);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        for (const auto& [state, value] : c.ghost)
            device->SetRenderState(state, value);
        const auto rect = [&](float z, D3DCOLOR color) {
            return device.Draw(D3DPT_TRIANGLEFAN,
                               {{-0.5f, -0.5f, z, color, 0, 0, 0, 0},
                                {7.5f, -0.5f, z, color, 0, 0, 0, 0},
                                {7.5f, 7.5f, z, color, 0, 0, 0, 0},
                                {-0.5f, 7.5f, z, color, 0, 0, 0, 0}},
                               2);
        };
        ASSERT_EQ(rect(0.2f, 0x00FF0000), D3D_OK) << c.name;
        for (const auto& [state, value] : c.over)
            device->SetRenderState(state, value);
        if (!c.over.empty()) {
            ASSERT_EQ(rect(0.5f, 0xFF00FF00), D3D_OK) << c.name;
        }
        EXPECT_COLOR(device.Read().At(4, 4) | 0xFF000000, c.expected) << ": " << c.name;
    }
}

// A dynamic X8R8G8B8 texture whose every texel a thread of its own set to `texel` under a lock.
IDirect3DTexture9* FilledOnAnotherThread(IDirect3DDevice9* device, UINT width, UINT height,
                                         std::uint32_t texel) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                     &texture, nullptr)))
        return nullptr;
    std::thread writer([=] {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
        for (UINT y = 0; y < height; ++y)
            std::fill_n(
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch),
                width, texel);
        texture->UnlockRect(0);
    });
    writer.join();
    return texture;
}

TEST(DeviceLayer, TextureUnlockedByAnotherThreadReachesTheNextDraw) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    // X8R8G8B8: whatever the top byte holds, alpha reads as one.
    IDirect3DTexture9* texture = FilledOnAnotherThread(device.Get(), 4, 4, 0x0000FF00);
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device.Rect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_COLOR(device.Read().At(4, 4), 0xFF00FF00);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// A picture loaded from memory goes into its rectangle from rows at their own pitch, after what
// another thread unlocked before it; the next lock on the window's thread reads both back.
TEST(DeviceLayer, APictureLoadedFromMemoryLandsInItsRectangle) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    IDirect3DTexture9* texture = FilledOnAnotherThread(device.Get(), 4, 2, 0xFF0000FF);
    ASSERT_NE(texture, nullptr);
    // Rows of five pixels, of which the second and the third are loaded.
    const std::uint32_t picture[] = {1, 0xFF102030, 0xFF405060, 4, 5, 6, 0xFF708090, 0xFFA0B0C0, 9, 10};
    const RECT source{1, 0, 3, 2};
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &source, picture, D3DFMT_X8R8G8B8, 20, nullptr,
                                        &source, D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const std::uint8_t*>(locked.pBits);
    const auto* top = reinterpret_cast<const std::uint32_t*>(rows);
    const auto* bottom = reinterpret_cast<const std::uint32_t*>(rows + locked.Pitch);
    EXPECT_EQ(std::vector<std::uint32_t>(top, top + 4),
              (std::vector<std::uint32_t>{0xFF0000FF, 0xFF102030, 0xFF405060, 0xFF0000FF}));
    EXPECT_EQ(std::vector<std::uint32_t>(bottom, bottom + 4),
              (std::vector<std::uint32_t>{0xFF0000FF, 0xFF708090, 0xFFA0B0C0, 0xFF0000FF}));

    // While locked, and for what it does not do, it refuses.
    const RECT wide{0, 0, 3, 2};
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &source, picture, D3DFMT_X8R8G8B8, 20, nullptr,
                                        &source, D3DX_FILTER_NONE, 0),
              D3DERR_INVALIDCALL);
    texture->UnlockRect(0);
    struct Case {
        const char* what;
        const RECT* target;
        D3DFORMAT format;
        UINT pitch;
        D3DCOLOR key;
    };
    const RECT outside{3, 0, 5, 2};
    const Case refused[] = {
        {"a size of its own", &wide, D3DFMT_X8R8G8B8, 20, 0},
        {"a rectangle outside", &outside, D3DFMT_X8R8G8B8, 20, 0},
        {"another format", &source, D3DFMT_R5G6B5, 20, 0},
        {"rows shorter than the rectangle", &source, D3DFMT_X8R8G8B8, 8, 0},
        {"a colour key", &source, D3DFMT_X8R8G8B8, 20, 0xFF102030},
    };
    for (const Case& c : refused)
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, c.target, picture, c.format, c.pitch, nullptr,
                                            &source, D3DX_FILTER_NONE, c.key),
                  D3DERR_INVALIDCALL)
            << c.what;
    std::thread other([level, &picture, &source] {
        EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &source, picture, D3DFMT_X8R8G8B8, 20, nullptr,
                                            &source, D3DX_FILTER_NONE, 0),
                  D3DERR_INVALIDCALL);
    });
    other.join();
    level->Release();
    texture->Release();
}

// A managed texture keeps no copy of its bytes until locked: a filled one is read back at its
// first lock, which only the window's thread can do; one nothing filled starts as zeros anywhere.
TEST(DeviceLayer, ManagedTexturesGetTheirLockCopyAtTheFirstLock) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    const std::string png = test::EncodePng(2, 1, {0xFF102030, 0x80405060});
    IDirect3DTexture9* filled = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), png.data(), static_cast<UINT>(png.size()),
                                                  D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &filled),
              D3D_OK);
    IDirect3DTexture9* blank = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blank, nullptr), D3D_OK);
    std::thread other([filled, blank] {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(filled->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
        ASSERT_EQ(blank->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(static_cast<const std::uint32_t*>(locked.pBits)[1], 0u);
        blank->UnlockRect(0);
    });
    other.join();
    D3DLOCKED_RECT locked;
    ASSERT_EQ(filled->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(static_cast<const std::uint32_t*>(locked.pBits)[0], 0xFF102030u);
    EXPECT_EQ(static_cast<const std::uint32_t*>(locked.pBits)[1], 0x80405060u);
    filled->UnlockRect(0);
    filled->Release();
    blank->Release();
}

TEST(DeviceLayer, InjectedFaultsAnswerOnce) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->EndScene();
    d3d9::InjectPresentResult(D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    texture->Release();

    d3d9::SetMaxTextureSizeLimit(256);
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.MaxTextureWidth, 256u);
    EXPECT_EQ(device->CreateTexture(257, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(DeviceLayer, ResetRefusedWhileDefaultPoolResourcesLive) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->EndScene();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
    IDirect3DTexture9* managed = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 16;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    // What is only bound to the device (a texture, the vertex stream, a render target) is the
    // device's state, which the reset clears: the caller let go of it, so it does not count.
    device->SetTexture(0, texture);
    texture->Release();
    IDirect3DVertexBuffer9* vertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * 32, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vertices, nullptr),
              D3D_OK);
    device->SetStreamSource(0, vertices, 0, 32);
    vertices->Release();
    IDirect3DTexture9* target = MakeRenderTarget(device.Get(), 8, 8);
    ASSERT_NE(target, nullptr);
    IDirect3DSurface9* targetSurface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &targetSurface), D3D_OK);
    device->SetRenderTarget(0, targetSurface);
    targetSurface->Release();
    target->Release();
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    IDirect3DSurface9* renderTarget = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &renderTarget), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    EXPECT_EQ(renderTarget, backBuffer);
    renderTarget->Release();
    backBuffer->Release();
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    EXPECT_EQ(viewport.Height, 16u);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull); // a reset restores the defaults
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    managed->Release();
}

struct WindowSetup {
    int width = 16;
    int height = 8;
    bool windowDepthStencil = false;
    UINT backBufferWidth = 16;
    UINT backBufferHeight = 8;
    bool autoDepthStencil = false;
    UINT interval = D3DPRESENT_INTERVAL_DEFAULT;
};

// A device presenting into a WindowedProvider; the EGL provider is put back at the end.
class WindowedDevice {
public:
    explicit WindowedDevice(const WindowSetup& setup = {})
        : window(context.Provider(), setup.width, setup.height, setup.windowDepthStencil) {
        if (!context.Ok()) return;
        d3d9::SetContextProvider(&window);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d_) return;
        params.BackBufferWidth = setup.backBufferWidth;
        params.BackBufferHeight = setup.backBufferHeight;
        params.PresentationInterval = setup.interval;
        params.EnableAutoDepthStencil = setup.autoDepthStencil;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        created_ =
            d3d_->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(&window), 0, &params, &device_);
    }
    explicit WindowedDevice(UINT interval)
        : WindowedDevice(WindowSetup{16, 8, false, 16, 8, false, interval}) {}
    ~WindowedDevice() {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
        d3d9::SetContextProvider(&context.Provider());
    }
    WindowedDevice(const WindowedDevice&) = delete;
    WindowedDevice& operator=(const WindowedDevice&) = delete;
    bool Ok() const { return created_ == D3D_OK && device_; }
    IDirect3DDevice9* operator->() const { return device_; }
    IDirect3DDevice9* Get() const { return device_; }

    // Red top half, blue bottom half of the back buffer.
    void DrawHalves() {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        const D3DRECT top{0, 0, static_cast<LONG>(params.BackBufferWidth),
                          static_cast<LONG>(params.BackBufferHeight / 2)};
        device_->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    }

    test::ScopedGLContext context; // first: the window wraps its provider
    test::WindowedProvider window;
    D3DPRESENT_PARAMETERS params;

private:
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    HRESULT created_ = E_FAIL;
};

TEST(DeviceLayer, PresentShowsTheBackBufferUprightInTheWindow) {
    WindowedDevice device(D3DPRESENT_INTERVAL_IMMEDIATE);
    ASSERT_TRUE(device.Ok());
    EXPECT_EQ(device.window.swapInterval, 0);
    device.DrawHalves();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device.window.swaps, 1);
    EXPECT_EQ(device.window.Shown(3, 1), 0xFFFF0000u);
    EXPECT_EQ(device.window.Shown(3, 6), 0xFF0000FFu);
}

// The back buffer is drawn straight into a window that can hold it, so Present only swaps;
// otherwise it is drawn offscreen and Present copies it, scaled to the window. Either way the
// window and the read-back show it upright.
TEST(DeviceLayer, TheBackBufferIsDrawnStraightIntoAWindowThatCanHoldIt) {
    struct Case {
        const char* name;
        WindowSetup setup;
        bool straight;
    };
    const Case cases[] = {
        {"same size", {16, 8, false, 16, 8, false}, true},
        {"same size, depth-stencil in both", {16, 8, true, 16, 8, true}, true},
        {"no depth-stencil in the window for the device's", {16, 8, false, 16, 8, true}, false},
        {"window twice the size", {32, 16, true, 16, 8, true}, false},
    };
    for (const Case& c : cases) {
        WindowedDevice device(c.setup);
        ASSERT_TRUE(device.Ok()) << c.name;
        device.DrawHalves();
        EXPECT_EQ(device.window.Shown(3, 1) == 0xFFFF0000u, c.straight) << c.name;
        const test::Pixels read = test::ReadRenderTarget(device.Get());
        EXPECT_EQ(read.At(3, 1), 0xFFFF0000u) << c.name;
        EXPECT_EQ(read.At(3, 6), 0xFF0000FFu) << c.name;
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(device.window.swaps, 1) << c.name;
        const int scale = c.setup.width / 16;
        EXPECT_EQ(device.window.Shown(3 * scale, 1 * scale), 0xFFFF0000u) << c.name;
        EXPECT_EQ(device.window.Shown(3 * scale, 6 * scale), 0xFF0000FFu) << c.name;
    }
}

// A Present of part of the back buffer cannot be a swap: the frame drawn in the window goes
// out as it is, the next ones are drawn offscreen and copied, until a whole Present again.
TEST(DeviceLayer, PresentingPartOfTheBackBufferMovesLaterFramesOffscreen) {
    WindowedDevice device;
    ASSERT_TRUE(device.Ok());
    const RECT corner{0, 0, 8, 4};
    // Red rows 0 and 1, blue below: the corner's top half is red, its bottom half blue.
    const auto frame = [&](const RECT* source) {
        device.window.Blank();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        const D3DRECT top{0, 0, 16, 2};
        device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        const bool straight = device.window.Shown(12, 1) == 0xFFFF0000u;
        EXPECT_EQ(device->Present(source, nullptr, nullptr, nullptr), D3D_OK);
        return straight;
    };
    EXPECT_TRUE(frame(&corner));
    EXPECT_EQ(device.window.Shown(12, 3), 0xFF0000FFu); // as drawn
    EXPECT_FALSE(frame(&corner));
    // Scaled twice: the corner's red fills the window's top half, its blue the bottom half.
    EXPECT_EQ(device.window.Shown(12, 2), 0xFFFF0000u);
    EXPECT_EQ(device.window.Shown(12, 5), 0xFF0000FFu);
    EXPECT_EQ(device.window.Shown(1, 2), 0xFFFF0000u);
    EXPECT_FALSE(frame(nullptr));
    EXPECT_TRUE(frame(nullptr));
}

// Present keeps an offscreen back buffer attached for reading from one frame to the next.
// Neither a read of another surface in between nor a reset, which replaces the back buffer
// (some drivers give the new one the old texture's name), may leave the window showing a stale
// picture, whether the back buffer is copied or drawn straight in.
TEST(DeviceLayer, PresentShowsTheCurrentBackBufferAfterReadsAndResets) {
    for (const bool copied : {true, false}) {
        // The window lacks the depth-stencil buffer the copied device asks for.
        WindowedDevice device(WindowSetup{16, 8, false, 16, 8, copied});
        ASSERT_TRUE(device.Ok());
        const auto shown = [&](D3DCOLOR color) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            return device.window.Shown(5, 3);
        };
        EXPECT_EQ(shown(0xFFFF0000), 0xFFFF0000u) << copied;

        IDirect3DTexture9* texture = MakeRenderTarget(device.Get(), 16, 8);
        ASSERT_NE(texture, nullptr);
        IDirect3DSurface9* level = nullptr;
        texture->GetSurfaceLevel(0, &level);
        test::Pixels pixels;
        EXPECT_TRUE(test::ReadPixels(level, pixels));
        level->Release();
        texture->Release();
        EXPECT_EQ(shown(0xFF00FF00), 0xFF00FF00u) << copied;

        ASSERT_EQ(device->Reset(&device.params), D3D_OK);
        EXPECT_EQ(shown(0xFF0000FF), 0xFF0000FFu) << copied;
    }
}

// On a 64 x 64 target, everything whose mapping depends on which way the target's rows run:
// clear rectangles, a viewport, both windings under culling, lines between pixel rows and
// columns, a stencil mask and filtered texels.
void DrawOrientationScene(IDirect3DDevice9* device) {
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    const D3DRECT red{2, 3, 12, 9};
    device->Clear(1, &red, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    // The whole canvas squeezed into a 20 x 12 viewport: its top-left quarter is 10 x 6 pixels.
    const D3DVIEWPORT9 viewport{40, 4, 20, 12, 0.0f, 1.0f};
    const D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    DrawRect(device, 0, 0, 32, 32, 0xFFFFFF00);
    device->SetViewport(&whole);
    // Clockwise on screen, then counter-clockwise (culled).
    DrawVertices(device, D3DPT_TRIANGLELIST,
                 {{0, 40, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                  {20, 40, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                  {0, 60, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                  {24, 40, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                  {24, 60, 0, 0xFFFFFFFF, 0, 0, 0, 0},
                  {44, 40, 0, 0xFFFFFFFF, 0, 0, 0, 0}},
                 2);
    // An outline whose sides lie exactly between pixel rows and columns.
    const D3DCOLOR magenta = 0xFFFF00FF;
    DrawVertices(device, D3DPT_LINESTRIP,
                 {{20.5f, 20.5f, 0, magenta, 0, 0, 0, 0},
                  {40.5f, 20.5f, 0, magenta, 0, 0, 0, 0},
                  {40.5f, 30.5f, 0, magenta, 0, 0, 0, 0},
                  {20.5f, 30.5f, 0, magenta, 0, 0, 0, 0},
                  {20.5f, 20.5f, 0, magenta, 0, 0, 0, 0}},
                 4);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawRect(device, 44, 20, 60, 36, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawRect(device, 40, 16, 64, 40, 0xFF00FFFF);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    // 2 x 2 texels stretched over 8 x 8 pixels, filtered.
    IDirect3DTexture9* texture = MakeTexture(device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    DrawRect(device, 50, 44, 58, 52, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    if (texture) texture->Release();
}

// The back buffer runs bottom first (offscreen or in a window), render-target textures top
// first: the pictures must not show it.
TEST(DeviceLayer, TargetsRunningEitherWayShowTheSamePicture) {
    test::Pixels offscreen;
    test::Pixels texture;
    test::Pixels window;
    {
        RawDevice device;
        ASSERT_TRUE(device.Ok());
        DrawOrientationScene(device.Get());
        offscreen = device.Read();
        IDirect3DTexture9* target = MakeRenderTarget(device.Get(), 64, 64);
        ASSERT_NE(target, nullptr);
        IDirect3DSurface9* level = nullptr;
        target->GetSurfaceLevel(0, &level);
        ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
        DrawOrientationScene(device.Get());
        texture = device.Read();
        level->Release();
        target->Release();
    }
    {
        WindowedDevice device(WindowSetup{64, 64, true, 64, 64, true});
        ASSERT_TRUE(device.Ok());
        UsePixelCoordinates(device.Get(), 64, 64);
        device->BeginScene();
        DrawOrientationScene(device.Get());
        EXPECT_EQ(device.window.Shown(5, 5), 0xFFFF0000u); // drawn straight into the window
        window = test::ReadRenderTarget(device.Get());
        device->EndScene();
    }
    struct Point {
        unsigned x, y;
        D3DCOLOR colour;
    };
    for (const Point& p : {Point{5, 5, 0xFFFF0000}, Point{42, 5, 0xFFFFFF00}, Point{55, 12, 0xFF00FF00},
                           Point{3, 43, 0xFFFFFFFF}, Point{27, 43, 0xFF000000}, Point{50, 30, 0xFF00FFFF},
                           Point{42, 18, 0xFF000000}})
        EXPECT_COLOR(offscreen.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    for (const test::Pixels* other : {&texture, &window}) {
        ASSERT_EQ(other->argb.size(), offscreen.argb.size());
        int differences = 0;
        for (unsigned y = 0; y < 64; ++y) {
            for (unsigned x = 0; x < 64; ++x) {
                if (test::ColorNear(other->At(x, y), offscreen.At(x, y))) continue;
                if (++differences <= 5)
                    ADD_FAILURE() << (other == &texture ? "texture" : "window") << " differs at " << x << ","
                                  << y << ": " << test::ColorText(other->At(x, y)) << " vs "
                                  << test::ColorText(offscreen.At(x, y));
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

// A render-target texture keeps what is blended "over" into it premultiplied, and hands it back
// straight: read back, or sampled and blended by its alpha onto the back buffer, a translucent
// picture composed in it is the picture drawn straight, overlaps included. A translucent clear and
// pixels loaded into it come back as they went in.
TEST(DeviceLayer, ARenderTargetHandsBackStraightWhatItKeepsPremultiplied) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    IDirect3DTexture9* target = MakeRenderTarget(device.Get(), 16, 16);
    ASSERT_NE(target, nullptr);
    IDirect3DSurface9* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Grey 133 at half on the left, red at half on the middle: they overlap on columns 4..7.
    const auto picture = [&device] {
        device.Rect(0, 0, 8, 16, 0x80858585);
        device.Rect(4, 0, 12, 16, 0x80FF0000);
    };

    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    UsePixelCoordinates(device.Get(), 16, 16);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
    picture();
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    const test::Pixels kept = test::ReadTexture(target);
    EXPECT_COLOR(kept.At(1, 8), 0x80858585u);
    // Alpha 0.5 + 0.5 x 0.5; red covers two thirds of it, the grey shows through one.
    EXPECT_COLOR(kept.At(5, 8), 0xC0D62C2Cu);
    EXPECT_COLOR(kept.At(14, 8), 0u);

    // Drawn over blue by its alpha, as the picture drawn straight over blue.
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    UsePixelCoordinates(device.Get(), 64, 64);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    picture();
    const test::Pixels straight = device.Read();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetTexture(0, target);
    device.Rect(0, 0, 16, 16, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    const test::Pixels drawn = device.Read();
    for (unsigned x = 0; x < 16; ++x)
        EXPECT_TRUE(test::ColorNear(drawn.At(x, 8), straight.At(x, 8), 1))
            << x << ": " << test::ColorText(drawn.At(x, 8)) << " vs " << test::ColorText(straight.At(x, 8));

    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF8000, 1.0f, 0);
    const std::vector<std::uint32_t> loaded(16, 0x40E0C0A0u);
    const RECT area{0, 0, 4, 4};
    EXPECT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &area, loaded.data(), D3DFMT_A8R8G8B8, 16, nullptr,
                                        &area, D3DX_FILTER_NONE, 0),
              D3D_OK);
    const test::Pixels cleared = test::ReadTexture(target);
    EXPECT_COLOR(cleared.At(8, 8), 0x80FF8000u);
    EXPECT_COLOR(cleared.At(1, 1), 0x40E0C0A0u);
    device->SetRenderTarget(0, back);
    back->Release();
    level->Release();
    target->Release();
}

// Writes every texel of a lockable texture.
void FillTexture(IDirect3DTexture9* texture, UINT width, UINT height, D3DCOLOR color) {
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;
    for (UINT y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        std::fill(row, row + width, color);
    }
    texture->UnlockRect(0);
}

// A still picture is drawn and shown once: a frame asked for exactly like the last one leaves
// the window as it is, until the window loses its picture or anything the frame reads changes,
// a vertex or the content of a texture at the same address. After a frame that had to be drawn
// the next ones go straight to GL for a while, so a picture comes to rest within a bounded
// number of frames.
TEST(DeviceLayer, AFrameLikeTheLastIsNeitherDrawnNorShownAgain) {
    WindowedDevice device;
    ASSERT_TRUE(device.Ok());
    UsePixelCoordinates(device.Get(), 16, 8);
    IDirect3DTexture9* texture = MakeTexture(device.Get(), 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    ASSERT_NE(texture, nullptr);
    D3DCOLOR tint = 0xFFFFFFFF;
    const auto frame = [&] {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        device->SetTexture(0, texture);
        DrawRect(device.Get(), 0, 0, 8, 8, tint);
        device->SetTexture(0, nullptr);
        device->EndScene();
        return device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        D3DCOLOR left;
    };
    const Step steps[] = {
        {"the first frames", [] {}, 0xFFFFFFFF},
        {"the window lost its picture", [&] { device.window.Blank(); }, 0xFFFFFFFF},
        {"a vertex colour changed", [&] { tint = 0xFFFFFF00; }, 0xFFFFFF00},
        {"the texture written again", [&] { FillTexture(texture, 2, 2, 0xFF00FFFF); }, 0xFF00FF00},
    };
    constexpr int kRestWithin = 40;
    for (const Step& step : steps) {
        step.change();
        const std::uint64_t reused = d3d9::FramesReused(device.Get());
        int frames = 0;
        while (d3d9::FramesReused(device.Get()) == reused && frames < kRestWithin) {
            ASSERT_EQ(frame(), D3D_OK) << step.name;
            ++frames;
        }
        EXPECT_LT(frames, kRestWithin) << step.name << ": the picture never came to rest";
        EXPECT_GT(frames, 1) << step.name << ": the change was never shown";
        EXPECT_COLOR(device.window.Shown(3, 3), step.left) << step.name;
        EXPECT_COLOR(device.window.Shown(12, 3), 0xFF0000FF) << step.name;
        // At rest, the same frame again is left out: nothing is swapped.
        const int swaps = device.window.swaps;
        ASSERT_EQ(frame(), D3D_OK);
        EXPECT_EQ(device.window.swaps, swaps) << step.name;
        EXPECT_EQ(d3d9::FramesReused(device.Get()), reused + 2) << step.name;
    }
    texture->Release();
}

// Everything a recorded scene has to draw as it was asked for, in 16-pixel cells of a 64 x 64
// target: one vertex buffer written again between two draws (green, blue), a render target
// cleared and then drawn with (cyan), a texture drawn (yellow) and then written again in the
// same scene and drawn (magenta), over a dark red background.
void DrawRecordedScene(IDirect3DDevice9* device, IDirect3DTexture9* texture, IDirect3DTexture9* target) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF800000, 1.0f, 0);
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (FAILED(device->CreateVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x242,
                                          D3DPOOL_DEFAULT, &buffer, nullptr)))
        return;
    device->SetFVF(0x242);
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    const auto quad = [&](float x0, float y0, D3DCOLOR color) {
        const float x1 = x0 + 16.0f - 0.5f, y1 = y0 + 16.0f - 0.5f;
        x0 -= 0.5f, y0 -= 0.5f;
        const Vertex vertices[] = {{x0, y0, 0, color, 0, 0, 0, 0},
                                   {x1, y0, 0, color, 1, 0, 1, 0},
                                   {x1, y1, 0, color, 1, 1, 1, 1},
                                   {x0, y1, 0, color, 0, 1, 0, 1}};
        void* data = nullptr;
        buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, vertices, sizeof vertices);
        buffer->Unlock();
        device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    };
    quad(0, 0, 0xFF00FF00);
    quad(16, 0, 0xFF0000FF);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* level = nullptr;
    device->GetRenderTarget(0, &back);
    target->GetSurfaceLevel(0, &level);
    device->SetRenderTarget(0, level);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
    device->SetRenderTarget(0, back);
    level->Release();
    back->Release();
    UsePixelCoordinates(device, 64, 64);
    device->SetTexture(0, target);
    quad(0, 16, 0xFFFFFFFF);
    device->SetTexture(0, texture);
    quad(16, 16, 0xFFFFFFFF);
    FillTexture(texture, 2, 2, 0xFFFF00FF);
    quad(32, 16, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

TEST(DeviceLayer, RecordedScenesDrawWhatWasAskedForInItsOrder) {
    for (const bool reuse : {false, true}) {
        RawDevice device;
        ASSERT_TRUE(device.Ok());
        d3d9::SetFrameReuse(device.Get(), reuse);
        device->EndScene(); // the fixture's scene was begun before reuse was set
        IDirect3DTexture9* texture = device.Texture(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFF00));
        IDirect3DTexture9* target = MakeRenderTarget(device.Get(), 16, 16);
        ASSERT_NE(target, nullptr);
        device->BeginScene();
        DrawRecordedScene(device.Get(), texture, target);
        device->EndScene();
        const test::Pixels pixels = device.Read();
        struct Point {
            unsigned x, y;
            D3DCOLOR colour;
        };
        for (const Point& p :
             {Point{8, 8, 0xFF00FF00}, Point{24, 8, 0xFF0000FF}, Point{8, 24, 0xFF00FFFF},
              Point{24, 24, 0xFFFFFF00}, Point{40, 24, 0xFFFF00FF}, Point{56, 56, 0xFF800000}})
            EXPECT_COLOR(pixels.At(p.x, p.y), p.colour) << "reuse " << reuse << " at " << p.x << "," << p.y;
        // The device's states are the caller's after the recorded calls were drawn.
        IDirect3DBaseTexture9* bound = nullptr;
        device->GetTexture(0, &bound);
        EXPECT_EQ(bound, nullptr);
        texture->Release();
        target->Release();
        device->BeginScene(); // the fixture ends with a scene begun
    }
}

// A frame held back at the end of its scene is drawn when something reads the back buffer
// before the Present, which then shows it.
TEST(DeviceLayer, AHeldFrameIsDrawnForAReadBeforeItsPresent) {
    WindowedDevice device;
    ASSERT_TRUE(device.Ok());
    const auto frame = [&] {
        device->BeginScene();
        device.DrawHalves();
        device->EndScene();
    };
    frame();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    frame();
    device.window.Blank(); // what a swap may leave in a window's back buffer
    device.window.damaged = false;
    const test::Pixels read = test::ReadRenderTarget(device.Get());
    EXPECT_EQ(read.At(3, 1), 0xFFFF0000u);
    EXPECT_EQ(read.At(3, 6), 0xFF0000FFu);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device.window.swaps, 2);
    EXPECT_EQ(device.window.Shown(3, 1), 0xFFFF0000u);
}

TEST(DeviceLayer, SpriteDrawsTexelsAtPixelsAndRestoresStates) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    IDirect3DTexture9* texture = device.Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF});
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device.Get(), &sprite), D3D_OK);
    ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE), D3D_OK);
    const D3DXVECTOR3 position(10, 20, 0);
    ASSERT_EQ(sprite->Draw(texture, nullptr, nullptr, &position, 0xFFFFFFFF), D3D_OK);
    ASSERT_EQ(sprite->End(), D3D_OK);
    const test::Pixels pixels = device.Read();
    EXPECT_COLOR(pixels.At(10, 20), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(11, 20), 0xFF00FF00);
    EXPECT_COLOR(pixels.At(10, 21), 0xFF0000FF);
    EXPECT_COLOR(pixels.At(11, 21), 0xFF000000); // transparent texel
    EXPECT_COLOR(pixels.At(9, 20), 0xFF000000);
    DWORD blend = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, static_cast<DWORD>(FALSE));
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    sprite->Release();
    texture->Release();
}

} // namespace

namespace {

// Image textures go up as decoded when the texture has the picture's size, and through the
// 0xAARRGGBB conversion when it is padded; lockable ones keep the same bytes in their CPU copy.
TEST(DeviceLayer, ImageTexturesHoldTheSameTexelsOnEveryUploadPath) {
    RawDevice device;
    ASSERT_TRUE(device.Ok());
    const std::vector<std::uint32_t> argb = {0xFFFF0000, 0xFF00FF00, 0xFFFF00FF,
                                             0x800000FF, 0xFF123456, 0x00FFFFFF};
    const std::string png = test::EncodePng(3, 2, argb);
    std::vector<std::uint32_t> keyed = argb;
    keyed[2] = 0;
    struct Case {
        UINT width; // D3DX_DEFAULT rounds up to 4 x 2 and pads
        D3DPOOL pool;
    };
    for (const Case& c :
         {Case{D3DX_DEFAULT_NONPOW2, D3DPOOL_DEFAULT}, Case{D3DX_DEFAULT_NONPOW2, D3DPOOL_MANAGED},
          Case{D3DX_DEFAULT, D3DPOOL_DEFAULT}, Case{D3DX_DEFAULT, D3DPOOL_MANAGED}}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.Get(), png.data(), static_cast<UINT>(png.size()),
                                                      c.width, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                                                      c.pool, D3DX_FILTER_NONE, D3DX_DEFAULT, 0xFFFF00FF,
                                                      nullptr, nullptr, &texture),
                  D3D_OK);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
        test::Pixels pixels;
        ASSERT_TRUE(test::ReadPixels(level, pixels));
        level->Release();
        const UINT width = c.width == D3DX_DEFAULT ? 4u : 3u;
        ASSERT_EQ(pixels.width, width);
        for (UINT y = 0; y < 2; ++y) {
            for (UINT x = 0; x < 3; ++x)
                EXPECT_EQ(pixels.At(x, y), keyed[y * 3 + x]) << x << "," << y << " width " << width;
        }
        if (width == 4) {
            EXPECT_EQ(pixels.At(3, 0), 0u);
        }
        D3DLOCKED_RECT locked;
        if (c.pool == D3DPOOL_MANAGED) {
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            const auto* row = static_cast<const std::uint32_t*>(locked.pBits);
            EXPECT_EQ(row[0], keyed[0]);
            EXPECT_EQ(row[2], 0u);
            const auto* second = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch);
            EXPECT_EQ(second[0], keyed[3]);
            texture->UnlockRect(0);
        }
        texture->Release();
    }
}

} // namespace
