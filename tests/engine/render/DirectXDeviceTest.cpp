// The engine's device: creation and its log, default states, view size and surface stack,
// the resource registry, factory failures with the out-of-video-memory retry, the budget of
// texture memory, and the lost-device protocol.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "platform/d3d9/GLTestControls.h"
#include "render/qrDXFont.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDXTexture.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"

namespace {

// Records every notification of the resources it observes, in order.
class Recorder : public qrObserver<qrHardwareResource> {
public:
    // Each event is the type name, a space and a verb, as in "Texture released". Tests compare
    // whole strings or search for " lost" with its space, so a change of wording here changes what
    // they must expect.
    void OnResourceDestroyed(qrHardwareResource* r) override { events.push_back(Name(r) + " destroyed"); }
    void OnResourceReleased(qrHardwareResource* r) override { events.push_back(Name(r) + " released"); }
    void OnResourceLost(qrHardwareResource* r) override { events.push_back(Name(r) + " lost"); }
    void OnResourceRestored(qrHardwareResource* r) override { events.push_back(Name(r) + " restored"); }
    std::vector<std::string> events;

private:
    static std::string Name(qrHardwareResource* r) { return r->GetTypeName(); }
};

// Matches the whole message and its kind. The kind defaults to a plain log line, so a test that
// expects a warning or an error has to pass that kind, and the same text logged under another kind
// does not count.
bool HasLine(const test::LogCapture& log, const std::string& text, int type = qrDebug::kLog) {
    for (const auto& [message, kind] : log.messages) {
        if (message == text && kind == type) return true;
    }
    return false;
}

// Drops the kind of each message and keeps the order, so that a test can compare lines by index.
std::vector<std::string> Lines(const test::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& entry : log.messages)
        lines.push_back(entry.first);
    return lines;
}

