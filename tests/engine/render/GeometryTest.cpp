// Geometry: vertices and their XML form, capacity, the lazy upload with its offsets and mask
// check, drawing, recovery after a device reset; and the stencil clip stack, drawn and read
// back: nested areas clip to their intersection, pops give the outer areas back.
#include <gtest/gtest.h>

#include "Canvas.h"
#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "core/qrXML.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"
#include "render/qrGeometry.h"
#include "render/qrStencilMaskStack.h"

namespace {

constexpr int kSize = 64;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// Every test body runs inside a scene that SetUp opened. If SetUp fails its assertion, gtest skips
// the body but still calls TearDown, which is why TearDown tests d3d for null before it ends the
// scene.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        d3d = device.Device();
        test::SetCanvasProjection(d3d, kSize, kSize);
        d3d->BeginScene();
    }
    void TearDown() override {
        if (d3d) d3d->EndScene();
        // The clip stack is reached through Instance() and would outlive the test, so it is
        // destroyed here. Members of the fixture go after TearDown, so the device still exists at
        // this point.
        qrStencilMaskStack::Destroy();
    }

    // Resets the stencil to 0 as well as colour and depth, which wipes the areas a clip stack has
    // drawn. Call it before the first Push; between pushes, clear the colour target alone.
    void Clear() {
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBlack, 1.0f, 0);
    }

    // A quad of `colour` over the rectangle, drawn with the current states.
    void DrawRect(qrGeometry& quad, float x, float y, float w, float h) {
        // The geometry is drawn in unit coordinates, and this matrix stretches them over the
        // rectangle. The transform stays set on the device after the call.
        const qrMatrix world = test::RectWorld(kSize, kSize, x, y, w, h);
        d3d->SetTransform(D3DTS_WORLD, &world);
        quad.Draw();
    }

    // Members are destroyed in reverse order, so the device goes first, while the working
    // directory is still there.
    test::ScopedWorkDir dir;
    test::ScopedDevice device{kSize, kSize};
    // Null until SetUp has a working device. A test that resets the device must fetch it again.
    IDirect3DDevice9* d3d = nullptr;
};

TEST(GeometryVertex, XmlKeepsAutomaticFlagsOnlyForAbsentCoordinates) {
    qrXML xml("Point");
    xml.WriteString("coord", "1,2,3");
    qrGeometryVertex vertex;
    vertex.color = qrColor(0.5f, 0.5f, 0.5f, 1.0f);
    vertex.Read(&xml);
    EXPECT_EQ(vertex.x, 1.0f);
    EXPECT_EQ(vertex.y, 2.0f);
    EXPECT_EQ(vertex.z, 3.0f);
    // The XML holds no uv, so u stays 0 and the automatic flag stays set. The flag, not the value,
    // tells an absent coordinate from a written 0.
    EXPECT_EQ(vertex.u, 0.0f);
    EXPECT_TRUE(vertex.autoUV);
    EXPECT_TRUE(vertex.autoMaskUV);
    EXPECT_EQ(vertex.color, qrColor(0.5f, 0.5f, 0.5f, 1.0f)); // colour is not part of the XML

    qrXML written("Point");
    // Write puts out both uv pairs even though they were automatic. Reading the result therefore
    // finds them present and clears both flags: a round trip turns automatic coordinates into
    // fixed ones.
    vertex.Write(&written);
    EXPECT_EQ(written.ReadString("uv", ""), "0,0");
    EXPECT_EQ(written.ReadString("mask-uv", ""), "0,0");
    qrGeometryVertex again;
    again.Read(&written);
    EXPECT_FALSE(again.autoUV);
    EXPECT_FALSE(again.autoMaskUV);

    qrGeometryVertex untouched;
    untouched.Read(nullptr);
    untouched.Write(nullptr);
    EXPECT_TRUE(untouched.autoUV);
}

TEST_F(GeometryTest, CapacityIsFixedByTheBuffer) {
    qrGeometry geometry;
    EXPECT_FALSE(geometry.AddVertex(qrGeometryVertex{})); // no buffer yet
    // With false the buffer gets room for three vertices but the count starts at 0 and grows with
    // AddVertex; with true, as in the second Create, all the vertices exist at once and are white.
    ASSERT_TRUE(geometry.Create(3, false));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(geometry.AddVertex(qrGeometryVertex{}));
    EXPECT_FALSE(geometry.AddVertex(qrGeometryVertex{}));
    EXPECT_EQ(geometry.GetVertexCount(), 3u);
    // Valid indices are 0 to 2, so an index equal to the count gives null.
    EXPECT_EQ(geometry.GetVertex(3), nullptr);

    // A second Create replaces what was there: the count becomes 5, not 3 + 5.
    ASSERT_TRUE(geometry.Create(5, true));
    EXPECT_EQ(geometry.GetVertexCount(), 5u);
    EXPECT_EQ(geometry.GetVertex(4)->color, qrColor(1, 1, 1, 1));
    geometry.Clear();
    EXPECT_EQ(geometry.GetBuffer(), nullptr);
    EXPECT_EQ(geometry.GetVertexCount(), 0u);
}

