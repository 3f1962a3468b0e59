// The frame loop and its recovery paths, start-up and the shutdown order of the singletons.
#include "app/qrApplication.h"

#include <ctime>

#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrDebug.h"
#include "core/qrTypeRegistryNotifier.h"
#include "core/qrVideoNotifier.h"
#include "input/qrInputManager.h"
#include "platform/d3d9/GLContextProvider.h"
#include "platform/win32/CRuntime.h"
#include "platform/win32/Window.h"
#include "render/qrDirectXDevice.h"
#include "render/qrMatrix.h"
#include "render/qrStencilMaskStack.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/objects/qrMouseCursor.h"
#include "text/qrSystemFontList.h"
#include "video/qrVideoPlayerBank.h"

namespace {

// Set by the constructor and cleared by the destructor only if it still points at that object, so
// destroying an older application leaves a newer one current.
qrApplication* g_current = nullptr;
// Starts as colour only, because Direct3D 9 fails a Clear that asks for depth when no depth buffer
// is attached. Init adds the depth flag once the device reports one.
std::uint32_t g_clearFlags = D3DCLEAR_TARGET;

// The video channels unless something else was installed in their place (tests record calls).
void InstallVideoChannelHooks(qrEngineHooks& hooks) {
    // Each hook is tested on its own, so replacing one keeps the bank's calls for the others. The
    // lambdas ask for the bank only when they run, so installing them touches no video channel.
    if (!hooks.updateVideos) hooks.updateVideos = [] { qrVideoPlayerBank::Instance()->UpdateAll(); };
    if (!hooks.pauseVideos) hooks.pauseVideos = [] { qrVideoPlayerBank::Instance()->PauseAll(); };
    if (!hooks.resumeVideos) hooks.resumeVideos = [] { qrVideoPlayerBank::Instance()->ResumeAll(); };
    if (!hooks.restoreVideosAfterReset)
        hooks.restoreVideosAfterReset = [] { qrVideoPlayerBank::Instance()->RestoreAfterReset(); };
    if (!hooks.destroyVideos) hooks.destroyVideos = [] { qrVideoPlayerBank::Destroy(); };
}

// The list of installed faces unless something else was installed in its place.
void InstallSystemFontListHook(qrEngineHooks& hooks) {
    if (!hooks.buildSystemFontList) hooks.buildSystemFontList = [] { GetSystemFontList(); };
}

// The engine's pointer record unless something else was installed in its place.
void InstallMouseCursorHooks(qrEngineHooks& hooks) {
    // The two hooks form a pair: the default deleter uses plain delete, so a replaced creator
    // whose object cannot be freed that way needs its own deleter too.
    if (!hooks.createMouseCursor) hooks.createMouseCursor = [] { return new qrMouseCursor(); };
    if (!hooks.deleteMouseCursor) hooks.deleteMouseCursor = [](qrMouseCursor* cursor) { delete cursor; };
}

} // namespace

std::uint32_t qrApplication::GetClearFlags() {
    return g_clearFlags;
}

qrApplication* qrApplication::GetCurrent() {
    return g_current;
}

qrEngineHooks& qrApplication::Hooks() {
    // Built on the first call, so hooks can be filled in before an application is constructed. The
    // one set is shared by all applications and keeps its entries after they are destroyed.
    static qrEngineHooks hooks;
    return hooks;
}

void qrApplication::CallHook(const std::function<void()>& hook) {
    // Calling an empty std::function throws, so an empty hook is passed over here.
    if (hook) hook();
}

qrApplication::qrApplication() {
    win32::KeepFreedHeap();
    RegisterEngineAssetTypes();
    RegisterAssetType("SystemFont", nullptr, false);
    InstallVideoChannelHooks(Hooks());
    RegisterEngineObjectTypes();
    InstallMouseCursorHooks(Hooks());
    InstallSystemFontListHook(Hooks());
    g_current = this;
    win32::srand(static_cast<unsigned>(std::time(nullptr)));
}

qrApplication::~qrApplication() {
    // By now the derived part is gone, so the virtual OnShutdown reached from here is the empty
    // one of this class. A derived class that relies on its own OnShutdown has to have Shutdown
    // called before its destructor ends.
    Shutdown();
    // A pointer to a destroyed application would be read by whoever asks next.
    if (g_current == this) g_current = nullptr;
}

