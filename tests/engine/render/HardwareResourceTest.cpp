// Hardware resources drawn through the engine's device with its default states: texture
// loading (colour key, crop to the hardware limit), render surfaces with their clear and alpha
// rule and their bound, vertex buffers, fonts, and the engine's projection with its half-pixel
// offset.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/win32/FontFace.h"
#include "render/qrDXFont.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDXTexture.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"

namespace {

// The macro ends in an open stream, so a caller may append more text with <<. On a failure the
// arguments are evaluated again for the message, so pass expressions without side effects.
#define EXPECT_COLOR(actual, expected)                                                                       \
    EXPECT_TRUE(test::ColorNear((actual), (expected)))                                                       \
        << test::ColorText(actual) << " vs " << test::ColorText(expected)

// Both the whole text and the message type must match; a line that only contains the text does not
// count.
bool HasLine(const test::LogCapture& log, const std::string& text, int type) {
    for (const auto& [message, kind] : log.messages) {
        if (message == text && kind == type) return true;
    }
    return false;
}

// Draws through a registered vertex buffer with the engine's canvas projection: origin at the
// centre, y down, the world shifted by the half-pixel offset of an even-sized canvas.
class CanvasDrawer {
public:
    CanvasDrawer(qrDirectXDevice* owner, float width, float height) : owner_(owner) {
        // One buffer of four vertices serves every Quad call, and each call overwrites it. The
        // drawer owns it, so tests keep drawers in an inner block that ends before the device goes
        // away.
        buffer_ = owner->CreateVertexBuffer(4);
        D3DXMATRIX projection;
        // The negative height turns y downwards. With near at 100 and far at 0, a vertex at z 0
        // gets depth (0 - 100) / (0 - 100) = 1, the same value the tests clear the depth buffer
        // to.
        D3DXMatrixOrthoLH(&projection, width, -height, 100.0f, 0.0f);
        D3DXMATRIX world;
        // Direct3D 9 puts pixel centres on whole coordinates, so a quad's edge has to fall at -0.5
        // to cover pixel 0 fully. On a canvas 64 wide, x = -32 becomes -32.5, which maps to (-32.5
        // / 32 + 1) x 32 = -0.5.
        D3DXMatrixTranslation(&world, -0.5f, -0.5f, 0.0f);
        // Both transforms stay on the device when the drawer is gone. Another drawer for a target
        // of a different size sets its own.
        owner->GetDevice()->SetTransform(D3DTS_PROJECTION, &projection);
        owner->GetDevice()->SetTransform(D3DTS_WORLD, &world);
    }
    ~CanvasDrawer() { delete buffer_; }

    // A quad over canvas pixels [x0, x1) x [y0, y1) with uv 0..1 on both sets.
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR color) {
        qrDeviceVertex* v = nullptr;
        // A failed assertion leaves only this method, not the test that called it; the test is
        // still marked as failed.
        ASSERT_EQ(buffer_->Lock(&v), 4u);
        // The corners go round from the top left, so a fan of four vertices gives the two
        // triangles drawn below.
        v[0] = {x0, y0, 0, color, 0, 0, 0, 0};
        v[1] = {x1, y0, 0, color, 1, 0, 1, 0};
        v[2] = {x1, y1, 0, color, 1, 1, 1, 1};
        v[3] = {x0, y1, 0, color, 0, 1, 0, 1};
        buffer_->Unlock();
        IDirect3DDevice9* device = owner_->GetDevice();
        ASSERT_TRUE(buffer_->Bind(device));
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    }

private:
    // Borrowed; it must outlive the drawer.
    qrDirectXDevice* owner_;
    qrDXVertexBuffer* buffer_ = nullptr;
};

// Makes an opaque image in which each pixel names its own place: red is the column and blue the
// row, both modulo 256. Pixel (10, 4) is 0xFF0A0004, so a colour read back tells which texel was
// sampled.
std::vector<std::uint32_t> Gradient(unsigned width, unsigned height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x)
            pixels[y * width + x] = 0xFF000000u | ((x & 0xFF) << 16) | (y & 0xFF);
    }
    return pixels;
}