TEST(DirectXDevice, InitLogsEveryFindingInOrder) {
    test::ScopedWorkDir dir;
    test::LogCapture log;
    test::ScopedGLContext context;
    ASSERT_TRUE(context.Ok());
    // The display mode and the texture limit are set before Init because Init reads both: they
    // come back below as "Display: 1280x1024" and "Maximum backbuffer size: 4096x4096". Fixing the
    // limit keeps the second line independent of the driver.
    context.Provider().SetDisplayMode(1280, 1024);
    d3d9::SetMaxTextureSizeLimit(4096);
    qrDisplaySettings settings;
    ASSERT_TRUE(qrDirectXDevice::Instance()->Init(nullptr, false, true, false, settings));

    const std::vector<std::string> lines = Lines(log);
    // Four opening lines and the fourteen expected below make 18. The check stops the test before
    // lines[17], the last one read, could lie past the end.
    ASSERT_GE(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Loading Direct3D");
    EXPECT_EQ(lines[1], "Detecting DirectX capabilities");
    // rfind from position 0 is a test for a prefix. The adapter and driver names differ between
    // machines, so just the start is compared, and the next check rejects an empty adapter name.
    EXPECT_EQ(lines[2].rfind("Graphic adapter: ", 0), 0u);
    EXPECT_NE(lines[2], "Graphic adapter: ");
    EXPECT_EQ(lines[3].rfind("Driver: OpenGL ", 0), 0u);
    // These lines must follow one another without a gap from index 4. Formats and intervals are
    // printed with at least six hex digits: 0x00004B is 75, the D3DFMT_D24S8 checked below, and
    // 0x000015 is 21, D3DFMT_A8R8G8B8.
    const std::vector<std::string> expected = {
        "Display: 1280x1024 [FMT=0x000016]",
        "Hardware acceleration test [ADPFMT=0x000016, BBFMT=0x000016]: Success!",
        "Depth stencil format: 0x00004B",
        "Hardware vertex processing: Yes",
        "Pure device: Yes",
        "Presentation interval: 0x000001",
        "Pow2 restriction: No",
        "Backbuffer size: 800x600",
        "Maximum backbuffer size: 4096x4096",
        "Supports dynamic textures: Yes",
        "Supports masks: Yes",
        "Create device: Success!",
        "Supported texture format: 0x000015",
        "Direct3D initialization complete!"};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[4 + i], expected[i]);

    qrDirectXDevice* device = qrDirectXDevice::Instance();
    EXPECT_TRUE(device->IsHardware());
    EXPECT_TRUE(device->HasDepthStencil());
    EXPECT_EQ(device->GetDepthStencilFormat(), D3DFMT_D24S8);
    // Compared for equality, so the pure device flag must be absent here even though the log
    // answers "Pure device: Yes".
    EXPECT_EQ(device->GetBehaviorFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    EXPECT_EQ(device->GetMaxTextureWidth(), 4096u);
    EXPECT_GT(device->GetAvailableTextureMemory(), 0u);
    EXPECT_EQ(qrDirectXDevice::GetTextureFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(context.Provider().GetSwapInterval(), 1);
}

TEST(DirectXDevice, BackBufferSizeFollowsFullscreenVsyncAndLimits) {
    struct Case {
        bool fullscreen;
        bool vsync;
        UINT limit;
        unsigned width, height;
        const char* intervalLine;
    };
    // A window takes the 800x600 of the settings, and full screen takes the 1024x768 display mode.
    // The limit cuts width and height separately: 800 and 600 against 512 give 512x512, without
    // keeping the proportions. A limit of 0 cuts nothing.
    const Case cases[] = {
        {false, false, 0, 800, 600, "Presentation interval: 0x80000000"},
        {true, true, 0, 1024, 768, "Presentation interval: 0x000001"},
        {false, true, 512, 512, 512, "Presentation interval: 0x000001"},
    };
    for (const Case& c : cases) {
        // A new log for each case, so that the interval line of an earlier case cannot satisfy
        // HasLine.
        test::LogCapture log;
        test::ScopedGLContext context;
        ASSERT_TRUE(context.Ok());
        context.Provider().SetDisplayMode(1024, 768);
        d3d9::SetMaxTextureSizeLimit(c.limit);
        qrDisplaySettings settings;
        ASSERT_TRUE(qrDirectXDevice::Instance()->Init(nullptr, c.fullscreen, c.vsync, false, settings));
        qrDirectXDevice* device = qrDirectXDevice::Instance();
        EXPECT_EQ(device->GetBackBufferWidth(), c.width);
        EXPECT_EQ(device->GetBackBufferHeight(), c.height);
        EXPECT_TRUE(HasLine(log, c.intervalLine));
        // The logged interval is what was asked for; this checks that the choice also reached the
        // GL context.
        EXPECT_EQ(context.Provider().GetSwapInterval(), c.vsync ? 1 : 0);
        // The view size is the settings' size whatever the back buffer.
        int w = 0, h = 0;
        device->GetViewSize(w, h);
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
    }
}

TEST(DirectXDevice, InitWithoutAGraphicsContextFails) {
    test::LogCapture log;
    qrDisplaySettings settings;
    // No GL context exists in this test, which is what makes Init fail. The instance must still
    // answer afterwards: its calls return null or false instead of using a device that was never
    // made.
    EXPECT_FALSE(qrDirectXDevice::Instance()->Init(nullptr, false, true, false, settings));
    EXPECT_TRUE(HasLine(log, "Failed to initialize Direct3D", qrDebug::kError));
    // The stored error ends with a full stop and the logged one does not, so the two texts cannot
    // be compared with each other.
    EXPECT_EQ(qrDirectXDevice::Instance()->GetLastError(), "Failed to initialize Direct3D.");
    EXPECT_EQ(qrDirectXDevice::Instance()->GetDevice(), nullptr);
    EXPECT_EQ(qrDirectXDevice::Instance()->CreateVertexBuffer(4), nullptr);
    EXPECT_FALSE(qrDirectXDevice::Instance()->SetViewSize(10, 10));
    // No scoped helper owns the instance here, so the test destroys it itself and leaves no failed
    // device to the next test.
    qrDirectXDevice::Destroy();
}

TEST(DirectXDevice, DefaultRenderStatesAndProjection) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    IDirect3DDevice9* device = scoped.Device();
    struct Expected {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // The alpha reference of 1 works together with GREATEREQUAL: a pixel with alpha 0 is dropped
    // before it can write depth, and one with alpha 1 is kept.
    const Expected states[] = {{D3DRS_ZENABLE, TRUE},
                               {D3DRS_ZWRITEENABLE, TRUE},
                               {D3DRS_LIGHTING, FALSE},
                               {D3DRS_ALPHABLENDENABLE, TRUE},
                               {D3DRS_ALPHAREF, 1},
                               {D3DRS_ALPHATESTENABLE, TRUE},
                               {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                               {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                               {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                               {D3DRS_CULLMODE, D3DCULL_NONE},
                               {D3DRS_DITHERENABLE, FALSE}};
    for (const Expected& e : states) {
        DWORD value = 0;
        device->GetRenderState(e.state, &value);
        EXPECT_EQ(value, e.value) << "render state " << e.state;
    }
    // Both stages are checked because the second one does not have these values by default in
    // Direct3D 9, where its colour operation starts as disabled.
    for (DWORD stage = 0; stage < 2; ++stage) {
        DWORD op = 0;
        device->GetTextureStageState(stage, D3DTSS_COLOROP, &op);
        EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
        device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &op);
        EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
        DWORD filter = 0;
        device->GetSamplerState(stage, D3DSAMP_MAGFILTER, &filter);
        EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
    }
    D3DMATRIX projection;
    device->GetTransform(D3DTS_PROJECTION, &projection);
    // An orthographic projection of the 800x600 view with the origin at its centre: x = 400
    // becomes 400 * 2 / 800 = 1, the right edge. _22 is positive, so y points up here, unlike in
    // test::SetCanvasProjection. _33 spreads a depth range of 100 over 0 to 1.
    EXPECT_FLOAT_EQ(projection._11, 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(projection._22, 2.0f / 600.0f);
    EXPECT_FLOAT_EQ(projection._33, 1.0f / 100.0f);
}

TEST(DirectXDevice, ViewSizeFollowsTheRenderSurfaceStack) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    int w = 0, h = 0;
    // One push and two pops: the second pop finds nothing left of what this test pushed, and must
    // leave the view size as it was. A null surface is accepted by the push.
    device->PushRenderSurface(nullptr);
    device->PopRenderSurface();
    device->PopRenderSurface();
    device->GetViewSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);

    qrDXRenderSurface* surface = device->CreateRenderSurface(300, 200, 0);
    ASSERT_NE(surface, nullptr);
    scoped.Device()->BeginScene();
    surface->Begin();
    device->GetViewSize(w, h);
    // While the surface is in use the view size is its actual size, which is asked for and not
    // assumed to be the requested 300x200. The viewport below does have the requested size.
    EXPECT_EQ(w, static_cast<int>(surface->GetActualWidth()));
    EXPECT_EQ(h, static_cast<int>(surface->GetActualHeight()));
    D3DVIEWPORT9 viewport;
    scoped.Device()->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 300u);
    EXPECT_EQ(viewport.Height, 200u);
    // End comes before EndScene, mirroring the order in which the two were begun, and brings back
    // the view size from before Begin.
    surface->End();
    scoped.Device()->EndScene();
    device->GetViewSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(device->SetViewSize(640, 480));
    device->GetViewSize(w, h);
    EXPECT_EQ(w, 640);
    delete surface;
}

TEST(DirectXDevice, RegistryTracksResourcesUntilTheyGo) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    qrDXVertexBuffer* buffer = device->CreateVertexBuffer(10);
    qrDXTexture* texture = device->CreateTexture(16, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    qrDXFont* font = device->CreateFont("DejaVu Sans", 12, false, false);
    ASSERT_TRUE(buffer && texture && font);
    EXPECT_EQ(device->GetResourceCount(), 3u);
    // The sum of the estimates: 10 vertices of 32 give 320, 16 x 8 texels at 32 each give 4096,
    // and the font adds 4096, in total 8512. These figures differ from the bytes of
    // qrDXTexture::GetHeldBytes, which counts 4 for a texel of this format.
    EXPECT_EQ(device->GetUsedVideoMemory(), 10u * 32 + 16u * 8 * 32 + 4096u);

    // The device is the first observer: a later observer hears "released" before "destroyed".
    Recorder recorder;
    texture->AddObserver(&recorder);
    delete texture;
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Texture released", "Texture destroyed"}));
    EXPECT_EQ(device->GetResourceCount(), 2u);

    // A second recorder, so that the texture's two events above do not count towards the total
    // below.
    Recorder all;
    buffer->AddObserver(&all);
    font->AddObserver(&all);
    // This deletes the objects themselves, so buffer and font must not be used or deleted after
    // it.
    device->DeleteAllResources();
    EXPECT_EQ(device->GetResourceCount(), 0u);
    EXPECT_EQ(all.events.size(), 2u); // destroyed only: nothing is released while all are deleted
    for (const std::string& event : all.events)
        EXPECT_NE(event.find("destroyed"), std::string::npos);
}

// A resource whose estimate is three quarters of what an unsigned holds, as a few large
// textures' estimates are.
class LargeResource : public qrHardwareResource {
public:
    // Notifies from this destructor and not from a base one: while it runs, an observer that calls
    // GetTypeName still reaches the override of this class.
    ~LargeResource() override { NotifyDestroyed(); }
    void OnDeviceLost() override {}
    void OnDeviceReset() override {}
    unsigned GetMemorySize() const override { return 0xC0000000u; }
    const char* GetTypeName() const override { return "Large"; }
};

TEST(DirectXDevice, UsedVideoMemoryStopsAtItsMostInsteadOfWrappingAround) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    // Declared after the scoped device, so both are destroyed before it and the device hears of
    // their end while it still exists. They do not come from a factory method, hence the
    // registration by hand.
    LargeResource first;
    LargeResource second;
    device->RegisterResource(&first);
    device->RegisterResource(&second);
    // Twice 0xC0000000 is 0x180000000, which would wrap to 0x80000000 in 32 bits and report less
    // memory than one of the two uses. The sum has to stop at 0xFFFFFFFF.
    EXPECT_EQ(device->GetUsedVideoMemory(), std::numeric_limits<unsigned>::max());
}

TEST(DirectXDevice, FactoryFailuresAreLoggedAndReturnNull) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    test::LogCapture log;
    qrDirectXDevice* device = scoped.Owner();
    EXPECT_EQ(device->CreateVertexBuffer(0), nullptr);
    EXPECT_TRUE(HasLine(log, "Failed to create vertex buffer: Invalid call", qrDebug::kError));
    // D3DFMT_D16 is a depth format, which an ordinary texture request cannot use here.
    EXPECT_EQ(device->CreateTexture(16, 16, 0, D3DFMT_D16, D3DPOOL_DEFAULT), nullptr);
    EXPECT_TRUE(HasLine(log, "Failed to create texture: Invalid call", qrDebug::kError));
    const char garbage[] = "not an image";
    EXPECT_EQ(device->CreateTextureFromMemory(garbage, sizeof garbage), nullptr);
    EXPECT_TRUE(HasLine(log, "Failed to create texture: Invalid data", qrDebug::kError));
    EXPECT_EQ(device->CreateTextureFromFile("missing.png"), nullptr);
    // This test sets no purge function, and a single injected failure is then final. The next test
    // sets one and gets a second attempt.
    d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateRenderSurface(64, 64, 0), nullptr);
    EXPECT_TRUE(HasLine(log, "Failed to create render surface: Out of video memory", qrDebug::kError));
    // None of the failed calls may leave an entry behind, or the device would later notify or
    // delete an object that does not exist.
    EXPECT_EQ(device->GetResourceCount(), 0u);
}