// ---------------------------------------------------------------- start-up

bool qrApplication::Init(HWND window, const qrDisplaySettings& settings, bool useDisplayModeSize,
                         bool useDirectInput) {
    qrDebug* log = qrDebug::Instance();
    log->Log("Starting Quorell graphics engine");
    log->Log("Fullscreen: %s", settings.fullscreen ? "Yes" : "No");
    if (!useDisplayModeSize) log->Log("Resolution: %dx%d", settings.width, settings.height);

    window_ = window;
    clearColor_ = settings.clearColor;
    noFit_ = settings.noFit;
    displayWidth_ = settings.width;
    displayHeight_ = settings.height;
    // Arms Shutdown again, so an Init that follows an earlier Shutdown gets its own clean-up.
    shutDown_ = false;

    qrDirectXDevice* device = qrDirectXDevice::Instance();
    if (!device->Init(window, settings.fullscreen, settings.vsync, useDisplayModeSize, settings))
        return false;
    if (device->HasDepthStencil()) g_clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // The offset comes from the logical canvas size, not from the display size just stored; with
    // the default 800x600 it is -0.5 on both axes.
    device->SetPixelOffset(GetPixelOffset());
    ConfigureFramePacing();

    qrInputManager* input = qrInputManager::Instance();
    input->SetOwner(this);
    if (useDirectInput) {
        input->InitKeyboard(window);
        input->InitMouse(window);
    }
    if (Hooks().createMouseCursor) mouseCursor_ = Hooks().createMouseCursor();

    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    log->Print("Engine is running", qrDebug::kLog, true);
    log->Print("-------------------------------", qrDebug::kLog, true);

    // OnInit can use the device, the input manager and the mouse cursor, but the font list hook
    // and the named colours come after it and are skipped when it returns false.
    if (!OnInit()) return false;
    CallHook(Hooks().buildSystemFontList);
    qrColor::RegisterNamedColors();
    return true;
}

// ---------------------------------------------------------------- the frame

void qrApplication::Tick() {
    // A suspended frame skips the frame clock, input and audio as well as drawing.
    if (suspended_) return;
    Update();
    Render();
}

void qrApplication::Update() {
    if (!qrDirectXDevice::CurrentDevice()) return;
    timer_.Tick();
    const float dt = timer_.GetFrameTime();
    // Input is polled, and audio and video are advanced, before OnUpdate, so game code works with
    // this frame's state.
    if (pollInput_) qrInputManager::Instance()->Poll();
    qrAudioDeviceRegistry::Instance()->Update(dt);
    CallHook(Hooks().updateVideos);
    OnUpdate(dt);
}

