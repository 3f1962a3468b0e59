// The engine application: start-up and its log, a frame drawn and read back, suspension, the
// pixel offset, recovery from a lost device and from a driver error (with the order in which
// resources, assets and video channels come back), and the shutdown order that leaves no
// singleton alive.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "WindowedProvider.h"
#include "app/qrApplication.h"
#include "assets/qrAssetManager.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrTypeRegistryNotifier.h"
#include "core/qrVideoNotifier.h"
#include "input/qrInputManager.h"
#include "platform/d3d9/GLContextProvider.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/win32/TickCount.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"
#include "render/qrStencilMaskStack.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/objects/qrMouseCursor.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

using Sequence = std::vector<std::string>;

// A minimal application that records its callbacks. The sequence is shared with the fixture's
// hooks and with ResourceWatch, so steps from different sources land in one list and their order
// can be compared.
class TestApp : public qrApplication {
public:
    explicit TestApp(Sequence& sequence) : sequence_(sequence) {}
    bool OnInit() override { return initResult; }
    void OnUpdate(float dt) override { updates.push_back(dt); }
    void OnRender() override { ++renders; }
    void OnDeviceReset(IDirect3DDevice9* device) override {
        EXPECT_NE(device, nullptr);
        sequence_.push_back("device reset");
    }
    // Read by OnInit, so a test that wants start-up refused must clear it before Start.
    bool initResult = true;
    std::vector<float> updates;
    int renders = 0;

private:
    Sequence& sequence_;
};

// Hears when a hardware resource is lost and restored.
class ResourceWatch : public qrObserver<qrHardwareResource> {
public:
    explicit ResourceWatch(Sequence& sequence) : sequence_(sequence) {}
    void OnResourceLost(qrHardwareResource*) override { sequence_.push_back("buffer lost"); }
    void OnResourceRestored(qrHardwareResource*) override { sequence_.push_back("buffer restored"); }

private:
    Sequence& sequence_;
};

// Points the engine's global hooks at one list of steps. Applications are locals of the test
// bodies, so they shut down before TearDown, while the hooks and the list still exist.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        qrEngineHooks& hooks = qrApplication::Hooks();
        // Builds a hook that appends its step name when called. It captures the fixture's address,
        // so no hook may outlive the fixture.
        const auto record = [this](const char* step) { return [this, step] { sequence.push_back(step); }; };
        hooks.restoreVideosAfterReset = record("restore videos");
        hooks.pauseVideos = record("pause videos");
        hooks.resumeVideos = record("resume videos");
        hooks.updateVideos = record("update videos");
        hooks.destroyScriptEngine = record("destroy script engine");
        hooks.destroyVideos = record("destroy videos");
    }
    void TearDown() override {
        // The hooks are global and hold this fixture's address, so they are replaced with empty
        // ones before it goes.
        qrApplication::Hooks() = qrEngineHooks{};
        win32::UseRealTickCount();
    }

    // Starts the application without a window and sets the logical size equal to the display size,
    // so that one unit is one pixel. Gives false when Init refuses.
    bool Start(TestApp& app, int width = 64, int height = 48, qrColor clear = qrColor(0, 0, 1, 1)) {
        qrDisplaySettings settings;
        settings.width = width;
        settings.height = height;
        settings.clearColor = clear;
        if (!app.Init(nullptr, settings, false, false)) return false;
        app.SetResolution(width, height);
        return true;
    }
    test::Pixels Frame() { return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice()); }

    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    Sequence sequence;
};

TEST_F(ApplicationTest, InitStartsTheEngineAndLogsIt) {
    test::LogCapture log;
    TestApp app(sequence);
    // Checked before Start: constructing the application is enough to make it current and to
    // register the object types.
    EXPECT_EQ(qrApplication::GetCurrent(), &app);
    EXPECT_TRUE(qrObjectTypeRegistry::IsRegistered("Group"));
    ASSERT_TRUE(Start(app, 640, 480));
    std::vector<std::string> lines;
    for (const auto& entry : log.messages)
        lines.push_back(entry.first);
    // Fatal, because the checks below index into the list.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Starting Quorell graphics engine");
    EXPECT_EQ(lines[1], "Fullscreen: No");
    EXPECT_EQ(lines[2], "Resolution: 640x480");
    EXPECT_TRUE(log.Contains("Engine is running"));
    EXPECT_EQ(qrInputManager::Instance()->GetOwner(), &app);
    EXPECT_EQ(app.GetDisplayWidth(), 640);
    EXPECT_EQ(qrApplication::GetClearFlags(), static_cast<std::uint32_t>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));

    // Made while the first application is still alive. Its OnInit returns false, and Start passes
    // the refusal on.
    TestApp refused(sequence);
    refused.initResult = false;
    EXPECT_FALSE(Start(refused));
}