TEST(HardwareResources, ImageKeepsItsSizeAndMemoryEstimate) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    const std::string png = test::EncodePng(1000, 700, std::vector<std::uint32_t>(1000 * 700, 0xFF336699));
    qrDXTexture* texture =
        scoped.Owner()->CreateTextureFromMemory(png.data(), static_cast<unsigned>(png.size()));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 1000u);
    EXPECT_EQ(texture->GetHeight(), 700u);
    EXPECT_EQ(texture->GetActualWidth(), 1000u);
    // The estimate counts 32 for each pixel: 1000 x 700 x 32 = 22400000. It drops to 0 once the
    // texture is lost.
    EXPECT_EQ(texture->GetMemorySize(), 22400000u);
    texture->OnDeviceLost();
    EXPECT_EQ(texture->GetMemorySize(), 0u);
    delete texture;
}

TEST(HardwareResources, MagentaBecomesTransparentAndWideImagesAreCropped) {
    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    ASSERT_TRUE(context.Ok());
    // The limit of 64 is in place before the engine's device is initialised. The test starts that
    // device itself instead of using ScopedDevice, so it controls this order.
    d3d9::SetMaxTextureSizeLimit(64);
    qrDisplaySettings settings;
    settings.width = 64;
    settings.height = 32;
    ASSERT_TRUE(qrDirectXDevice::Instance()->Init(nullptr, false, true, false, settings));
    qrDirectXDevice* owner = qrDirectXDevice::Instance();

    // 100 x 8: a gradient whose red channel counts columns, with one magenta pixel at (3, 2).
    std::vector<std::uint32_t> pixels = Gradient(100, 8);
    // Row 2, column 3 of a 100-wide image is index 203. Opaque magenta is the colour key, which
    // loading turns transparent.
    pixels[2 * 100 + 3] = 0xFFFF00FF;
    test::WriteFile("wide.png", test::EncodePng(100, 8, pixels));
    test::LogCapture log;
    qrDXTexture* texture = owner->CreateTextureFromFile("wide.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(
        HasLine(log, "Texture (wide.png): Width exceeds hardware maximum (100 > 64).", qrDebug::kWarning));
    // Only the side above the limit is cut: 100 becomes 64, while the height of 8 stays.
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_EQ(texture->GetHeight(), 8u);

    const std::string png = test::EncodePng(100, 8, pixels);
    qrDXTexture* fromMemory = owner->CreateTextureFromMemory(png.data(), static_cast<unsigned>(png.size()));
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_TRUE(HasLine(log, "Texture : Width exceeds hardware maximum (100 > 64).", qrDebug::kWarning));
    // The estimate uses the image's own 100 columns, not the 64 that were kept.
    EXPECT_EQ(fromMemory->GetMemorySize(), 100u * 8 * 32);

    // Drawn one texel a pixel over blue with the default states (point sampling for exactness).
    IDirect3DDevice9* device = owner->GetDevice();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    device->SetTexture(0, texture->GetTexture());
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    {
        CanvasDrawer drawer(owner, 64, 32);
        drawer.Quad(-32, -16, 32, -8, 0xFFFFFFFF); // canvas top-left = pixel (0, 0)
    }
    device->EndScene();
    const test::Pixels out = test::ReadRenderTarget(device);
    // Opaque black is the gradient's own value at (0, 0); the background is blue, so this pixel
    // shows that the image starts in the corner.
    EXPECT_COLOR(out.At(0, 0), 0xFF000000);
    EXPECT_COLOR(out.At(10, 4), 0xFF0A0004);
    // Had the image been squeezed into 64 columns, this pixel would come from about column 99 and
    // its red would be near 0x63 instead of 0x3F.
    EXPECT_COLOR(out.At(63, 7), 0xFF3F0007); // the crop keeps column 63, nothing is scaled
    EXPECT_COLOR(out.At(3, 2), 0xFF0000FF);  // the keyed pixel lets the background through
    EXPECT_COLOR(out.At(10, 8), 0xFF0000FF);
    // Unbinds the texture from the device before the objects that own it are deleted.
    device->SetTexture(0, nullptr);
    delete texture;
    delete fromMemory;
}