TEST_F(GeometryTest, UploadAddsOffsetsAndChecksTheMaskRangeOnlyWhenDirty) {
    qrGeometry quad;
    quad.MakeUnitQuad();
    quad.MapTextureRect(qrRectF{0.25f, 0.0f, 0.75f, 1.0f});
    quad.MapMaskRect(qrRectF{0.0f, 0.0f, 1.0f, 1.0f});
    quad.SetUVOffset(0.125f, 0.0f);
    quad.SetColor(qrColor(1.0f, 0.0f, 0.0f, 1.0f));
    // Bind does the pending upload and clears the dirty flag. Mask coordinates of exactly 0 and 1
    // still count as inside.
    ASSERT_TRUE(quad.Bind());
    EXPECT_FALSE(quad.IsDirty());
    EXPECT_FALSE(quad.IsMaskOutside());

    qrDeviceVertex* uploaded = nullptr;
    ASSERT_EQ(quad.GetBuffer()->Lock(&uploaded), 4u);
    // Vertex 1 is the top right corner, so it carries the right edge of the mapped rectangle,
    // 0.75, plus the offset 0.125, which makes 0.875. The offset is added in the uploaded copy.
    EXPECT_FLOAT_EQ(uploaded[1].u, 0.75f + 0.125f);
    EXPECT_FLOAT_EQ(uploaded[2].v, 1.0f);
    EXPECT_EQ(uploaded[0].color, kRed);
    quad.GetBuffer()->Unlock();

    // The offset setter asks for the check but does not mark the geometry dirty.
    quad.SetMaskOffsetU(0.5f);
    quad.Draw();
    EXPECT_FALSE(quad.IsMaskOutside());
    quad.MarkDirty();
    // This draw uploads again, and the mask's u now runs from 0 + 0.5 to 1 + 0.5. The right edge
    // at 1.5 lies past 1, so the check reports it.
    quad.Draw();
    EXPECT_TRUE(quad.IsMaskOutside());
}

TEST_F(GeometryTest, DrawsOnlyWholePrimitives) {
    struct Case {
        const char* name;
        int type;
        int vertices;
        bool drawn;
    } cases[] = {
        {"two vertices", qrGeometry::kTriangleFan, 2, false},
        {"type none", qrGeometry::kNone, 4, false},
        {"fan", qrGeometry::kTriangleFan, 4, true},
        {"list of seven", qrGeometry::kTriangleList, 7, true},
    };
    // Corners of the left half as a fan; as a list, two triangles of the same half.
    const float fan[][2] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};
    // Seven vertices make 7 / 3 = 2 whole triangles. The spare vertex lies at the far right
    // corner, so a triangle wrongly built with it would put red outside the left half.
    const float list[][2] = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 0}, {0.5f, 1}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        qrGeometry geometry;
        ASSERT_TRUE(geometry.Create(static_cast<unsigned>(c.vertices), false));
        for (int i = 0; i < c.vertices; ++i) {
            const float* p = c.type == qrGeometry::kTriangleList ? list[i] : fan[i];
            geometry.AddVertex(qrGeometryVertex::FromPositionColor({p[0], p[1]}, qrColor(1, 0, 0, 1)));
        }
        geometry.SetPrimitiveType(c.type);
        geometry.MarkDirty();
        DrawRect(geometry, 0, 0, kSize, kSize);
        const test::Pixels pixels = test::ReadRenderTarget(d3d);
        const test::RectCoverage left = test::Coverage(pixels, kRed, 0, 0, kSize / 2, kSize);
        // A case that must not draw expects 0 matching pixels; the others expect all 32 x 64
        // pixels of the left half.
        EXPECT_EQ(left.insideMatching, c.drawn ? left.insideTotal : 0);
        EXPECT_EQ(left.outsideMatching, 0); // the seventh vertex of the list makes no triangle
    }
}