TEST_F(ApplicationTest, PixelOffsetFollowsTheParityOfTheLogicalSize) {
    // An even size gives -0.5 and an odd one 0. The 800 by 601 case shows that each axis is
    // decided by itself.
    struct Case {
        int width, height;
        float x, y;
    } cases[] = {{800, 600, -0.5f, -0.5f}, {801, 601, 0.0f, 0.0f}, {800, 601, -0.5f, 0.0f}};
    TestApp app(sequence);
    ASSERT_TRUE(Start(app));
    for (const Case& c : cases) {
        app.SetResolution(c.width, c.height);
        EXPECT_EQ(app.GetPixelOffset(), (qrVector2{c.x, c.y})) << c.width << "x" << c.height;
    }
}

TEST_F(ApplicationTest, TickUpdatesThenDrawsTheClearColour) {
    // The manual clock is set before the application starts, so the first frame's time is measured
    // from 10000 and not from the real clock.
    win32::UseManualTickCount(10000);
    TestApp app(sequence);
    ASSERT_TRUE(Start(app));
    app.GetFrameTimer().SetSpeed(0.5f);
    // 20 ms at half speed reaches OnUpdate as 0.02 * 0.5 = 0.01 s.
    win32::AdvanceTickCount(20);
    app.Tick();
    ASSERT_EQ(app.updates.size(), 1u);
    EXPECT_FLOAT_EQ(app.updates[0], 0.01f);
    EXPECT_EQ(app.renders, 1);
    // The list was not cleared after Start, so this also shows that starting records no step, not
    // even a device reset.
    EXPECT_EQ(sequence, Sequence{"update videos"});
    const test::Pixels frame = Frame();
    ASSERT_EQ(frame.width, 64u);
    EXPECT_TRUE(test::ColorNear(frame.At(10, 10), 0xFF0000FFu)) << test::ColorText(frame.At(10, 10));
}

// With vertical sync on, a frame shown in a window waits out what is left of the display's
// refresh period after its Present (the clock here moves only when told); nothing waits without
// vertical sync, or without a window to show the frame in.
TEST_F(ApplicationTest, FramesShownWithVerticalSyncWaitOutTheRefreshPeriod) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    // The paced flag tells whether the second frame is expected to sleep.
    struct Case {
        const char* name;
        bool window;
        bool vsync;
        bool paced;
    };
    for (const Case& c :
         {Case{"window, vertical sync", true, true, true},
          Case{"window, no vertical sync", true, false, false}, Case{"no window", false, true, false}}) {
        SCOPED_TRACE(c.name);
        test::WindowedProvider window(context.Provider(), 64, 48, true);
        // The provider is what separates the cases. The handle passed to Init below is the same in
        // all of them, but without this call the fixture's own provider stays in use.
        if (c.window) d3d9::SetContextProvider(&window);
        {
            TestApp app(sequence);
            qrDisplaySettings settings;
            settings.width = 64;
            settings.height = 48;
            settings.vsync = c.vsync;
            settings.clearColor = qrColor(0, 1, 0, 1);
            ASSERT_TRUE(app.Init(reinterpret_cast<HWND>(&window), settings, false, false));
            app.SetResolution(64, 48);
            nanoseconds now{milliseconds(500)};
            std::vector<nanoseconds> sleeps;
            // Both functions work on the local variable now. The sleep moves it forward by the
            // time asked for, so the pacer finds the wait over without any real delay.
            app.GetFramePacer().SetClock([&] { return now; },
                                         [&](nanoseconds duration) {
                                             sleeps.push_back(duration);
                                             now += duration;
                                         });
            // The first frame has no earlier Present to wait for. The one sleep expected comes
            // from the second frame, 2 ms later.
            app.Tick();
            now += milliseconds(2);
            app.Tick();
            // The division is in whole nanoseconds: 1000000000 / 60 = 16666666, less 2000000
            // already spent, leaves a sleep of 14666666.
            const std::vector<nanoseconds> expected = {nanoseconds(std::chrono::seconds(1)) / 60 -
                                                       milliseconds(2)};
            EXPECT_EQ(sleeps, c.paced ? expected : std::vector<nanoseconds>{});
            if (c.window) {
                EXPECT_EQ(window.Shown(10, 10), 0xFF00FF00u);
            }
        }
        // The application is gone by the end of the inner block. The fixture's provider returns
        // before the local window is destroyed, so the global setting does not point at a dead
        // object.
        d3d9::SetContextProvider(&context.Provider());
    }
}