TEST(HardwareResources, RenderSurfaceClearsComposesAlphaOverAndRestoresTheTarget) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* owner = scoped.Owner();
    IDirect3DDevice9* device = scoped.Device();
    qrDXRenderSurface* surface = owner->CreateRenderSurface(16, 16, 0x80FF0000);
    ASSERT_NE(surface, nullptr);
    // 7 is the sum of the target, depth and stencil clear flags, 1 + 2 + 4.
    EXPECT_EQ(qrDirectXDevice::GetRenderSurfaceClearFlags(), 7u);

    device->BeginScene();
    // The back buffer is made green so that the end of the test can tell whether drawing into the
    // surface touched it.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    // Begin redirects drawing to the surface, clears it to its own colour and turns on separate
    // alpha blending. End must follow, as it puts back the target and that state.
    surface->Begin();
    DWORD separate = 0;
    device->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &separate);
    EXPECT_EQ(separate, static_cast<DWORD>(TRUE));
    {
        // Half-transparent blue over the left half: it covers half of the half-transparent red.
        CanvasDrawer drawer(owner, 16, 16);
        // Covers columns 0 to 7 of the surface. The result has alpha 0.75, which is 0xBF; red
        // keeps 0.25 / 0.75 = 0x55 and blue gets 0.5 / 0.75 = 0xAA. Columns 8 to 15 keep the clear
        // colour.
        drawer.Quad(-8, -8, 0, 8, 0x800000FF);
    }
    surface->End();
    device->EndScene();

    test::Pixels pixels;
    IDirect3DSurface9* level = nullptr;
    // GetSurfaceLevel adds a reference, so the level has to be released after reading.
    surface->GetTexture()->GetSurfaceLevel(0, &level);
    ASSERT_TRUE(test::ReadPixels(level, pixels));
    level->Release();
    EXPECT_TRUE(test::ColorNear(pixels.At(12, 8), 0x80FF0000, 1)) << test::ColorText(pixels.At(12, 8));
    // Alpha 0.5 + 0.5 x (1 - 0.5); of that, blue covers two thirds and red shows through one.
    EXPECT_TRUE(test::ColorNear(pixels.At(4, 8), 0xBF5500AA, 2)) << test::ColorText(pixels.At(4, 8));

    device->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &separate);
    EXPECT_EQ(separate, static_cast<DWORD>(FALSE));
    int w = 0, h = 0;
    // The view is back to the whole back buffer, 800 x 600, and no longer the 16 x 16 surface.
    owner->GetViewSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    const test::Pixels back = test::ReadRenderTarget(device);
    EXPECT_EQ(back.width, 800u);
    EXPECT_COLOR(back.At(400, 300), 0xFF00FF00);
    delete surface;
}

TEST(HardwareResources, RenderSurfaceIsNoLargerThanTheBackBuffer) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    // Each side is bounded on its own, 2000 to 800 and 2000 to 600, so the square request does not
    // stay square. The plain size and the actual size both report the bounded values.
    qrDXRenderSurface* surface = scoped.Owner()->CreateRenderSurface(2000, 2000, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetActualWidth(), 800u);
    EXPECT_EQ(surface->GetActualHeight(), 600u);
    EXPECT_EQ(surface->GetWidth(), 800u);
    EXPECT_EQ(surface->GetHeight(), 600u);
    EXPECT_EQ(surface->GetMemorySize(), 800u * 600 * 32);
    delete surface;
}

