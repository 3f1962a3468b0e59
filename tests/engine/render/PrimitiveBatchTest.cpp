// The primitive batch: capacity and dropped shapes, the shapes' vertices, and pixels read back
// (filled rectangles and one-pixel outlines on the right pixels, gradients, textures, one draw
// per Begin) with the states it changes put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Canvas.h"
#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "assets/qrTexture.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"
#include "render/qrGeometry.h"
#include "render/qrPrimitiveBatch.h"

namespace {

constexpr int kSize = 64;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
// The same green as kGreen: shapes take a qrColor, while pixels read back are packed ARGB.
const qrColor kGreenColor(0, 1, 0, 1);

// Window pixel coordinates to canvas coordinates (origin at the centre).
qrVector2 P(float x, float y) {
    // On the 64-pixel canvas the centre is at 32, so P(4, 4) gives (-28, -28).
    return qrVector2{x - kSize / 2.0f, y - kSize / 2.0f};
}

// The world matrix for DrawTransformed. The shift by half a pixel lines shape edges up with pixel
// edges, because Direct3D 9 puts pixel centres on whole coordinates.
qrMatrix PixelOffset() {
    qrMatrix world;
    D3DXMatrixTranslation(&world, -0.5f, -0.5f, 0.0f);
    return world;
}

// The scene is open and the target black when a test body starts. If SetUp fails, d3d stays null
// and TearDown has no scene to end.
class PrimitiveBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        d3d = device.Device();
        test::SetCanvasProjection(d3d, kSize, kSize);
        d3d->BeginScene();
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    }
    void TearDown() override {
        if (d3d) d3d->EndScene();
    }
    test::Pixels Read() { return test::ReadRenderTarget(d3d); }

    test::ScopedWorkDir dir;
    test::ScopedDevice device{kSize, kSize};
    IDirect3DDevice9* d3d = nullptr;
    // Declared after the device, so it is destroyed first, while the device it draws with still
    // exists.
    qrPrimitiveBatch batch;
};

TEST_F(PrimitiveBatchTest, ShapesThatDoNotFitAreDroppedWhole) {
    // Room for four vertices. The line takes two, and the filled rectangle needs more than the two
    // that are left.
    ASSERT_TRUE(batch.Begin(d3d, 4));
    batch.AddLine(P(1, 1), P(20, 1), kGreenColor);
    batch.AddFilledRect(P(10, 10), {10, 10}, kGreenColor);
    // The rectangle leaves neither a run nor vertices behind, so a later and smaller shape can
    // still use the space.
    ASSERT_EQ(batch.GetRuns().size(), 1u);
    EXPECT_EQ(batch.GetRuns()[0].primitiveType, D3DPT_LINELIST);
    EXPECT_EQ(batch.GetVerticesUsed(), 2u);
    batch.AddLine(P(1, 3), P(20, 3), kGreenColor); // still fits
    EXPECT_EQ(batch.GetVerticesUsed(), 4u);
    batch.DrawTransformed(PixelOffset());
    const test::Pixels pixels = Read();
    EXPECT_TRUE(test::ColorNear(pixels.At(15, 15), kBlack)) << test::ColorText(pixels.At(15, 15));
    // The line lies exactly on the edge between rows 0 and 1, and the rasteriser may give it to
    // either of them.
    EXPECT_TRUE(test::ColorNear(pixels.At(10, 0), kGreen) || test::ColorNear(pixels.At(10, 1), kGreen));

    qrPrimitiveBatch inert;
    // Without a device Begin fails, and shapes added afterwards are ignored rather than stored.
    EXPECT_FALSE(inert.Begin(nullptr, 16));
    inert.AddLine(P(0, 0), P(1, 1), kGreenColor);
    EXPECT_TRUE(inert.GetRuns().empty());
}