void qrApplication::SetFrameTransforms(IDirect3DDevice9* device) const {
    qrMatrix projection;
    // The negative height turns the y axis downwards, with the origin in the middle: on an 800x600
    // canvas, y = 300 maps to -1, the bottom edge. The swapped near and far planes give a depth of
    // 1 - z / 100, so z = 0 lands on the cleared depth of 1 and a larger z is nearer.
    D3DXMatrixOrthoLH(&projection, static_cast<float>(width_), -static_cast<float>(height_), 100.0f, 0.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    const qrVector2 offset = GetPixelOffset();
    qrMatrix world;
    D3DXMatrixTranslation(&world, offset.x, offset.y, 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
}

void qrApplication::Render() {
    IDirect3DDevice9* device = qrDirectXDevice::CurrentDevice();
    if (!device) return;
    qrDirectXDevice* owner = qrDirectXDevice::Instance();
    SetFrameTransforms(device);
    // When the scene cannot begin, only the drawing is skipped. Present still runs, since its
    // result is what starts the recoveries below.
    if (SUCCEEDED(device->BeginScene())) {
        const DWORD flags = owner->HasDepthStencil() ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET;
        device->Clear(0, nullptr, flags, clearColor_.ToARGB(), 1.0f, 0);
        OnRender();
        device->EndScene();
    }

    HRESULT presented = D3D_OK;
    if (owner->IsFullscreen()) {
        presented = device->Present(nullptr, nullptr, nullptr, nullptr);
    } else {
        // The rectangle is in back-buffer pixels, so it uses the display size and not the logical
        // canvas size.
        const RECT source{0, 0, displayWidth_, displayHeight_};
        presented = device->Present(&source, nullptr, nullptr, nullptr);
    }
    // Only a successful present reaches the pacer; a frame spent on recovery is not counted as
    // shown.
    if (presented == D3DERR_DEVICELOST)
        RecoverLostDevice();
    else if (presented == D3DERR_DRIVERINTERNALERROR)
        RecoverDriverError();
    else if (SUCCEEDED(presented))
        pacer_.FramePresented();
}

// Frames are paced only where they are shown with vertical sync: without a window (tests,
// tools) Present shows nothing, and without vertical sync frames come as fast as they can.
void qrApplication::ConfigureFramePacing() {
    // Cleared first, so that the early returns below do not leave the rate of an earlier display
    // mode in force.
    pacer_.SetRefreshRate(0);
    IDirect3DDevice9* device = qrDirectXDevice::CurrentDevice();
    d3d9::GLContextProvider* provider = d3d9::GetContextProvider();
    if (!device || !provider || !provider->HasWindow()) return;
    if (qrDirectXDevice::Instance()->GetPresentationInterval() == D3DPRESENT_INTERVAL_IMMEDIATE) return;
    // Stays 0 when either query fails, which then gets the same fallback as a display that reports
    // no rate.
    unsigned rate = 0;
    IDirect3D9* d3d = nullptr;
    if (SUCCEEDED(device->GetDirect3D(&d3d))) {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) rate = mode.RefreshRate;
        // GetDirect3D adds a reference to the interface it hands out, which has to be given back
        // here.
        d3d->Release();
    }
    // A display that does not say is taken for the common 60 Hz.
    pacer_.SetRefreshRate(rate ? rate : 60);
}

void qrApplication::RecoverLostDevice() {
    qrDebug::Instance()->Print("Device lost", qrDebug::kLog, true);
    qrDeviceReset how;
    how.fullscreen = qrDirectXDevice::Instance()->IsFullscreen();
    how.stopWhenResetFails = false;
    how.suspend = true;
    ResetDevice(how);
}

// Back in windowed mode, which the driver is most likely to manage.
void qrApplication::RecoverDriverError() {
    qrDebug::Instance()->Error("Internal driver error");
    qrDeviceReset how;
    // The size is left at 0, 0, so only the mode is forced. Without the suspend flag, the next
    // Tick carries on drawing.
    how.fullscreen = false;
    how.stopWhenResetFails = false;
    ResetDevice(how);
}

// The video channels are restored after the reset: restored before it, their textures would
// be released again by the reset and stay black.
bool qrApplication::ResetDevice(const qrDeviceReset& how) {
    qrDirectXDevice* owner = qrDirectXDevice::Instance();
    const bool reset = owner->Reset(how.fullscreen, how.width, how.height);
    // Another mode may have another refresh rate.
    ConfigureFramePacing();
    // With stopWhenResetFails off, everything below runs even after a failed reset, and the
    // function still returns false at the end.
    if (!reset && how.stopWhenResetFails) return false;
    qrAssetManager::Instance()->ReloadAll();
    CallHook(Hooks().restoreVideosAfterReset);
    if (qrStencilMaskStack::Exists()) qrStencilMaskStack::Instance()->Restore();
    // Comes before OnDeviceReset, so a handler that asks IsSuspended already sees the final state.
    if (how.suspend) SetSuspended(true);
    OnDeviceReset(owner->GetDevice());
    return reset;
}

// ---------------------------------------------------------------- control

void qrApplication::SetSuspended(bool suspended) {
    suspended_ = suspended;
    // There is no check for a repeated value: each call runs the matching hook again.
    CallHook(suspended ? Hooks().pauseVideos : Hooks().resumeVideos);
}

void qrApplication::SetResolution(int width, int height) {
    width_ = width;
    height_ = height;
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    device->SetViewSize(width, height);
    // Has to follow the assignments above, because GetPixelOffset reads the new width and height.
    // The projection needs no call, as it is rebuilt at the start of each scene.
    device->SetPixelOffset(GetPixelOffset());
}

bool qrApplication::ResetGraphics() {
    qrDebug::Instance()->Log("Resetting graphics engine");
    qrDeviceReset how;
    how.fullscreen = qrDirectXDevice::Instance()->IsFullscreen();
    // stopWhenResetFails keeps its default of true, so a failed reset returns before any asset is
    // reloaded.
    return ResetDevice(how);
}

bool qrApplication::SwitchDisplayMode(bool fullscreen, int width, int height) {
    SetSuspended(true);
    qrDebug* log = qrDebug::Instance();
    log->Log("-------------------------------");
    log->Log(fullscreen ? "Switching to fullscreen mode" : "Switching to windowed mode");
    qrDeviceReset how;
    how.fullscreen = fullscreen;
    how.width = static_cast<unsigned>(width);
    how.height = static_cast<unsigned>(height);
    const bool switched = ResetDevice(how);
    // A windowed frame presents the display's rectangle of the back buffer: it follows the new
    // size, or every frame after a resize would be a scaled copy of the start-up rectangle.
    if (switched && width > 0 && height > 0) {
        displayWidth_ = width;
        displayHeight_ = height;
    }
    // Runs after success and failure alike, and also ends a suspension that was already in force
    // before the switch.
    SetSuspended(false);
    return switched;
}

qrVector2 qrApplication::GetPixelOffset() const {
    // A width of 800 gives 801 % 2 = 1 and so -0.5; a width of 801 gives 802 % 2 = 0 and so no
    // shift.
    return qrVector2{static_cast<float>((width_ + 1) % 2) * -0.5f,
                     static_cast<float>((height_ + 1) % 2) * -0.5f};
}

bool qrApplication::BeginScene() {
    IDirect3DDevice9* device = qrDirectXDevice::CurrentDevice();
    if (!device) return false;
    SetFrameTransforms(device);
    // After a false return no scene is open, so EndScene belongs only to a call that returned
    // true.
    if (FAILED(device->BeginScene())) return false;
    device->Clear(0, nullptr, g_clearFlags, clearColor_.ToARGB(), 1.0f, 0);
    return true;
}

bool qrApplication::BeginOffscreenScene() {
    IDirect3DDevice9* device = qrDirectXDevice::CurrentDevice();
    if (!device) return false;
    SetFrameTransforms(device);
    return SUCCEEDED(device->BeginScene());
}

bool qrApplication::EndScene() {
    IDirect3DDevice9* device = qrDirectXDevice::CurrentDevice();
    return device && SUCCEEDED(device->EndScene());
}

void qrApplication::GetWindowOrigin(int& x, int& y) const {
    WINDOWPLACEMENT placement;
    GetWindowPlacement(window_, &placement);
    x = placement.rcNormalPosition.left + 4;
    y = placement.rcNormalPosition.top + 23;
}

// ---------------------------------------------------------------- shutdown

void qrApplication::Shutdown() {
    if (shutDown_) return;
    // Set before any work, so a call to Shutdown from inside OnShutdown returns at once.
    shutDown_ = true;
    // Runs while the singletons still exist, so a derived class can release what it holds in them.
    OnShutdown();
    CallHook(Hooks().destroyScriptEngine);
    if (mouseCursor_ && Hooks().deleteMouseCursor) Hooks().deleteMouseCursor(mouseCursor_);
    mouseCursor_ = nullptr;
    qrInputManager::Destroy();
    // The video channels own textures, so they go before the asset manager and well before the
    // device.
    CallHook(Hooks().destroyVideos);
    qrVideoNotifier::Destroy();
    qrAssetManager::Destroy();
    qrAudioDeviceRegistry::Destroy();
    qrObjectModifierFactory::Destroy();
    qrStencilMaskStack::Destroy();
    qrDirectXDevice::Destroy();
    // The log outlives the device, so the steps above can still write to it.
    qrDebug::Destroy();
    qrAssetErrorNotifier::Destroy();
    qrTypeRegistryNotifier::Destroy();
}
