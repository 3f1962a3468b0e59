// The viewport crop: what is drawn while it lives lands on the pixels it lands on without it,
// inside the crop's whole pixels, and nowhere outside them.
#include <gtest/gtest.h>

#include "Canvas.h"
#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "assets/qrTexture.h"
#include "render/qrDirectXDevice.h"
#include "render/qrPrimitiveBatch.h"
#include "render/qrViewportCrop.h"

namespace {

// Renders one scene twice into a 64 by 64 target, once plain and once under a viewport crop, and
// compares the two images pixel by pixel. The fixture builds the device and a small checked
// texture, Frame draws and reads back, and the tests judge the pixels. A second test asks the crop
// itself whether it took effect for areas that leave nothing to cut.
constexpr int kSize = 64;
constexpr std::uint32_t kBlack = 0xFF000000u;

class ViewportCropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        d3d = device.Device();
        test::SetCanvasProjection(d3d, kSize, kSize);
        // Linear filtering blends neighbouring texels of the stretched picture, so a crop that
        // shifted or rescaled the drawing would change colours and not pass unnoticed.
        d3d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        std::vector<std::uint32_t> pixels(16 * 16);
        for (unsigned i = 0; i < pixels.size(); ++i)
            pixels[i] = (i % 16 + i / 16) % 2 ? 0xFFFFFFFFu : 0xFF2040C0u;
        const std::string png = test::EncodePng(16, 16, pixels);
        picture.AttachDeviceTexture(qrDirectXDevice::Instance()->CreateTextureFromMemory(
                                        png.data(), static_cast<unsigned>(png.size())),
                                    true);
        ASSERT_NE(picture.GetDeviceTexture(), nullptr);
    }

    // A frame of a checked picture stretched over most of the canvas and a gradient over it.
    test::Pixels Frame(const qrRectF* crop) {
        d3d->BeginScene();
        // The clear comes before the crop exists, so the whole target starts black and pixels
        // outside the crop can be compared with black.
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        {
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            // Declared before the batch, the crop outlives it, and the inner scope ends both
            // before EndScene and the read-back.
            const std::unique_ptr<qrViewportCrop> cropped =
                crop ? std::make_unique<qrViewportCrop>(d3d, identity, *crop) : nullptr;
            if (crop) EXPECT_TRUE(cropped->Cropped());
            qrPrimitiveBatch batch;
            EXPECT_TRUE(batch.Begin(d3d, 16));
            batch.AddTexturedRect({-27, -30}, {50, 57}, picture.GetDeviceTexture(), {0, 0}, {1, 1},
                                  qrColor(1, 1, 1, 1));
            batch.AddGradientRect({-20, -12, 25, 20}, 1, qrColor(1, 0, 0, 0.5f), qrColor(0, 1, 0, 0.8f));
            qrMatrix world;
            // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines
            // texels up with pixels.
            D3DXMatrixTranslation(&world, -0.5f, -0.5f, 0.0f);
            batch.DrawTransformed(world);
        }
        d3d->EndScene();
        return test::ReadRenderTarget(d3d);
    }

    test::ScopedWorkDir dir;
    test::ScopedDevice device{kSize, kSize};
    IDirect3DDevice9* d3d = nullptr;
    qrTexture picture{"checks"};
};

TEST_F(ViewportCropTest, DrawsOnlyItsWholePixelsAndThoseAsWithoutIt) {
    const test::Pixels whole = Frame(nullptr);
    // Canvas coordinates (centre origin): whole pixels 18 .. 39 across, 11 .. 43 down.
    const qrRectF area{-13.3f, -20.6f, 7.2f, 11.9f};
    const test::Pixels cropped = Frame(&area);
    int inside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Adding 32 to the area gives 18.7 to 39.2 across and 11.4 to 43.9 down; rounding
            // outwards gives these half-open bounds.
            const bool in = x >= 18 && x < 40 && y >= 11 && y < 44;
            const std::uint32_t expected = in ? whole.At(x, y) : kBlack;
            EXPECT_TRUE(test::ColorNear(cropped.At(x, y), expected, 1))
                << x << "," << y << ": " << test::ColorText(cropped.At(x, y)) << " vs "
                << test::ColorText(expected);
            inside += in && whole.At(x, y) != kBlack ? 1 : 0;
        }
    }
    // Without this count the comparison would also pass if both frames were black inside the crop.
    EXPECT_EQ(inside, 22 * 33);
}

TEST_F(ViewportCropTest, AnAreaCoveringTheViewportOrNothingOfItCropsNothing) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The viewport spans -32 to 32, so the first area covers it whole and the second starts beyond
    // its edge.
    for (const qrRectF& area : {qrRectF{-40, -40, 40, 40}, qrRectF{50, 50, 60, 60}}) {
        const qrViewportCrop crop(d3d, identity, area);
        EXPECT_FALSE(crop.Cropped());
    }
}

} // namespace
