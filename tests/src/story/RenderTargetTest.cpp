// Off-screen render targets and the queue of scene renders, drawn offscreen and read back from
// the targets' textures: the quad, the device state around a render, renders carried out in
// order, the background under the scene's camera, and targets that are gone or never were.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GraphicsFixture.h"
#include "StoryTestSupport.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "platform/d3d9/GLTestControls.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"
#include "render/qrStencilMaskStack.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/transitions/vylRenderTargetQueue.h"
#include "story/vylPageBackground.h"
#include "story/vylRenderTarget.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
// The clear colour in tests whose scenes draw red, green or blue, so a magenta pixel was cleared
// and then left undrawn.
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

// Each test body runs between BeginScene and EndScene on a 128 by 128 device, with the transforms
// of a normal frame already set.
class RenderTargetTest : public ::testing::Test {
protected:
    // Once for the whole suite, because Make looks up the object class by its element name.
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        d3d = device.Device();
        // The frame's own transforms: canvas projection, half-pixel world offset.
        qrMatrix projection;
        // The negative height turns the y axis so that it grows downwards, and the origin falls on
        // the centre of the back buffer, at 64,64.
        D3DXMatrixOrthoLH(&projection, 128.0f, -128.0f, 100.0f, 0.0f);
        d3d->SetTransform(D3DTS_PROJECTION, &projection);
        // Direct3D 9 puts pixel centres on whole coordinates; moving everything by half a pixel
        // lines texels up with pixels.
        D3DXMatrixTranslation(&world, -0.5f, -0.5f, 0.0f);
        d3d->SetTransform(D3DTS_WORLD, &world);
        d3d->BeginScene();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp failed, and then the device pointer is still
        // null.
        if (d3d) d3d->EndScene();
        // An injected fault would otherwise stay in force and break texture creation in a later
        // test.
        d3d9::ClearInjectedFaults();
        // The singletons go here while the device still stands, since the fixture's members are
        // destroyed only after TearDown.
        qrAssetManager::Destroy();
        qrStencilMaskStack::Destroy();
    }

    // An object tree made from its element.
    static std::unique_ptr<qrObject> Make(const std::string& text) {
        qrXML xml = storytest::Parse(text);
        // The element's name picks the class and Load then fills the object from the same element.
        // An unknown name is recorded as a failure and gives back null, so Load is not called on
        // it.
        std::unique_ptr<qrObject> object(qrObjectTypeRegistry::Create(xml.GetName()));
        EXPECT_NE(object, nullptr);
        if (object) object->Load(&xml);
        return object;
    }
    static test::Pixels Read(const vylRenderTarget& target) { return test::ReadTexture(target.GetTexture()); }
    static void Expect(const test::Pixels& pixels, unsigned x, unsigned y, std::uint32_t colour) {
        // Keeps At within the picture. A failed ASSERT leaves only this helper, so the calling
        // test goes on with its next check.
        ASSERT_TRUE(x < pixels.width && y < pixels.height) << x << "," << y;
        EXPECT_TRUE(test::ColorNear(pixels.At(x, y), colour, 2))
            << "at " << x << "," << y << ": " << test::ColorText(pixels.At(x, y)) << " expected "
            << test::ColorText(colour);
    }
    static vylPageBackground Custom(const qrColor& colour) {
        vylPageBackground background;
        background.SetCustom(true);
        background.SetColor(colour);
        return background;
    }

    test::ScopedDevice device{128, 128};
    IDirect3DDevice9* d3d = nullptr;
    qrMatrix world;
};