// A surface that keeps a size of its own is drawn whole on a smaller back buffer (its far corner
// too), and a reset rebuilds it at that size; by default the back buffer bounds a surface.
TEST(HardwareResources, ASurfaceOfItsOwnSizeIsDrawnWholeOnASmallerBackBufferAndAfterAReset) {
    test::ScopedDevice scoped(64, 48);
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* owner = scoped.Owner();
    IDirect3DDevice9* device = scoped.Device();
    struct Case {
        qrDXRenderSurface::Bound bound;
        unsigned width, height;
    };
    // Both cases ask for 256 x 256 on a 64 x 48 back buffer. The first bound cuts that to 64 x 48;
    // the second leaves it, as 256 is within the texture limits.
    const Case cases[] = {{qrDXRenderSurface::Bound::kBackBuffer, 64, 48},
                          {qrDXRenderSurface::Bound::kTextureLimits, 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        qrDXRenderSurface* surface = owner->CreateRenderSurface(256, 256, 0xFF0000FF, c.bound);
        ASSERT_NE(surface, nullptr);
        // The first pass checks the surface as created, the second after the lost and reset calls
        // that end the loop body.
        for (int reset = 0; reset < 2; ++reset) {
            SCOPED_TRACE(reset ? "after a reset" : "as made");
            EXPECT_EQ(surface->GetActualWidth(), c.width);
            EXPECT_EQ(surface->GetActualHeight(), c.height);
            EXPECT_EQ(surface->GetWidth(), c.width);
            EXPECT_EQ(surface->GetHeight(), c.height);
            device->BeginScene();
            surface->Begin();
            {
                // Red over the bottom-right quarter.
                const auto w = static_cast<float>(c.width), h = static_cast<float>(c.height);
                // The projection takes the surface's size, not the back buffer's, since the
                // surface is the target between Begin and End.
                CanvasDrawer drawer(owner, w, h);
                // The origin is the centre, so 0 to w / 2 is the right half and 0 to h / 2 the
                // lower half. For 256 that is pixels 128 to 255 both ways.
                drawer.Quad(0, 0, w / 2, h / 2, 0xFFFF0000);
            }
            surface->End();
            device->EndScene();
            test::Pixels pixels;
            IDirect3DSurface9* level = nullptr;
            ASSERT_EQ(surface->GetTexture()->GetSurfaceLevel(0, &level), D3D_OK);
            ASSERT_TRUE(test::ReadPixels(level, pixels));
            level->Release();
            EXPECT_COLOR(pixels.At(c.width / 4, c.height / 4), 0xFF0000FF);
            EXPECT_COLOR(pixels.At(c.width * 3 / 4, c.height * 3 / 4), 0xFFFF0000);
            // The last pixel, (255, 255) in the larger case, lies far outside 64 x 48. It would
            // stay blue if the viewport kept the back buffer's size.
            EXPECT_COLOR(pixels.At(c.width - 1, c.height - 1), 0xFFFF0000);
            // The callbacks are called on this surface directly, without resetting the device, so
            // only the surface gives up its texture and builds it again.
            surface->OnDeviceLost();
            surface->OnDeviceReset();
        }
        delete surface;
    }
}

TEST(HardwareResources, VertexBufferLocksBindsAndKeepsItsCountWhenLost) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDXVertexBuffer* buffer = scoped.Owner()->CreateVertexBuffer(5);
    ASSERT_NE(buffer, nullptr);
    qrDeviceVertex* vertices = nullptr;
    EXPECT_EQ(buffer->Lock(&vertices), 5u);
    buffer->Unlock();
    EXPECT_TRUE(buffer->Bind(scoped.Device()));
    EXPECT_FALSE(buffer->Bind(nullptr));
    buffer->OnDeviceLost();
    // A lost buffer can't be locked and returns 0 vertices, yet it keeps its count, which is what
    // it needs to be built again at the same size.
    EXPECT_EQ(buffer->Lock(&vertices), 0u);
    EXPECT_EQ(buffer->GetVertexCount(), 5u);
    // 5 vertices of 32 bytes. Unlike a texture, the buffer still reports its size while lost.
    EXPECT_EQ(buffer->GetMemorySize(), 160u);
    delete buffer;
}