TEST_F(ApplicationTest, SuspendedTickDrawsNothingAndStopsTheClock) {
    win32::UseManualTickCount(10000);
    TestApp app(sequence);
    ASSERT_TRUE(Start(app));
    app.Tick();
    app.SetSuspended(true);
    EXPECT_EQ(sequence.back(), "pause videos");
    // Turns the clear colour red during the suspension, so a frame drawn by mistake would show in
    // the read-back.
    app.SetClearColor(qrColor(1, 0, 0, 1));
    const std::uint32_t lastTick = app.GetFrameTimer().GetLastTick();
    win32::AdvanceTickCount(500);
    app.Tick();
    EXPECT_EQ(app.renders, 1);
    EXPECT_EQ(app.updates.size(), 1u);
    // The suspended Tick leaves the timer's last tick alone, which is why the 500 ms turn up in
    // the first frame after resuming.
    EXPECT_EQ(app.GetFrameTimer().GetLastTick(), lastTick);
    EXPECT_TRUE(test::ColorNear(Frame().At(10, 10), 0xFF0000FFu)); // still the last frame

    // Resumed after 0.5 s: the whole pause is the next frame's time.
    app.SetSuspended(false);
    EXPECT_EQ(sequence.back(), "resume videos");
    app.Tick();
    ASSERT_EQ(app.updates.size(), 2u);
    EXPECT_FLOAT_EQ(app.updates[1], 0.5f);
    EXPECT_TRUE(test::ColorNear(Frame().At(10, 10), 0xFFFF0000u));
}

// One Present failure and what must follow it: whether the application ends up suspended, which of
// two log messages appears, and the exact steps recorded.
struct RecoveryCase {
    const char* name;
    HRESULT present;
    bool suspended;
    // True expects the driver error message, false the lost device message.
    bool logged;
    Sequence steps;
};

class RecoveryTest : public ApplicationTest, public ::testing::WithParamInterface<RecoveryCase> {};

// Video channels come back after the device reset in both paths (restored before it, their
// textures would be released again and stay black).
TEST_P(RecoveryTest, PresentFailureResetsTheDeviceAndRestoresInOrder) {
    const RecoveryCase& c = GetParam();
    test::LogCapture log;
    TestApp app(sequence);
    ASSERT_TRUE(Start(app));
    qrDXVertexBuffer* buffer = qrDirectXDevice::Instance()->CreateVertexBuffer(4);
    ASSERT_NE(buffer, nullptr);
    ResourceWatch watch(sequence);
    // Observing the buffer puts its loss and return into the same list as the hooks, so their
    // order against the video steps is checked too.
    buffer->AddObserver(&watch);
    // Brings the mask stack into being, so that it is alive while the device is reset.
    qrStencilMaskStack::Instance();
    sequence.clear();

    // The next Present returns this result. The frame is then drawn with Render and not Tick,
    // which would add "update videos" to the steps.
    d3d9::InjectPresentResult(c.present);
    app.Render();
    EXPECT_EQ(sequence, c.steps);
    EXPECT_EQ(app.IsSuspended(), c.suspended);
    EXPECT_FALSE(qrDirectXDevice::Instance()->IsFullscreen());
    EXPECT_TRUE(log.Contains(c.logged ? "Internal driver error" : "Device lost"));

    // The next frames draw again (after the host resumes a suspended application).
    app.SetSuspended(false);
    app.SetClearColor(qrColor(0, 1, 0, 1));
    app.Tick();
    EXPECT_TRUE(test::ColorNear(Frame().At(5, 5), 0xFF00FF00u));
    // The watch is declared after the application and so destroyed before it. It must unregister
    // first, or the buffer would keep a pointer to a dead observer.
    buffer->RemoveObserver(&watch);
}

// The two paths differ in one step: a lost device also pauses the videos and leaves the
// application suspended, while a driver error lets it run on. The last argument names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Application, RecoveryTest,
    ::testing::Values(RecoveryCase{"DeviceLost",
                                   D3DERR_DEVICELOST,
                                   true,
                                   false,
                                   {"buffer lost", "buffer restored", "restore videos", "pause videos",
                                    "device reset"}},
                      RecoveryCase{"DriverError",
                                   D3DERR_DRIVERINTERNALERROR,
                                   false,
                                   true,
                                   {"buffer lost", "buffer restored", "restore videos", "device reset"}}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, ResetGraphicsRestoresEverythingThatDependsOnTheDevice) {
    test::LogCapture log;
    TestApp app(sequence);
    ASSERT_TRUE(Start(app));
    sequence.clear();
    EXPECT_TRUE(app.ResetGraphics());
    EXPECT_TRUE(log.Contains("Resetting graphics engine"));
    // No buffer is watched here, so the list holds just the hook and the callback, with the videos
    // again before OnDeviceReset.
    EXPECT_EQ(sequence, (Sequence{"restore videos", "device reset"}));
    EXPECT_FALSE(app.IsSuspended());
}