TEST_F(RenderTargetTest, QuadCoversTheSizeAroundTheOriginWithCornersTruncated) {
    struct Case {
        unsigned width, height;
        float left, top, right, bottom;
    };
    // The half size is a whole number, then moved by half a pixel. For width 5, 5 / 2 gives 2, so
    // the sides are -2 - 0.5 = -2.5 and 2 - 0.5 = 1.5: an odd size yields a quad one unit short.
    // Width 64 gives -32.5 and 31.5, the full 64.
    for (const Case& c : {Case{64, 48, -32.5f, -24.5f, 31.5f, 23.5f}, Case{5, 3, -2.5f, -1.5f, 1.5f, 0.5f}}) {
        vylRenderTarget target(c.width, c.height, 0);
        ASSERT_NE(target.GetQuad(), nullptr);
        qrDeviceVertex* v = nullptr;
        ASSERT_EQ(target.GetQuad()->Lock(&v), 4u);
        // Clockwise from the top left, each row holding x, y, u and v; the whole texture is spread
        // over the quad once.
        const float expected[4][4] = {{c.left, c.top, 0, 0},
                                      {c.right, c.top, 1, 0},
                                      {c.right, c.bottom, 1, 1},
                                      {c.left, c.bottom, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << c.width << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << c.width << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
            EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
            EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
            EXPECT_EQ(v[i].z, 0.0f);
        }
        target.GetQuad()->Unlock();
    }
}

TEST_F(RenderTargetTest, EndRenderGivesBackTheTransformsAndViewportOfBefore) {
    // Values unlike the device's full-size viewport, so that a return to some default instead of
    // the saved one would be noticed.
    D3DVIEWPORT9 viewport{3, 5, 100, 90, 0.0f, 1.0f};
    d3d->SetViewport(&viewport);
    qrMatrix projectionBefore, worldBefore;
    d3d->GetTransform(D3DTS_PROJECTION, &projectionBefore);
    d3d->GetTransform(D3DTS_WORLD, &worldBefore);

    vylRenderTarget target(64, 48, kRed);
    ASSERT_TRUE(target.CanRender());
    // The first pass goes through BeginRender and the second through BeginRenderAspect; the same
    // EndRender must undo either. The second pass also shows that the target can be used again
    // after an EndRender.
    for (int aspect = 0; aspect < 2; ++aspect) {
        if (aspect)
            target.BeginRenderAspect(4.0f / 3.0f);
        else
            target.BeginRender();
        D3DVIEWPORT9 inside{};
        d3d->GetViewport(&inside);
        EXPECT_EQ(inside.Width, 64u);
        EXPECT_EQ(inside.Height, 48u);
        qrMatrix worldInside;
        d3d->GetTransform(D3DTS_WORLD, &worldInside);
        qrMatrix identity;
        D3DXMatrixIdentity(&identity);
        // BeginRender leaves the world transform as the frame set it, half-pixel offset included,
        // while BeginRenderAspect replaces it with the identity. EndRender therefore has to
        // restore the world matrix and not just the projection.
        EXPECT_EQ(worldInside, aspect ? identity : worldBefore);
        target.EndRender();

        D3DVIEWPORT9 after{};
        d3d->GetViewport(&after);
        EXPECT_EQ(after.X, 3u);
        EXPECT_EQ(after.Y, 5u);
        EXPECT_EQ(after.Width, 100u);
        EXPECT_EQ(after.Height, 90u);
        qrMatrix projectionAfter, worldAfter;
        d3d->GetTransform(D3DTS_PROJECTION, &projectionAfter);
        d3d->GetTransform(D3DTS_WORLD, &worldAfter);
        EXPECT_EQ(projectionAfter, projectionBefore);
        EXPECT_EQ(worldAfter, worldBefore);
    }
    // The surface was cleared with its colour.
    Expect(Read(target), 10, 10, kRed);
}

TEST_F(RenderTargetTest, QueuedRendersRunInOrderAndTheLaterOneReplacesThePicture) {
    vylRenderTarget target(64, 48, kMagenta);
    vylRenderTargetQueue queue;
    auto red = Make(R"(<Group size="64,48"><Image size="64,48" color="#FF0000"/></Group>)");
    // Only the left half: the right half shows the clear colour, not the earlier red.
    auto blue = Make(R"(<Group size="64,48"><Image size="32,48" color="#0000FF"/></Group>)");
    // The opaque green background lies under a red image of the full size. Neither colour may be
    // left once the second render has run.
    queue.RenderScene(&target, red.get(), Custom(qrColor(0, 1, 0, 1)));
    // An alpha of 0 keeps this background from painting anything, so the half without an image
    // shows what the target was cleared to at the start of the second render.
    queue.RenderScene(&target, blue.get(), Custom(qrColor(0, 1, 0, 0)));
    // Serialised when queued: a later change does not reach the picture.
    blue->FindChild("")->SetColor(qrColor(1, 1, 1, 1));
    EXPECT_EQ(queue.GetQueuedCount(), 2u);
    // Nothing is drawn until this call, which carries out the waiting renders and empties the
    // queue.
    queue.Flush();
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    const test::Pixels pixels = Read(target);
    Expect(pixels, 8, 8, kBlue);
    // Column 31 is the last one the 32 wide image covers, and 63,47 below is the last pixel of the
    // target.
    Expect(pixels, 31, 47, kBlue);
    Expect(pixels, 40, 8, kMagenta);
    Expect(pixels, 63, 47, kMagenta);
}

TEST_F(RenderTargetTest, TheBackgroundFollowsTheSceneCameraOrElseTheScene) {
    vylRenderTargetQueue queue;
    vylRenderTarget plain(64, 48, kMagenta);
    vylRenderTarget withCamera(64, 48, kMagenta);
    auto scene = Make(R"(<Group size="64,48"/>)");
    // The child named "Camera" decides where the background goes: at 32,0 it begins at column 32,
    // so column 31 keeps the clear colour and column 33 is green. The scene above has no such
    // child, and its background covers the target from corner to corner.
    auto cameraScene = Make(R"(<Group size="64,48"><Group name="Camera" position="32,0"/></Group>)");
    queue.RenderScene(&plain, scene.get(), Custom(qrColor(0, 1, 0, 1)));
    queue.RenderScene(&withCamera, cameraScene.get(), Custom(qrColor(0, 1, 0, 1)));
    queue.Flush();

    test::Pixels pixels = Read(plain);
    Expect(pixels, 1, 1, kGreen);
    Expect(pixels, 62, 46, kGreen);
    pixels = Read(withCamera);
    Expect(pixels, 8, 8, kMagenta);
    Expect(pixels, 31, 40, kMagenta);
    Expect(pixels, 33, 8, kGreen);
    Expect(pixels, 62, 46, kGreen);
}

// A page captured over its opaque background (a transition's picture of it, a save's) holds the
// scene exactly as it draws straight, its translucent parts and soft text edges included, and
// opaque: what a target keeps for translucent pictures changes nothing of an opaque one.
TEST_F(RenderTargetTest, APageCapturedOverItsOpaqueBackgroundHoldsTheSceneAsDrawnStraight) {
    const char* const scene = R"(<Group size="64,48"><Image texture="null" size="40,30" color="#99203060"/>
        <Image texture="null" position="20,14" size="40,30" color="#99E0A040"/>
        <Text font="DejaVu Sans" font-size="14" color="#F0C080" text="Gold" position="4,24" size="56,20"/>
        </Group>)";
    const vylPageBackground background = Custom(qrColor(0.2f, 0.6f, 0.4f, 1.0f));
    vylRenderTarget target(64, 48, kMagenta);
    vylRenderTargetQueue queue;
    // The scene is built twice from the same text, once for the queue and once for the direct
    // drawing, so neither drawing can be affected by the other's object.
    auto captured = Make(scene);
    queue.RenderScene(&target, captured.get(), background);
    queue.Flush();
    const test::Pixels picture = Read(target);

    // The same, as the queue draws it, on the back buffer: the frame's projection centres it.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    auto straight = Make(scene);
    // With the origin at the centre of the back buffer, the scene's top left corner lands at 64 -
    // 32 = 32 across and 64 - 24 = 40 down. These are the offsets added when the two pictures are
    // compared.
    straight->SetPosition(qrVector2{-32.0f, -24.0f});
    straight->Update(0.0f);
    qrMatrix placed;
    straight->GetWorldMatrix(placed);
    // Drawn before the scene, because the translucent panels blend with what is already there. It
    // uses the scene's own matrix, so both cover the same area.
    background.Draw(straight->GetSize(), &placed);
    straight->Render();
    const test::Pixels frame = test::ReadRenderTarget(d3d);

    // Checked first, since the loops below read 64 by 48 pixels without looking at the picture's
    // size.
    ASSERT_EQ(picture.width, 64u);
    ASSERT_EQ(picture.height, 48u);
    // Counts the pixels that differ at all; unlike Expect, this comparison allows no tolerance.
    int off = 0;
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 64; ++x)
            off += picture.At(x, y) == frame.At(x + 32, y + 40) ? 0 : 1;
    EXPECT_EQ(off, 0) << "e.g. " << test::ColorText(picture.At(30, 20)) << " for "
                      << test::ColorText(frame.At(62, 60));
    // The panels' overlap and the text drew where they were asked for.
    EXPECT_NE(picture.At(30, 20), picture.At(10, 10));
}

TEST_F(RenderTargetTest, ARenderForADeletedTargetIsDropped) {
    vylRenderTargetQueue queue;
    auto scene = Make(R"(<Group size="64,48"><Image size="64,48" color="#FF0000"/></Group>)");
    auto target = std::make_unique<vylRenderTarget>(64, 48, kMagenta);
    queue.RenderScene(target.get(), scene.get(), Custom(qrColor(0, 1, 0, 1)));
    // The render is still waiting at this point, so the queue must find out by itself that its
    // target is gone before Flush would draw into it.
    target.reset();
    // Another target in its place (a stage fit) does not receive the old render either.
    vylRenderTarget replacement(64, 48, kMagenta);
    queue.Flush();
    // A dropped render leaves the queue as well and does not wait for a later Flush.
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
    // Never begun, so never cleared either: the new texture's transparent black.
    Expect(Read(replacement), 8, 8, 0x00000000u);

    // Nothing is queued without a target or without a scene.
    queue.RenderScene(nullptr, scene.get(), vylPageBackground());
    queue.RenderScene(&replacement, nullptr, vylPageBackground());
    // Enqueue takes over a ready-made element, where RenderScene is given an object; a missing
    // target is turned away on this path too.
    queue.Enqueue(nullptr, std::make_unique<qrXML>("Scene"), vylPageBackground());
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
}

TEST_F(RenderTargetTest, ATargetWithoutASurfaceDrawsNothingAndHasNoTexture) {
    test::LogCapture log;
    // Has to come before the constructor, which is where the target creates its texture. The
    // failure leaves a target without surface and texture, though its quad is still made.
    d3d9::InjectTextureCreationResult(D3DERR_INVALIDCALL);
    vylRenderTarget target(64, 48, kRed);
    EXPECT_EQ(target.GetSurface(), nullptr);
    EXPECT_EQ(target.GetTexture(), nullptr);
    EXPECT_FALSE(target.CanRender());
    EXPECT_NE(target.GetQuad(), nullptr);

    D3DVIEWPORT9 before{};
    d3d->GetViewport(&before);
    // Two begins in a row and a single end are harmless to the viewport here, because a target
    // that cannot render leaves it alone.
    target.BeginRender();
    target.BeginRenderAspect(1.0f);
    D3DVIEWPORT9 inside{};
    d3d->GetViewport(&inside);
    EXPECT_EQ(inside.Width, before.Width);
    target.EndRender();

    vylRenderTargetQueue queue;
    auto scene = Make(R"(<Group size="64,48"/>)");
    queue.RenderScene(&target, scene.get(), vylPageBackground());
    // A render for such a target is queued like any other, and Flush takes it off without drawing.
    queue.Flush();
    EXPECT_EQ(queue.GetQueuedCount(), 0u);
}

TEST_F(RenderTargetTest, ADetachedSurfaceBelongsToTheCaller) {
    auto target = std::make_unique<vylRenderTarget>(16, 16, kRed);
    // The pointer must be fetched before DetachSurface, after which GetSurface gives null and the
    // target no longer leads to the surface.
    qrDXRenderSurface* surface = target->GetSurface();
    ASSERT_NE(surface, nullptr);
    target->DetachSurface();
    EXPECT_EQ(target->GetSurface(), nullptr);
    target.reset();
    // The device still knows the surface after its former target is destroyed, so the target did
    // not delete it.
    EXPECT_TRUE(qrDirectXDevice::Instance()->IsRegistered(surface));
    // After the detach nobody else frees the surface, so the test has to, and it does so while the
    // fixture's device still exists.
    delete surface;
}

} // namespace