TEST_F(PrimitiveBatchTest, ShapesMakeTheirRunsAndVertices) {
    // All the cases share this one batch and together use 57 vertices, so none is dropped for lack
    // of room.
    ASSERT_TRUE(batch.Begin(d3d, 256));
    struct Case {
        const char* name;
        // Adding is wrapped in a function so that the loop can note the run and vertex counts just
        // before the shape goes in.
        std::function<void()> add;
        int type;
        unsigned vertices;
        unsigned primitives;
    } cases[] = {
        {"circle of 2 segments",
         [&] {
             // Two segments are raised to four. A strip of four lines needs five vertices, the
             // last one repeating the first.
             batch.AddCircle({0, 0}, 5, kGreenColor, 2);
         },
         D3DPT_LINESTRIP, 5, 4},
        {"circle of 16",
         [&] {
             batch.AddCircle({0, 0}, 5, kGreenColor, 16);
         },
         D3DPT_LINESTRIP, 17, 16},
        {"disc",
         [&] {
             // A fan starts with its centre: 1 + 8 rim points + 1 to close the rim = 10. The pie
             // needs 1 + 6 + 1 = 8 in the same way.
             batch.AddDisc({0, 0}, 5, kGreenColor, 8);
         },
         D3DPT_TRIANGLEFAN, 10, 8},
        {"pie",
         [&] {
             batch.AddPie({0, 0}, 5, 0, 1, kGreenColor, 6);
         },
         D3DPT_TRIANGLEFAN, 8, 6},
        {"line list of 5",
         [&] {
             // Five points make 5 / 2 = 2 lines. The odd point is still stored and counted as a
             // used vertex, but belongs to no primitive.
             batch.AddLineList({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, kGreenColor);
         },
         D3DPT_LINELIST, 5, 2},
        {"rect outline",
         [&] {
             batch.AddRectOutline({0, 0}, {4, 4}, kGreenColor);
         },
         D3DPT_LINESTRIP, 5, 4},
        {"strip",
         [&] {
             batch.AddTriangleStrip({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, kGreenColor);
         },
         D3DPT_TRIANGLESTRIP, 4, 2},
        {"fan of ints",
         [&] {
             batch.AddTriangleFanInt({{0, 0}, {1, 0}, {1, 1}}, kGreenColor);
         },
         D3DPT_TRIANGLEFAN, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = batch.GetRuns().size();
        const unsigned used = batch.GetVerticesUsed();
        c.add();
        ASSERT_EQ(batch.GetRuns().size(), before + 1);
        const qrPrimitiveRun& run = batch.GetRuns().back();
        EXPECT_EQ(run.primitiveType, c.type);
        EXPECT_EQ(run.vertexCount, c.vertices);
        EXPECT_EQ(run.primitiveCount, c.primitives);
        EXPECT_EQ(batch.GetVerticesUsed(), used + c.vertices);
    }
    // The rim of a circle closes on its first point.
    const auto& v = batch.GetVertices();
    // The first circle holds vertices 0 to 4, so the second starts at 5 and its 17th vertex is at
    // 21. The first point lies at angle 0, where x equals the radius 5. The y values get a
    // tolerance because the sine of a full turn is not exactly 0 in floating point.
    EXPECT_FLOAT_EQ(v[5].x, v[5 + 16].x);
    EXPECT_NEAR(v[5].y, v[5 + 16].y, 1e-5);
    EXPECT_FLOAT_EQ(v[5].x, 5.0f);

    // Lists that are too short add nothing; frames add four bars.
    const std::size_t runs = batch.GetRuns().size();
    // A strip needs two points and a fan three; one fewer gives no primitive and so no run.
    batch.AddLineStrip({{0, 0}}, kGreenColor);
    batch.AddTriangleFan({{0, 0}, {1, 1}}, kGreenColor);
    EXPECT_EQ(batch.GetRuns().size(), runs);
    batch.AddFrameInt({10, 10}, {20, 20}, 2, kGreenColor);
    EXPECT_EQ(batch.GetRuns().size(), runs + 4);
}

TEST_F(PrimitiveBatchTest, GeometryOutlinesFollowTheirPrimitiveType) {
    struct Case {
        const char* name;
        int type;
        int vertices;
        // Lines expected from the outline. Four fan vertices and seven list vertices both make two
        // triangles with three lines each, 6 in all. The strip of four gives 5, which is the
        // number of distinct edges of two triangles that share one.
        unsigned segments;
    } cases[] = {
        {"fan of 4", qrGeometry::kTriangleFan, 4, 6},
        {"list of 7", qrGeometry::kTriangleList, 7, 6},
        {"strip of 4", qrGeometry::kTriangleStrip, 4, 5},
        {"two vertices", qrGeometry::kTriangleFan, 2, 0},
        {"no type", qrGeometry::kNone, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qrGeometry geometry;
        ASSERT_TRUE(geometry.Create(static_cast<unsigned>(c.vertices), true));
        geometry.SetPrimitiveType(c.type);
        // Begin starts from zero used vertices even though the previous round was never drawn, so
        // each case is counted alone.
        ASSERT_TRUE(batch.Begin(d3d, 64));
        batch.AddGeometryOutline(&geometry, kGreenColor);
        // Each segment is a separate line with two vertices of its own, so the fan of four uses
        // 12.
        EXPECT_EQ(batch.GetVerticesUsed(), c.segments * 2);
    }
}

// A filled rectangle covers exactly its pixels. A one-pixel outline of the same numbers is a
// sharp, closed loop (w + 1) x (h + 1) pixels: every border pixel lit, corners included, nothing
// inside or beside it. Lines that run exactly on pixel edges fall to one side by the
// rasteriser's rule, so its corner may sit at (x, y) or one pixel up and left of it.
TEST_F(PrimitiveBatchTest, RectanglesLandOnTheirPixels) {
    ASSERT_TRUE(batch.Begin(d3d, 64));
    batch.AddFilledRect(P(4, 4), {10, 6}, kGreenColor);
    batch.AddRectOutline(P(20, 20), {30, 20}, qrColor(1, 1, 1, 1));
    batch.DrawTransformed(PixelOffset());
    const test::Pixels pixels = Read();

    // Coverage takes edges, not sizes: 4 + 10 = 14 and 4 + 6 = 10, both exclusive.
    const test::RectCoverage filled = test::Coverage(pixels, kGreen, 4, 4, 14, 10);
    EXPECT_EQ(filled.insideMatching, filled.insideTotal);
    EXPECT_EQ(filled.outsideMatching, 0);

    // The bounds start inside out, so the first white pixel sets all four. With no white pixel
    // right - left would be -1 - 64 = -65, and the checks below would fail.
    int left = kSize, top = kSize, right = -1, bottom = -1;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!test::ColorNear(pixels.At(x, y), kWhite)) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    // A difference of 30 between the first and last column means 31 columns, the w + 1 of the
    // outline.
    EXPECT_EQ(right - left, 30);
    EXPECT_EQ(bottom - top, 20);
    EXPECT_TRUE(left == 20 || left == 19) << left;
    EXPECT_EQ(top - 20, left - 20); // both edges fall the same way
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool onBorder = x == left || x == right || y == top || y == bottom;
            // Compares both ways: a border pixel must be white and an inner one must not be.
            // Nothing white can lie outside this box, as the box was built from all the white
            // pixels.
            EXPECT_EQ(test::ColorNear(pixels.At(x, y), kWhite), onBorder) << x << "," << y;
        }
    }
}

TEST_F(PrimitiveBatchTest, GradientGivesTheNamedEdgeItsColour) {
    ASSERT_TRUE(batch.Begin(d3d, 16));
    const qrVector2 topLeft = P(0, 0);
    const qrVector2 bottomRight = P(kSize, kSize);
    // Direction 2 runs from the first colour at the top to the second at the bottom. Pixel centres
    // sit half a row inside the edges, so row 0 is about 2 and row 63 about 253 instead of 0 and
    // 255, which the tolerance of 8 allows for.
    batch.AddGradientRect(qrRectF{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, 2, qrColor(0, 0, 0, 1),
                          qrColor(1, 1, 1, 1));
    batch.DrawTransformed(PixelOffset());
    const test::Pixels pixels = Read();
    EXPECT_TRUE(test::ColorNear(pixels.At(1, 0), kBlack, 8)) << test::ColorText(pixels.At(1, 0));
    EXPECT_TRUE(test::ColorNear(pixels.At(62, kSize - 1), kWhite, 8)) << test::ColorText(pixels.At(62, 63));
    EXPECT_TRUE(test::ColorNear(pixels.At(32, 32), 0xFF808080u, 8)) << test::ColorText(pixels.At(32, 32));
}

// The upload packs a colour once for each run of vertices that share it and sends only the
// vertices the batch holds: each shape keeps its own colour, and a batch begun again with fewer
// shapes draws none of the frame before.
TEST_F(PrimitiveBatchTest, EachShapeKeepsItsColourAndABatchBegunAgainDrawsOnlyWhatItHolds) {
    const qrColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
    ASSERT_TRUE(batch.Begin(d3d, 64));
    batch.AddFilledRect(P(0, 0), {8, 8}, red);
    // Two green shapes in a row test a colour shared across shapes; the red one after them tests
    // that the packed colour is renewed when it changes back.
    batch.AddFilledRect(P(8, 0), {8, 8}, kGreenColor);
    batch.AddFilledRect(P(16, 0), {8, 8}, kGreenColor);
    batch.AddFilledRect(P(24, 0), {8, 8}, red);
    batch.DrawTransformed(PixelOffset());
    test::Pixels pixels = Read();
    // Each square is sampled in its middle, at x = 4, 12, 20 and 28.
    const std::uint32_t firstFrame[] = {0xFFFF0000u, kGreen, kGreen, 0xFFFF0000u};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(test::ColorNear(pixels.At(i * 8 + 4, 4), firstFrame[i])) << "shape " << i;

    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_TRUE(batch.Begin(d3d, 64));
    // The second frame holds one shape in another row. Vertices left over from the four shapes
    // before would show up in the top row, which has to stay black.
    batch.AddFilledRect(P(0, 16), {8, 8}, blue);
    batch.DrawTransformed(PixelOffset());
    pixels = Read();
    EXPECT_TRUE(test::ColorNear(pixels.At(4, 20), 0xFF0000FFu));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(test::ColorNear(pixels.At(i * 8 + 4, 4), kBlack)) << "shape " << i;
}

TEST_F(PrimitiveBatchTest, DrawsOncePerBegin) {
    ASSERT_TRUE(batch.Begin(d3d, 16));
    batch.AddFilledRect(P(0, 0), {8, 8}, kGreenColor);
    batch.DrawTransformed(PixelOffset());
    // Drawing uses the batch up: it takes no more shapes until Begin is called again.
    EXPECT_FALSE(batch.IsReady());
    EXPECT_TRUE(test::ColorNear(Read().At(4, 4), kGreen));

    // The first draw is wiped, so green read back later could only come from the second one.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    batch.AddFilledRect(P(0, 0), {8, 8}, kGreenColor); // ignored until the next Begin
    batch.DrawTransformed(PixelOffset());
    batch.End();
    EXPECT_TRUE(test::ColorNear(Read().At(4, 4), kBlack));
}

TEST_F(PrimitiveBatchTest, TexturedRunsSampleClampedAndUntexturedWithoutATexture) {
    // A 2 x 2 texture: the left column red, the right blue.
    qrDXTexture* texture =
        qrDirectXDevice::Instance()->CreateTextureFromMemory(nullptr, 0); // not an image: null
    EXPECT_EQ(texture, nullptr);
    const std::string png = test::EncodePng(2, 2, {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu});
    texture =
        qrDirectXDevice::Instance()->CreateTextureFromMemory(png.data(), static_cast<unsigned>(png.size()));
    ASSERT_NE(texture, nullptr);
    qrTexture asset("stripes");
    asset.AttachDeviceTexture(texture, true);
    // Point sampling returns a texel's exact colour instead of a mix of red and blue.
    d3d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d3d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Set to wrap before the draw, so that the clamping the batch needs is seen to be undone at
    // the end.
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);

    ASSERT_TRUE(batch.Begin(d3d, 16));
    // Coordinates past 1 read the clamped right column instead of wrapping to the left one.
    batch.AddTexturedRect(P(0, 0), {16, 16}, asset.GetDeviceTexture(), {0.75f, 0}, {1.0f, 1.0f},
                          qrColor(1, 1, 1, 1));
    // A run without a texture follows one with a texture in the same batch. The batch must unbind
    // the first texture in between, or the green would be tinted by it.
    batch.AddTexturedRect(P(32, 32), {16, 16}, nullptr, {0, 0}, {1, 1}, kGreenColor);
    batch.DrawTransformed(PixelOffset());
    const test::Pixels pixels = Read();
    EXPECT_TRUE(test::ColorNear(pixels.At(14, 8), 0xFF0000FFu)) << test::ColorText(pixels.At(14, 8));
    EXPECT_TRUE(test::ColorNear(pixels.At(40, 40), kGreen)) << test::ColorText(pixels.At(40, 40));
    DWORD address = 0;
    d3d->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_WRAP));
    // Starts as a value other than null, so the check passes only if GetTexture really wrote null
    // to it. The pointer is never followed.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    d3d->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(PrimitiveBatchTest, DrawPutsBackTheStatesItChanges) {
    const qrMatrix world = test::RectWorld(kSize, kSize, 1, 2, 3, 4);
    d3d->SetTransform(D3DTS_WORLD, &world);
    // Antialiased lines and the depth test are switched on here so that a batch which changed them
    // and did not put them back would be noticed.
    d3d->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
    d3d->SetRenderState(D3DRS_ZENABLE, TRUE);
    ASSERT_TRUE(batch.Begin(d3d, 16));
    batch.AddLine(P(0, 0), P(4, 4), kGreenColor);
    // Draw takes no matrix, unlike DrawTransformed; here too the world transform must afterwards
    // be the one set above.
    batch.Draw();
    D3DMATRIX after;
    d3d->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(qrMatrix(after), world);
    DWORD value = 0;
    d3d->GetRenderState(D3DRS_ANTIALIASEDLINEENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    d3d->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
}

TEST_F(PrimitiveBatchTest, ForgetsItsBufferWhenTheDeviceDeletesIt) {
    ASSERT_TRUE(batch.Begin(d3d, 16));
    batch.AddLine(P(0, 0), P(4, 4), kGreenColor);
    // Deletes the batch's vertex buffer between Begin and the draw. The batch has to learn of it,
    // or it would go on using a deleted buffer.
    qrDirectXDevice::Instance()->DeleteAllResources();
    batch.AddLine(P(0, 0), P(4, 4), kGreenColor);
    // The line added after the deletion is ignored, while the run recorded before it is still
    // listed.
    EXPECT_EQ(batch.GetRuns().size(), 1u);
    batch.DrawTransformed(PixelOffset()); // nothing to draw with; no crash
    batch.Reset();
}

} // namespace