TEST(DirectXDevice, OutOfVideoMemoryPurgesAndRetriesOnce) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    int purges = 0;
    bool failAgain = false;
    // The purge runs between the first attempt and the retry. Injecting a failure from inside it
    // is therefore the way to make the retry fail too, since an injected result is used up by one
    // creation.
    qrDirectXDevice::SetPurgeUnusedAssets([&] {
        ++purges;
        if (failAgain) d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
    });
    {
        test::LogCapture log;
        d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
        qrDXTexture* texture = device->CreateTexture(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(device->IsRegistered(texture));
        // The injected failure met the first attempt and the retry succeeded. That first failure
        // is logged as a warning; an error is kept for a creation that is given up, as in the next
        // block.
        EXPECT_EQ(purges, 1);
        EXPECT_TRUE(HasLine(log, "Create texture: Out of video memory", qrDebug::kWarning));
        delete texture;
    }
    {
        test::LogCapture log;
        failAgain = true;
        d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
        const std::string png = test::EncodePng(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
        EXPECT_EQ(device->CreateTextureFromMemory(png.data(), static_cast<unsigned>(png.size())), nullptr);
        // The count goes from 1 to 2: one purge for this call, and no further round after the
        // retry has failed.
        EXPECT_EQ(purges, 2);
        EXPECT_TRUE(HasLine(log, "Failed to create texture: Out of video memory", qrDebug::kError));
        EXPECT_EQ(device->GetResourceCount(), 0u);
    }
    // The function holds references to purges and failAgain, so it must be withdrawn before they
    // go out of scope.
    qrDirectXDevice::SetPurgeUnusedAssets(nullptr);
}

// Every kind of texture counts towards the device's budget of texture memory: one that would
// pass it is made again after the purge of unused assets, and refused as out of video memory
// when the purge freed nothing.
TEST(DirectXDevice, TheTextureBudgetBoundsEveryKindOfTexture) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    const std::string png = test::EncodePng(32, 32, std::vector<std::uint32_t>(32 * 32, 0xFF808080));
    struct Case {
        const char* what;
        // The caller owns what is returned and puts it in a unique_ptr. The return type is the
        // base class, so that a render surface can go through the same checks as a texture.
        std::function<qrDXTexture*()> make; // one of 32 x 32 texels
        const char* refusal;
    };
    const Case cases[] = {
        {"empty texture",
         [device] { return device->CreateTexture(32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT); },
         "Failed to create texture: Out of video memory"},
        {"picture",
         [device, &png] {
             return device->CreateTextureFromMemory(png.data(), static_cast<unsigned>(png.size()));
         },
         "Failed to create texture: Out of video memory"},
        {"render surface", [device] { return device->CreateRenderSurface(32, 32, 0); },
         "Failed to create render surface: Out of video memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Room for exactly one more texture: 32 x 32 texels of 4 bytes are 4096. Starting from the
        // bytes held now keeps the case independent of textures that already exist.
        device->SetTextureBudget(qrDXTexture::GetHeldBytes() + 32 * 32 * 4);
        std::unique_ptr<qrDXTexture> first(c.make());
        ASSERT_NE(first, nullptr);
        int purges = 0;
        qrDirectXDevice::SetPurgeUnusedAssets([&purges] { ++purges; });
        {
            test::LogCapture log;
            // The first texture has filled the budget, so a second would pass it by 4096 bytes.
            // The purge is called once, frees nothing, and the creation is refused.
            EXPECT_EQ(c.make(), nullptr);
            EXPECT_EQ(purges, 1);
            EXPECT_TRUE(HasLine(log, c.refusal, qrDebug::kError));
            // Equality shows two things: the first texture was counted in full, and the refused
            // attempts left no bytes counted.
            EXPECT_EQ(qrDXTexture::GetHeldBytes(), device->GetTextureBudget());
        }
        // A purge that lets the first go makes room for the second.
        qrDirectXDevice::SetPurgeUnusedAssets([&first] { first.reset(); });
        // The first attempt is refused, the purge resets first and gives back its 4096 bytes, and
        // the retry fits. That first is null afterwards proves that the purge made the room.
        const std::unique_ptr<qrDXTexture> second(c.make());
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(first, nullptr);
        // The function refers to first, which ends with this pass of the loop.
        qrDirectXDevice::SetPurgeUnusedAssets(nullptr);
    }
}

TEST(DirectXDevice, ResultTexts) {
    EXPECT_EQ(qrDirectXDevice::HResultText(S_OK), "Success!");
    EXPECT_EQ(qrDirectXDevice::HResultText(D3DERR_OUTOFVIDEOMEMORY), "Out of video memory");
    EXPECT_EQ(qrDirectXDevice::HResultText(D3DERR_DEVICELOST), "Device lost");
    EXPECT_EQ(qrDirectXDevice::HResultText(D3DERR_NOTAVAILABLE), "Not available");
    EXPECT_EQ(qrDirectXDevice::HResultText(D3DERR_INVALIDCALL), "Invalid call");
    // A code without a text of its own is printed in hex, padded to at least six digits: 0x1234
    // becomes 0x001234, while a longer code such as this one keeps its eight digits.
    EXPECT_EQ(qrDirectXDevice::HResultText(D3DERR_DRIVERINTERNALERROR), "0x88760827");
    EXPECT_EQ(qrDirectXDevice::HResultText(0x1234), "0x001234");
}

TEST(DirectXDevice, ResetReleasesAndRebuildsEveryResource) {
    Recorder recorder; // outlives the resources, which die with the device
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    const std::string png = test::EncodePng(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    qrDXTexture* texture = device->CreateTextureFromMemory(png.data(), static_cast<unsigned>(png.size()));
    qrDXRenderSurface* surface = device->CreateRenderSurface(100, 50, 0);
    qrDXVertexBuffer* buffer = device->CreateVertexBuffer(6);
    qrDXFont* font = device->CreateFont("DejaVu Sans", 10, true, false);
    ASSERT_TRUE(texture && surface && buffer && font);
    // The four have different types, so the list names their common base to let one loop add the
    // observer.
    for (qrHardwareResource* r : std::vector<qrHardwareResource*>{texture, surface, buffer, font})
        r->AddObserver(&recorder);
    device->SetViewSize(640, 480);

    // A size of 0 x 0 keeps the present back buffer, still 800 wide below; the second reset passes
    // a real size and gets it.
    ASSERT_TRUE(device->Reset(false, 0, 0));
    // Four resources with two events each: four are lost, which leaves four for the restorations,
    // and the last event of the list must be one of them.
    EXPECT_EQ(recorder.events.size(), 8u);
    EXPECT_EQ(std::count_if(recorder.events.begin(), recorder.events.end(),
                            [](const std::string& e) { return e.find(" lost") != std::string::npos; }),
              4);
    EXPECT_EQ(recorder.events.back().find(" restored") != std::string::npos, true);
    // Textures are refilled by their owners; the others rebuild themselves.
    EXPECT_EQ(texture->GetTexture(), nullptr);
    // The estimate follows the content: an emptied texture counts nothing until its owner refills
    // it.
    EXPECT_EQ(texture->GetMemorySize(), 0u);
    EXPECT_NE(surface->GetTexture(), nullptr);
    EXPECT_EQ(surface->GetWidth(), 100u);
    EXPECT_NE(buffer->GetBuffer(), nullptr);
    EXPECT_EQ(buffer->GetVertexCount(), 6u);
    EXPECT_NE(font->GetFont(), nullptr);
    EXPECT_NE(font->GetSprite(), nullptr);
    EXPECT_EQ(device->GetBackBufferWidth(), 800u);
    int w = 0, h = 0;
    device->GetViewSize(w, h);
    // The size chosen before the reset is kept, and does not fall back to the 800x600 of the
    // settings.
    EXPECT_EQ(w, 640);
    DWORD alphaTest = 0;
    // A Direct3D reset returns render states to their defaults, and alpha testing is off by
    // default. Finding it on shows that the engine applied its own states again.
    device->GetDevice()->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    EXPECT_EQ(alphaTest, static_cast<DWORD>(TRUE));

    ASSERT_TRUE(device->Reset(false, 1024, 768));
    EXPECT_EQ(device->GetBackBufferWidth(), 1024u);
    EXPECT_EQ(device->GetBackBufferHeight(), 768u);
}

TEST(DirectXDevice, ResetKeepsTheVsyncChoice) {
    test::ScopedGLContext context;
    ASSERT_TRUE(context.Ok());
    qrDisplaySettings settings;
    ASSERT_TRUE(qrDirectXDevice::Instance()->Init(nullptr, false, false, false, settings));
    EXPECT_EQ(context.Provider().GetSwapInterval(), 0);
    // Reset has no vsync argument, so the device must remember the choice given to Init. Were it
    // lost, the swap interval would come back as 1.
    ASSERT_TRUE(qrDirectXDevice::Instance()->Reset(false, 0, 0));
    EXPECT_EQ(context.Provider().GetSwapInterval(), 0);
    EXPECT_EQ(qrDirectXDevice::Instance()->GetPresentationInterval(), D3DPRESENT_INTERVAL_IMMEDIATE);
}

TEST(DirectXDevice, FailedResetCreatesTheDeviceAnew) {
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    qrDXRenderSurface* surface = device->CreateRenderSurface(64, 64, 0);
    ASSERT_NE(surface, nullptr);
    // A default-pool texture nobody frees makes the device refuse the reset.
    IDirect3DTexture9* leaked = nullptr;
    // Made on the Direct3D device directly and not through the factory, so the engine does not
    // know of it and cannot release it before the reset.
    device->GetDevice()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &leaked, nullptr);
    // Capturing starts after the first initialization, so "Loading Direct3D" below can come from
    // nothing but the device being created anew.
    test::LogCapture log;
    ASSERT_TRUE(device->Reset(false, 0, 0));
    EXPECT_TRUE(HasLine(log, "Failed to reset D3D device", qrDebug::kWarning));
    EXPECT_TRUE(HasLine(log, "Loading Direct3D"));
    EXPECT_TRUE(HasLine(log, "Direct3D initialization complete!"));
    EXPECT_NE(surface->GetTexture(), nullptr);
    // Held until now on purpose: released before the reset, it would no longer stand in its way.
    leaked->Release();
}

TEST(DirectXDevice, ResourceThatCannotRebuildStaysEmpty) {
    Recorder recorder;
    test::ScopedDevice scoped;
    ASSERT_TRUE(scoped.Ok());
    qrDirectXDevice* device = scoped.Owner();
    qrDXRenderSurface* surface = device->CreateRenderSurface(64, 64, 0);
    qrDXVertexBuffer* buffer = device->CreateVertexBuffer(3);
    ASSERT_TRUE(surface && buffer);
    surface->AddObserver(&recorder);
    test::LogCapture log;
    // The surface is the one resource here that rebuilds a texture, so it meets the injected
    // failure; the vertex buffer is not touched by it.
    d3d9::InjectTextureCreationResult(D3DERR_OUTOFVIDEOMEMORY);
    // The reset still succeeds: a resource that cannot rebuild is logged and left empty, without
    // failing the device.
    EXPECT_TRUE(device->Reset(false, 0, 0));
    EXPECT_TRUE(HasLine(log, "Failed to create render surface: Out of video memory", qrDebug::kError));
    EXPECT_EQ(surface->GetTexture(), nullptr);
    // No "restored" follows, so an observer can tell that the surface did not come back.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Render surface lost"}));
    EXPECT_NE(buffer->GetBuffer(), nullptr); // the others still rebuilt
}

} // namespace