TEST(HardwareResources, FontFallsBackButKeepsTheRequestedFace) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    // Longer than a font description holds: refused, then replaced by the fallback face.
    const std::string face = "A Face Name Far Too Long For Any Font Desc";
    qrDXFont* font = scoped.Owner()->CreateFont(face, 12, false, true);
    ASSERT_NE(font, nullptr);
    // The font reports the face that was asked for, although the Direct3D font behind it uses the
    // fallback checked below.
    EXPECT_EQ(font->GetFace(), face);
    EXPECT_EQ(font->GetPointSize(), 12);
    EXPECT_TRUE(font->IsItalic());
    EXPECT_EQ(font->GetMemorySize(), 4096u);
    D3DXFONT_DESCW desc;
    font->GetFont()->GetDescW(&desc);
    // 12 x 96 / 72 = 16. A negative height asks for the height of the characters rather than of
    // the whole cell.
    EXPECT_EQ(desc.Height, -16); // 12 points at 96 pixels per inch
    EXPECT_EQ(WString(desc.FaceName), WString(u"Microsoft Sans Serif"));

    // Glyph images come from the face: a letter has ink placed below the cell's top.
    HDC dc = font->GetFont()->GetDC();
    ASSERT_NE(dc, nullptr);
    IDirect3DTexture9* sheet = nullptr;
    RECT box;
    POINT offset;
    qrDXFont* dejavu = scoped.Owner()->CreateFont("DejaVu Sans", 12, false, false);
    ASSERT_NE(dejavu, nullptr);
    // Preloading renders the glyphs to their sheet before their data is asked for.
    ASSERT_EQ(dejavu->GetFont()->PreloadTextW(u"Hi", -1), D3D_OK);
    // GetGlyphData takes a glyph index, not a character code. Index 0 stands for a missing glyph,
    // so the test stops if the face has no H.
    const unsigned glyph = win32::FontFace::FromDC(dejavu->GetFont()->GetDC())->GlyphIndex(U'H');
    ASSERT_NE(glyph, 0u);
    ASSERT_EQ(dejavu->GetFont()->GetGlyphData(glyph, &sheet, &box, &offset), D3D_OK);
    EXPECT_NE(sheet, nullptr);
    EXPECT_GT(box.right - box.left, 0);
    EXPECT_GT(box.bottom - box.top, 0);
    EXPECT_GE(offset.x, 0);
    EXPECT_GT(offset.y, 0);
    // GetGlyphData hands over a reference to the sheet. The check for null is needed because the
    // EXPECT above does not end the test.
    if (sheet) sheet->Release();
    delete font;
    delete dejavu;
}

TEST(HardwareResources, CanvasPixelsLandOnScreenPixels) {
    test::ScopedDevice scoped(800, 600);
    ASSERT_TRUE(scoped.Ok());
    IDirect3DDevice9* device = scoped.Device();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    {
        CanvasDrawer drawer(scoped.Owner(), 800, 600);
        // One unit square must light one pixel. The four neighbours are checked too, since a wrong
        // half-pixel offset would move the square to one of them or blur the rule that picks the
        // pixel.
        drawer.Quad(0, 0, 1, 1, 0xFFFFFFFF); // the canvas origin is pixel (400, 300)
        // Two units wide and one high from the canvas corner: columns 0 and 1 of row 0, with (2,
        // 0) and (0, 1) left black.
        drawer.Quad(-400, -300, -398, -299, 0xFFFF0000);
    }
    device->EndScene();
    const test::Pixels pixels = test::ReadRenderTarget(device);
    EXPECT_COLOR(pixels.At(400, 300), 0xFFFFFFFF);
    for (auto [x, y] : {std::pair{399, 300}, {401, 300}, {400, 299}, {400, 301}})
        EXPECT_COLOR(pixels.At(x, y), 0xFF000000) << x << "," << y;
    EXPECT_COLOR(pixels.At(0, 0), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(1, 0), 0xFFFF0000);
    EXPECT_COLOR(pixels.At(2, 0), 0xFF000000);
    EXPECT_COLOR(pixels.At(0, 1), 0xFF000000);
}

} // namespace
