// The engine's application object and frame loop, the top floor of the engine: it wires the
// areas below together and starts and stops them. The host window calls Tick on every idle
// event: one frame is Update (frame clock, input polling, audio, video channels, OnUpdate) then
// Render (projection, clear, OnRender, present, and recovery when the device was lost or its
// driver failed); with vertical sync on, a frame shown in a window is then paced to the
// display's refresh period. It keeps the display settings taken at start-up, the logical
// canvas size (handing the pixel offset it implies to the device), suspension, switches the
// display mode, and destroys the engine's singletons in a fixed order at shutdown.
//
// Parts that tests or later layers replace (video channels, mouse cursor, system font list,
// script-engine holder) are called through qrEngineHooks; the constructor installs the
// engine's own where a hook is empty, and an empty hook is skipped. The asset manager, the
// object types and the modifier factory are called directly.
#pragma once

#include <cstdint>
#include <functional>

#include "core/qrColor.h"
#include "core/qrDisplaySettings.h"
#include "core/qrFramePacer.h"
#include "core/qrFrameTimer.h"
#include "core/qrMath.h"
#include "platform/d3d9/d3d9.h"

class qrMouseCursor;

// What differs, on purpose, between the ways the device is reset: the mode and size asked for,
// whether a failed reset ends the routine, and whether the application stays suspended.
struct qrDeviceReset {
    bool fullscreen = false;
    // The back-buffer size; 0, 0 keeps the current one.
    unsigned width = 0;
    unsigned height = 0;
    // A reset someone asked for stops when the device does not come back. The frame loop's
    // recoveries go on regardless: the device creates itself anew when its Reset fails.
    bool stopWhenResetFails = true;
    // A lost device leaves the application suspended (videos paused) until the host resumes it
    // when the window is active again.
    bool suspend = false;
};

struct qrEngineHooks {
    // Init: the mouse cursor object (owned by the application afterwards, deleted through
    // deleteMouseCursor) and the list of installed font faces.
    std::function<qrMouseCursor*()> createMouseCursor;
    std::function<void(qrMouseCursor*)> deleteMouseCursor;
    std::function<void()> buildSystemFontList;
    // The three video channels (the constructor installs the channel bank's calls where these
    // are empty).
    std::function<void()> updateVideos;
    std::function<void()> pauseVideos;  // remembers which were playing
    std::function<void()> resumeVideos; // the remembered ones
    std::function<void()> restoreVideosAfterReset;
    // Shutdown steps, in the order they run among the engine's own.
    std::function<void()> destroyScriptEngine;
    std::function<void()> destroyVideos;
};

class qrApplication {
public:
    // The clear flags of BeginScene: render target, plus depth once Init found a depth buffer.
    static std::uint32_t GetClearFlags();

    qrApplication();
    virtual ~qrApplication();
    qrApplication(const qrApplication&) = delete;
    qrApplication& operator=(const qrApplication&) = delete;

    // The last application constructed (null once it is destroyed).
    static qrApplication* GetCurrent();
    static qrEngineHooks& Hooks();

    // Called at the end of Init; false makes Init fail.
    virtual bool OnInit() { return true; }
    // The first step of Shutdown.
    virtual void OnShutdown() {}
    virtual void OnUpdate(float dt) = 0;
    // Draws the frame between Clear and EndScene.
    virtual void OnRender() = 0;
    // The last step of every device reset or recovery.
    virtual void OnDeviceReset(IDirect3DDevice9* device) { (void)device; }

    // Starts the engine for the window: device, input owner, mouse cursor, window shown, OnInit,
    // font list and named colours. False when the device or OnInit fails (the log says why).
    bool Init(HWND window, const qrDisplaySettings& settings, bool useDisplayModeSize, bool useDirectInput);
    // One frame; nothing at all while suspended.
    void Tick();
    void Update();
    void Render();
    // True pauses the video channels, false resumes the ones that were playing.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return suspended_; }
    // The logical canvas size the projection is built for; also the device's viewport and
    // pixel offset.
    void SetResolution(int width, int height);
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Resets the device with its current mode and size and restores what depends on it.
    bool ResetGraphics();
    // Resets the device into the mode and size while suspended; false when the reset failed
    // (nothing is restored then). The application runs again either way. A switch that worked
    // makes the size (when given) the display size.
    virtual bool SwitchDisplayMode(bool fullscreen, int width, int height);
    // Per axis -0.5 for an even logical size, 0 for an odd one: the base world translation
    // that puts pixel edges on integer canvas coordinates.
    qrVector2 GetPixelOffset() const;
    // For drawing outside the frame (thumbnails): projection, world, BeginScene and Clear.
    bool BeginScene();
    // As BeginScene without the Clear, for a scene drawn only into targets of its own: the back
    // buffer keeps the frame it holds, and is not cleared whole for nothing.
    bool BeginOffscreenScene();
    bool EndScene();
    // The window's client origin on the screen (normal placement + the frame's border).
    void GetWindowOrigin(int& x, int& y) const;
    // Destroys the engine's singletons in order; runs once (the destructor calls it too).
    void Shutdown();

    HWND GetWindow() const { return window_; }
    qrFrameTimer& GetFrameTimer() { return timer_; }
    // Paces presented frames; its rate is set at Init and after every device reset.
    qrFramePacer& GetFramePacer() { return pacer_; }
    qrMouseCursor* GetMouseCursor() const { return mouseCursor_; }
    bool GetPollInput() const { return pollInput_; }
    void SetPollInput(bool poll) { pollInput_ = poll; }
    bool GetNoFit() const { return noFit_; }
    int GetDisplayWidth() const { return displayWidth_; }
    int GetDisplayHeight() const { return displayHeight_; }
    const qrColor& GetClearColor() const { return clearColor_; }
    void SetClearColor(const qrColor& color) { clearColor_ = color; }

protected:
    // The one reset routine: the device reset as asked, then the assets, the video channels
    // and the stencil clip stack restored, the suspension asked for, and OnDeviceReset last.
    // False when the device reset failed.
    bool ResetDevice(const qrDeviceReset& how);

private:
    void SetFrameTransforms(IDirect3DDevice9* device) const;
    void ConfigureFramePacing();
    void RecoverLostDevice();
    void RecoverDriverError();
    static void CallHook(const std::function<void()>& hook);

    int width_ = 800;
    int height_ = 600;
    HWND window_ = nullptr;
    qrFrameTimer timer_;
    qrFramePacer pacer_;
    qrMouseCursor* mouseCursor_ = nullptr;
    bool pollInput_ = false;
    bool noFit_ = false;
    bool suspended_ = false;
    int displayWidth_ = 800;
    int displayHeight_ = 600;
    qrColor clearColor_;
    bool shutDown_ = false;
};