TEST_F(ApplicationTest, DisplayModeSwitchResetsAtTheNewSizeWhileSuspended) {
    test::LogCapture log;
    TestApp app(sequence);
    ASSERT_TRUE(Start(app));
    sequence.clear();
    EXPECT_TRUE(app.SwitchDisplayMode(false, 96, 72));
    EXPECT_TRUE(log.Contains("Switching to windowed mode"));
    // The pause comes first and the resume last, so the whole reset happens while suspended and
    // the application is running again when the call returns.
    EXPECT_EQ(sequence, (Sequence{"pause videos", "restore videos", "device reset", "resume videos"}));
    EXPECT_FALSE(app.IsSuspended());
    // Windowed frames present the new size whole, not the start-up rectangle scaled.
    EXPECT_EQ(app.GetDisplayWidth(), 96);
    EXPECT_EQ(app.GetDisplayHeight(), 72);
    // Measures the render target itself, since the display size above could change without the
    // back buffer following.
    EXPECT_EQ(test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice()).width, 96u);
}

TEST_F(ApplicationTest, SceneOutsideTheFrameClearsWithTheClearColourUnlessItIsOffscreen) {
    TestApp app(sequence);
    EXPECT_FALSE(app.BeginScene()); // no device yet
    EXPECT_FALSE(app.BeginOffscreenScene());
    ASSERT_TRUE(Start(app, 64, 48, qrColor(1, 1, 0, 1)));
    // No Tick runs in this test, so the yellow read back below comes from BeginScene's own clear.
    ASSERT_TRUE(app.BeginScene());
    EXPECT_TRUE(app.EndScene());
    EXPECT_TRUE(test::ColorNear(Frame().At(3, 3), 0xFFFFFF00u));
    // With blue set, an offscreen scene that cleared would overwrite the yellow. The pixel staying
    // yellow shows that it did not.
    app.SetClearColor(qrColor(0, 0, 1, 1));
    ASSERT_TRUE(app.BeginOffscreenScene());
    EXPECT_TRUE(app.EndScene());
    EXPECT_TRUE(test::ColorNear(Frame().At(3, 3), 0xFFFFFF00u));
}

TEST_F(ApplicationTest, TheEngineHooksMakeAndDeleteTheMouseCursor) {
    TestApp app(sequence);
    qrEngineHooks& hooks = qrApplication::Hooks();
    // The fixture does not set these two hooks. They are checked on an application that was
    // constructed but never started.
    ASSERT_TRUE(hooks.createMouseCursor);
    ASSERT_TRUE(hooks.deleteMouseCursor);
    qrMouseCursor* cursor = hooks.createMouseCursor();
    ASSERT_NE(cursor, nullptr);
    // The event goes to the input manager and not to the cursor, so the new x position shows that
    // the cursor listens there.
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 3, 4);
    EXPECT_EQ(cursor->GetX(), 3);
    // The cursor is deleted before the input manager that sends it events.
    hooks.deleteMouseCursor(cursor);
    qrInputManager::Destroy();
}

TEST_F(ApplicationTest, ShutdownDestroysEverySingletonInOrder) {
    {
        // The inner block ends the application's life, so the checks after it see the state its
        // destructor leaves.
        TestApp app(sequence);
        ASSERT_TRUE(Start(app));
        // These calls create singletons the test might otherwise never touch, so that their
        // absence afterwards means they were destroyed.
        qrStencilMaskStack::Instance();
        qrAssetManager::Instance();
        qrVideoNotifier::Instance();
        qrAssetErrorNotifier::Instance();
        qrTypeRegistryNotifier::Instance();
        qrObjectModifierFactory::Instance();
        app.Tick();
        // Drops the step recorded by Tick, leaving the steps of the shutdown alone.
        sequence.clear();
    }
    // The script engine goes before the videos.
    EXPECT_EQ(sequence, (Sequence{"destroy script engine", "destroy videos"}));
    EXPECT_FALSE(qrObjectModifierFactory::Exists());
    EXPECT_FALSE(qrAssetManager::Exists());
    EXPECT_EQ(qrApplication::GetCurrent(), nullptr);
    EXPECT_FALSE(qrInputManager::Exists());
    EXPECT_FALSE(qrVideoNotifier::Exists());
    EXPECT_FALSE(qrAudioDeviceRegistry::Exists());
    EXPECT_FALSE(qrStencilMaskStack::Exists());
    EXPECT_FALSE(qrDirectXDevice::Exists());
    EXPECT_FALSE(qrDebug::Exists());
    EXPECT_FALSE(qrAssetErrorNotifier::Exists());
    EXPECT_FALSE(qrTypeRegistryNotifier::Exists());
}

} // namespace