TEST_F(GeometryTest, RefillsItsBufferAfterADeviceReset) {
    qrGeometry quad;
    quad.MakeUnitQuad();
    quad.SetColor(qrColor(1, 0, 0, 1));
    quad.MarkDirty();
    quad.Draw();
    EXPECT_FALSE(quad.IsDirty());
    // The scene from SetUp is closed before the reset. A new one is begun further down, so the
    // EndScene in TearDown has its partner again.
    d3d->EndScene();
    ASSERT_TRUE(qrDirectXDevice::Instance()->Reset(false, 0, 0));
    // The reset loses what the device's buffer held, so the geometry has to turn dirty by itself;
    // without that the next draw would skip the upload.
    EXPECT_TRUE(quad.IsDirty());

    d3d = device.Device();
    // A reset puts transforms and render states back to their defaults, so the projection has to
    // be set again before anything is drawn.
    test::SetCanvasProjection(d3d, kSize, kSize);
    d3d->BeginScene();
    Clear();
    DrawRect(quad, 8, 8, 16, 16);
    // DrawRect takes a width and a height, while Coverage takes the right and bottom edges: 8 + 16
    // = 24.
    const test::RectCoverage drawn = test::Coverage(test::ReadRenderTarget(d3d), kRed, 8, 8, 24, 24);
    EXPECT_EQ(drawn.insideMatching, drawn.insideTotal);
    EXPECT_EQ(drawn.outsideMatching, 0);

    // A geometry whose buffer was deleted with the device's resources builds a new one.
    qrDirectXDevice::Instance()->DeleteAllResources();
    // The geometry must drop its pointer when the device deletes the buffer, or it would keep a
    // dangling one. Its own vertices survive, so RestoreBuffer can bring back all four with their
    // colour.
    EXPECT_EQ(quad.GetBuffer(), nullptr);
    quad.RestoreBuffer();
    ASSERT_NE(quad.GetBuffer(), nullptr);
    EXPECT_EQ(quad.GetVertexCount(), 4u);
    EXPECT_EQ(quad.GetVertex(0)->color, qrColor(1, 0, 0, 1));
}

// Each step pushes or pops an area, then a full-canvas quad is drawn; only the expected
// rectangle may take its colour.
TEST_F(GeometryTest, ClipStackDrawsTheIntersectionOfNestedAreas) {
    struct Area {
        int x, y, w, h;
    };
    // Areas in canvas pixels. A covers 4 to 44 both ways and B covers 20 to 60 by 12 to 32, so
    // together they leave 20 to 44 by 12 to 32. C covers columns 30 to 34 over the full height,
    // which narrows that to 30 to 34 by 12 to 32.
    const Area a{4, 4, 40, 40};
    const Area b{20, 12, 40, 20};
    const Area c{30, 0, 4, 64};
    struct Step {
        const char* name;
        const Area* push; // null: pop
        // The area expected after the step; right and bottom are exclusive.
        int left, top, right, bottom;
    } steps[] = {
        {"push A", &a, 4, 4, 44, 44},     {"push B", &b, 20, 12, 44, 32},
        {"push C", &c, 30, 12, 34, 32},   {"pop C", nullptr, 20, 12, 44, 32},
        {"pop B", nullptr, 4, 4, 44, 44}, {"pop A", nullptr, 0, 0, 64, 64},
    };
    qrGeometry fill;
    fill.MakeUnitQuad();
    fill.SetColor(qrColor(1, 0, 0, 1));
    qrStencilMaskStack* stack = qrStencilMaskStack::Instance();
    Clear();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Colour only: the stencil holds the areas pushed in earlier steps.
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        if (step.push) {
            stack->Push(test::RectWorld(kSize, kSize, static_cast<float>(step.push->x),
                                        static_cast<float>(step.push->y), static_cast<float>(step.push->w),
                                        static_cast<float>(step.push->h)));
        } else {
            stack->Pop();
        }
        fill.MarkDirty();
        DrawRect(fill, 0, 0, kSize, kSize);
        const test::RectCoverage drawn =
            test::Coverage(test::ReadRenderTarget(d3d), kRed, step.left, step.top, step.right, step.bottom);
        EXPECT_EQ(drawn.insideMatching, drawn.insideTotal);
        EXPECT_EQ(drawn.outsideMatching, 0);
    }
    EXPECT_EQ(stack->GetDepth(), 0u);
    // Starts as TRUE, so the check passes only if the device really reports that the stencil test
    // is off once the last area is popped.
    DWORD stencil = TRUE;
    d3d->GetRenderState(D3DRS_STENCILENABLE, &stencil);
    EXPECT_EQ(stencil, static_cast<DWORD>(FALSE));
    stack->Pop(); // empty: nothing happens
    EXPECT_EQ(stack->GetDepth(), 0u);
}

TEST_F(GeometryTest, ClipStackPutsBackTheStatesItChanges) {
    // These states and the world matrix get values that differ from what a freshly set up device
    // has, so a Push that merely restored defaults would be caught.
    d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    const qrMatrix world = test::RectWorld(kSize, kSize, 1, 2, 3, 4);
    d3d->SetTransform(D3DTS_WORLD, &world);
    qrStencilMaskStack::Instance()->Push(test::RectWorld(kSize, kSize, 0, 0, 8, 8));
    DWORD value = 0;
    d3d->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    d3d->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    d3d->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
    // 15 is the four channel bits 1 + 2 + 4 + 8: colour writing is fully on after the Push.
    EXPECT_EQ(value, 15u);
    d3d->GetRenderState(D3DRS_STENCILREF, &value);
    // With one area on the stack the reference value is 1, the same as the depth.
    EXPECT_EQ(value, 1u);
    D3DMATRIX after;
    d3d->GetTransform(D3DTS_WORLD, &after);
    EXPECT_EQ(qrMatrix(after), world);
    qrStencilMaskStack::Instance()->Pop();
}

} // namespace
