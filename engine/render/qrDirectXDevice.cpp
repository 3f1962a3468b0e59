// Device creation follows what the adapter reports: display mode and format, a hardware test,
// the first depth-stencil format that passes, vertex processing, presentation interval, the
// back-buffer size (powers of two where the hardware needs them, never above the texture
// limit) and the engine texture format; each finding is one log line. Resources are created
// through the factories, which log failures and return null; a texture that finds no video
// memory gets one retry after unused assets were purged.
#include "render/qrDirectXDevice.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "core/qrDebug.h"
#include "platform/win32/CRuntime.h"
#include "render/qrDXFont.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDXTexture.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrHardwareException.h"

namespace {

// The hook lives in a function-local static, so it is built on first use and is shared by the
// whole program, not kept per device. It starts empty, and calling an empty std::function throws,
// so the factories test it before they call it.
std::function<void()>& PurgeUnusedAssets() {
    static std::function<void()> purge;
    return purge;
}

const char* YesNo(bool value) {
    return value ? "Yes" : "No";
}

// Gives the smallest power of two that is at least `size`, but never less than 512: 300 gives 512,
// 800 gives 1024 and 1280 gives 2048.
unsigned RoundUpFrom512(unsigned size) {
    unsigned power = 512;
    while (power < size)
        power *= 2;
    return power;
}

} // namespace

// ---------------------------------------------------------------- singleton

qrDirectXDevice::~qrDirectXDevice() {
    Shutdown();
}

// Replaces whatever hook was set before. With an empty function the factories still make their
// second try, only without a purge in between.
void qrDirectXDevice::SetPurgeUnusedAssets(std::function<void()> purge) {
    PurgeUnusedAssets() = std::move(purge);
}

// ---------------------------------------------------------------- creation

bool qrDirectXDevice::Init(HWND window, bool fullscreen, bool vsync, bool useDisplayModeSize,
                           const qrDisplaySettings& settings) {
    qrDebug* log = qrDebug::Instance();
    // Stored before the device exists, because CreateDevice and PresentParameters read it, and
    // Reset hands it back to Init when it has to start over.
    window_ = window;
    log->Log("Loading Direct3D");
    if (!D3DXCheckVersion(D3D_SDK_VERSION, D3DX_SDK_VERSION)) {
        log->Error("You are running an older version of DirectX and need to update");
        lastError_ = "You are running an older version of DirectX and need to update.";
        return false;
    }
    // Init may run on an object that already has a device. Its pointers are about to be
    // overwritten, so the old references have to be given up first; after Reset's own release this
    // call finds nulls and does nothing.
    ReleaseDevice();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_) {
        log->Error("Failed to initialize Direct3D");
        lastError_ = "Failed to initialize Direct3D.";
        return false;
    }
    if (!CreateDevice(fullscreen, vsync, useDisplayModeSize, settings) || !device_) {
        log->Error("Failed to create Direct3D device");
        lastError_ = "Failed to create Direct3D device.";
        return false;
    }
    SetDefaultRenderStates();
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, 800.0f, 600.0f, 0.0f, 100.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // The view keeps the size that was asked for, whatever CreateDevice made of the back buffer.
    // With 800x600 on hardware that needs powers of two, the back buffer is 1024x1024 and the view
    // is still 800x600.
    viewWidth_ = settings.width;
    viewHeight_ = settings.height;
    log->Log("Direct3D initialization complete!");
    return true;
}

void qrDirectXDevice::LogAdapterInfo() {
    D3DADAPTER_IDENTIFIER9 identifier;
    // Only the log depends on this query, so a failure is passed over and creation goes on.
    if (FAILED(d3d_->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) return;
    qrDebug* log = qrDebug::Instance();
    log->Log("Graphic adapter: %s", identifier.Description);
    // The driver version packs four 16-bit numbers into two 32-bit halves: a high half of
    // 0x0009000F prints as 9.15. The high half is signed, so it is cast before the shift to keep a
    // set top bit from being smeared across the result.
    const auto high = static_cast<DWORD>(identifier.DriverVersion.HighPart);
    const DWORD low = identifier.DriverVersion.LowPart;
    log->Log("Driver: %s (%u.%u.%u.%u)", identifier.Driver, high >> 16, high & 0xFFFF, low >> 16,
             low & 0xFFFF);
}

// Probes the adapter into locals first and writes the members late: those PresentParameters reads
// just before creation, the others once a device exists. Missing capabilities, a missing critical
// feature or three failed tries return false; Init then reports the error.
bool qrDirectXDevice::CreateDevice(bool fullscreen, bool vsync, bool useDisplayModeSize,
                                   const qrDisplaySettings& settings) {
    qrDebug* log = qrDebug::Instance();
    log->Log("Detecting DirectX capabilities");
    LogAdapterInfo();

    UINT interval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    unsigned width = static_cast<unsigned>(settings.width);
    unsigned height = static_cast<unsigned>(settings.height);
    // Starts as the requested size, so when the display mode cannot be read, both
    // useDisplayModeSize and fullscreen fall back to the settings.
    unsigned displayWidth = width;
    unsigned displayHeight = height;
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    D3DDISPLAYMODE mode;
    if (SUCCEEDED(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        log->Log("Display: %dx%d [FMT=0x%06X]", static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                 static_cast<unsigned>(mode.Format));
        displayWidth = mode.Width;
        displayHeight = mode.Height;
        adapterFormat = mode.Format;
    } else {
        log->Warning("Failed to auto-detect display adapter mode");
    }
    if (useDisplayModeSize) {
        width = displayWidth;
        height = displayHeight;
    }

    D3DFORMAT testedFormat = adapterFormat;
    HRESULT test =
        d3d_->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, adapterFormat, TRUE);
    // The second question leaves the back-buffer format open instead of naming the display's.
    // `testedFormat` only feeds the log line; what counts later is whether either test passed,
    // which picks the hardware or the reference device.
    if (FAILED(test)) {
        testedFormat = D3DFMT_UNKNOWN;
        test = d3d_->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, D3DFMT_UNKNOWN, TRUE);
    }
    log->Log("Hardware acceleration test [ADPFMT=0x%06X, BBFMT=0x%06X]: %s",
             static_cast<unsigned>(adapterFormat), static_cast<unsigned>(testedFormat),
             HResultText(test).c_str());
    const bool hardware = SUCCEEDED(test);

    bool depthStencil = false;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    // The order is the preference, and the first format that passes ends the search: 24-bit depth
    // with 8 and then 4 stencil bits, then 15-bit depth with 1, then 16-bit depth with no stencil
    // at all.
    for (D3DFORMAT candidate : {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D16}) {
        if (SUCCEEDED(d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat,
                                              D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate))) {
            depthStencil = true;
            depthFormat = candidate;
            log->Log("Depth stencil format: 0x%06X", static_cast<unsigned>(candidate));
            break;
        }
    }
    if (!depthStencil) log->Log("Depth stencil test failed. Depth stencil disabled.");

    D3DCAPS9 caps;
    if (FAILED(d3d_->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        log->Error("Failed to detect device capabilities");
        return false;
    }
    DWORD behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (caps.VertexProcessingCaps != 0) {
        behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        log->Log("Hardware vertex processing: Yes");
    } else {
        log->Log("Hardware vertex processing: No");
    }
    log->Log("Pure device: %s", YesNo((caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0));
    // The default interval waits for the vertical refresh much as D3DPRESENT_INTERVAL_ONE does, so
    // vsync is recorded as on even if the caller asked for it off. Reset passes that record to
    // Init when it has to recreate the device.
    if ((caps.PresentationIntervals & interval) == 0) {
        interval = D3DPRESENT_INTERVAL_DEFAULT;
        vsync = true;
    }
    log->Log("Presentation interval: 0x%06X", interval);

    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    // Both sides are rounded separately: 1280x720 becomes 2048x1024.
    if (pow2) {
        width = RoundUpFrom512(width);
        height = RoundUpFrom512(height);
    }
    log->Log("Pow2 restriction: %s", YesNo(pow2));
    // The limit is applied after the rounding, since rounding up can pass it: a width of 1280
    // rounded to 2048 comes back to 1024 on hardware whose limit is 1024.
    width = std::min<unsigned>(width, caps.MaxTextureWidth);
    height = std::min<unsigned>(height, caps.MaxTextureHeight);
    log->Log("Backbuffer size: %dx%d", static_cast<int>(width), static_cast<int>(height));
    log->Log("Maximum backbuffer size: %dx%d", static_cast<int>(caps.MaxTextureWidth),
             static_cast<int>(caps.MaxTextureHeight));

    const bool dynamicTextures = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) != 0;
    // The low bits of FVFCaps hold how many texture coordinate sets a vertex may carry. Two are
    // needed, because kDeviceVertexFVF has one set for the picture and one for the mask.
    const bool masks = (caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK) >= 2;
    log->Log("Supports dynamic textures: %s", YesNo(dynamicTextures));
    log->Log("Supports masks: %s", YesNo(masks));
    if (!dynamicTextures || !masks) {
        log->Error("Critical features not supported by the hardware");
        return false;
    }
    // Exclusive mode needs a size the display can show, so the display's own size replaces the
    // rounded and limited one. This must stay below those steps, or they would change it again.
    if (fullscreen) {
        width = displayWidth;
        height = displayHeight;
    }
    behavior |= D3DCREATE_MULTITHREADED;

    // What PresentParameters reads, so the first creation and every reset describe one device.
    adapterFormat_ = adapterFormat;
    depthStencil_ = depthStencil;
    depthStencilFormat_ = depthFormat;
    multiSampleType_ = 0;
    multiSampleQuality_ = 0;
    const D3DDEVTYPE type = hardware ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
    // Three tries: as described, then without the presentation flags, then without the
    // behaviour flags as well.
    HRESULT created = E_FAIL;
    for (int attempt = 0; attempt < 3 && FAILED(created); ++attempt) {
        // Filled in afresh for each try, because CreateDevice may write into the structure it is
        // given; a second try must not start from values the first one left there.
        D3DPRESENT_PARAMETERS params = PresentParameters(width, height, fullscreen, interval);
        if (attempt > 0) params.Flags = 0;
        created = d3d_->CreateDevice(D3DADAPTER_DEFAULT, type, window_, attempt < 2 ? behavior : 0, &params,
                                     &device_);
    }
    log->Log("Create device: %s", HResultText(created).c_str());
    if (FAILED(created)) {
        device_ = nullptr;
        return false;
    }
    DetectTextureFormat(type, adapterFormat);
    if (!hardware)
        log->Warning("DirectX is running in software mode. Your graphics performance is severely reduced.");

    // Reached only with a working device, so a failed creation leaves these members as they were.
    // Reset reads the back-buffer size, the interval and the vsync choice from here.
    backBufferWidth_ = width;
    backBufferHeight_ = height;
    behaviorFlags_ = behavior;
    fullscreen_ = fullscreen;
    vsync_ = vsync;
    presentationInterval_ = interval;
    hardware_ = hardware;
    caps_ = caps;
    availableTextureMemory_ = device_->GetAvailableTextureMem();
    dynamicTextures_ = dynamicTextures;
    maxTextureWidth_ = caps.MaxTextureWidth;
    maxTextureHeight_ = caps.MaxTextureHeight;
    pow2Restricted_ = pow2;
    return true;
}

D3DPRESENT_PARAMETERS qrDirectXDevice::PresentParameters(unsigned width, unsigned height, bool fullscreen,
                                                         UINT interval) const {
    // The structure starts uninitialised, so each of its fields has to be assigned below; one left
    // out would hand the device a random value.
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = adapterFormat_;
    params.BackBufferCount = 1;
    params.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(multiSampleType_);
    params.MultiSampleQuality = multiSampleQuality_;
    // Discard leaves the back buffer's contents undefined after a present, so a frame cannot build
    // on the pixels of the one before.
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_;
    params.Windowed = fullscreen ? FALSE : TRUE;
    params.EnableAutoDepthStencil = depthStencil_ ? TRUE : FALSE;
    params.AutoDepthStencilFormat = depthStencilFormat_;
    params.Flags = D3DPRESENTFLAG_VIDEO;
    // Zero takes the default refresh rate, and it is the only value the device accepts for a
    // window.
    params.FullScreen_RefreshRateInHz = 0;
    params.PresentationInterval = interval;
    return params;
}

void qrDirectXDevice::DetectTextureFormat(D3DDEVTYPE type, D3DFORMAT adapterFormat) {
    // These candidates all have an alpha channel, which the blending and the alpha test rely on.
    // The first supported one wins, so A1R5G5B5, whose single alpha bit allows no partial
    // transparency, comes last. If none passes, textureFormat_ keeps the value it had.
    for (D3DFORMAT candidate : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A1R5G5B5}) {
        if (SUCCEEDED(d3d_->CheckDeviceFormat(D3DADAPTER_DEFAULT, type, adapterFormat, 0, D3DRTYPE_TEXTURE,
                                              candidate))) {
            textureFormat_ = candidate;
            qrDebug::Instance()->Log("Supported texture format: 0x%06X", static_cast<unsigned>(candidate));
            return;
        }
    }
    qrDebug::Instance()->Warning(
        "Unable to detect supported texture format. Objects may not render correctly.");
}

void qrDirectXDevice::SetDefaultRenderStates() {
    // Runs after creation and again after a reset, because a device reset puts render, stage and
    // sampler states back to Direct3D's defaults.
    if (!device_) return;
    IDirect3DDevice9* d = device_;
    // Depth testing and writing follow whether a depth format was found, since without one the
    // device is created with no depth buffer.
    d->SetRenderState(D3DRS_ZENABLE, depthStencil_ ? TRUE : FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, depthStencil_ ? TRUE : FALSE);
    d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // With the comparison set below, a pixel passes when its alpha is at least 1 out of 255. Fully
    // transparent pixels are therefore dropped before they can write depth and hide what is drawn
    // behind them later.
    d->SetRenderState(D3DRS_ALPHAREF, 1);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Shapes that are mirrored or wound the other way still draw.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    // Stage 0 multiplies the texture by the vertex colour: an opaque white vertex leaves a texel
    // as it is, and a vertex alpha of 128 about halves its opacity. The second argument is left at
    // its default, which in stage 0 is the vertex colour.
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // Stage 1 multiplies stage 0's result by a second texture, the mask, read at the vertex's
    // second coordinate set. Where the mask's alpha is 0 the product is 0, and the alpha test
    // drops the pixel.
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    D3DXMATRIX projection;
    // The visible volume is centred on the origin: x from -400 to 400, y from -300 to 300, z from
    // 0 to 100. It does not depend on the back-buffer size, so the same coordinates fill the
    // viewport at any resolution.
    D3DXMatrixOrthoLH(&projection, 800.0f, 600.0f, 0.0f, 100.0f);
    d->SetTransform(D3DTS_PROJECTION, &projection);
}

// ---------------------------------------------------------------- reset and shutdown

bool qrDirectXDevice::Reset(bool fullscreen, unsigned width, unsigned height) {
    qrDebug::Instance()->Log("Resetting Direct3D device");
    unsigned newWidth = backBufferWidth_;
    unsigned newHeight = backBufferHeight_;
    // Both sides must be given for a new size; Reset(true, 0, 0) changes to fullscreen and keeps
    // the current one.
    if (width > 0 && height > 0) {
        newWidth = width;
        newHeight = height;
    }
    // Kept aside because the fallback below goes through Init, which sets the view size to that of
    // the back buffer.
    const int viewWidth = viewWidth_;
    const int viewHeight = viewHeight_;
    // Must come before the device's reset, which fails while resources in the default pool, such
    // as the vertex buffers, are still alive.
    NotifyDeviceLost();

    // The stored presentation interval keeps the vsync choice across the reset.
    D3DPRESENT_PARAMETERS params = PresentParameters(newWidth, newHeight, fullscreen, presentationInterval_);
    // A missing device counts as a failed reset, so it takes the same path and is created anew.
    const HRESULT hr = device_ ? device_->Reset(&params) : D3DERR_INVALIDCALL;
    if (hr != D3D_OK) {
        qrDebug::Instance()->Warning("Failed to reset D3D device");
        // The fallback drops the device and the interface and builds both again at the size
        // wanted. If that fails too, false is returned before NotifyDeviceReset, so the resources
        // stay in their lost state.
        ReleaseDevice();
        qrDisplaySettings size;
        size.width = static_cast<int>(newWidth);
        size.height = static_cast<int>(newHeight);
        if (!Init(window_, fullscreen, vsync_, false, size)) return false;
    }
    backBufferWidth_ = newWidth;
    backBufferHeight_ = newHeight;
    fullscreen_ = fullscreen;
    // Resources are rebuilt only once a device works. After the fallback it may be a different
    // one, which is why a vertex buffer asks for the current device here instead of using the
    // pointer it stored.
    NotifyDeviceReset();
    SetDefaultRenderStates();
    // A reset also returns the viewport to the whole back buffer, so the saved view size is
    // applied again at the end.
    SetViewSize(viewWidth, viewHeight);
    return true;
}

void qrDirectXDevice::ReleaseDevice() {
    // The device goes before the interface that created it. Both pointers are cleared below, which
    // makes a repeated call harmless.
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    device_ = nullptr;
    d3d_ = nullptr;
}

void qrDirectXDevice::Shutdown() {
    // Resources go first, so that their destructors release their Direct3D objects while the
    // device still exists. The surface stack holds plain pointers that may now point to deleted
    // surfaces, so it is emptied next. A second call, as from the destructor, finds nothing left
    // to do.
    DeleteAllResources();
    surfaceStack_.clear();
    ReleaseDevice();
}

// ---------------------------------------------------------------- view size and surfaces

void qrDirectXDevice::GetViewSize(int& width, int& height) const {
    // While a surface is pushed, the view is the full size of its texture, which can be larger
    // than the picture in it; the stored view size counts again once the stack is empty.
    if (!surfaceStack_.empty()) {
        width = static_cast<int>(surfaceStack_.back()->GetActualWidth());
        height = static_cast<int>(surfaceStack_.back()->GetActualHeight());
        return;
    }
    width = viewWidth_;
    height = viewHeight_;
}

bool qrDirectXDevice::SetViewSize(int width, int height) {
    // Without a device nothing is stored, so the earlier view size stays. With one, the new size
    // is kept even if the device refuses the viewport.
    if (!device_) return false;
    viewWidth_ = width;
    viewHeight_ = height;
    D3DVIEWPORT9 viewport;
    viewport.X = 0;
    viewport.Y = 0;
    viewport.Width = static_cast<DWORD>(width);
    viewport.Height = static_cast<DWORD>(height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    return SUCCEEDED(device_->SetViewport(&viewport));
}

void qrDirectXDevice::PushRenderSurface(qrDXRenderSurface* surface) {
    // Only records the surface for GetViewSize; the stack does not own it. A null is not pushed,
    // so it must not be matched by a pop, which would take off the surface below.
    if (surface) surfaceStack_.push_back(surface);
}

void qrDirectXDevice::PopRenderSurface() {
    if (!surfaceStack_.empty()) surfaceStack_.pop_back();
}

// ---------------------------------------------------------------- registry

void qrDirectXDevice::RegisterResource(qrHardwareResource* resource) {
    // A second registration is ignored, so the device is added as an observer only once per
    // resource.
    if (!resource || registry_.count(resource)) return;
    registry_[resource] = resource;
    resource->AddObserver(this);
}

// Looks up the address alone. The cast only matches the registry's key type; the resource is not
// changed.
bool qrDirectXDevice::IsRegistered(const qrHardwareResource* resource) const {
    return registry_.count(const_cast<qrHardwareResource*>(resource)) != 0;
}

void qrDirectXDevice::ForEachResource(const std::function<void(qrHardwareResource* resource)>& visit) const {
    // `visit` must not create or delete resources: both alter the registry while this loop walks
    // through it.
    for (const auto& [resource, same] : registry_)
        visit(resource);
}

void qrDirectXDevice::OnResourceDestroyed(qrHardwareResource* resource) {
    // DeleteAllResources is walking the registry at this point and clears it itself; erasing an
    // entry here would invalidate its loop.
    if (deletingAll_) return;
    const auto found = registry_.find(resource);
    if (found == registry_.end()) return;
    // A vertex buffer sends its notice first thing in its destructor, while its own Release can
    // still be called. Release then frees the buffer, and the destructor's later FreeBuffer finds
    // null.
    resource->Release();
    registry_.erase(found);
}

bool qrDirectXDevice::HasTextureRoomFor(std::uint64_t bytes) const {
    // A request that fills the budget exactly still fits. At 4 bytes a texel, a 1024x1024 texture
    // asks for 4,194,304 bytes.
    return qrDXTexture::GetHeldBytes() + bytes <= textureBudget_;
}

// The estimates are 32 bytes a texel: a few large textures pass what an unsigned holds, and a
// sum that wrapped around would keep the story from purging when memory is most needed.
unsigned qrDirectXDevice::GetUsedVideoMemory() const {
    std::uint64_t total = 0;
    for (const auto& entry : registry_)
        total += entry.first->GetMemorySize();
    // Two textures of 8192x8192 at 32 bytes a texel make 4,294,967,296, one more than a 32-bit
    // unsigned can hold, so the result stays at 4,294,967,295 instead of wrapping to 0.
    return static_cast<unsigned>(std::min<std::uint64_t>(total, std::numeric_limits<unsigned>::max()));
}

void qrDirectXDevice::NotifyDeviceLost() {
    for (const auto& entry : registry_)
        entry.first->OnDeviceLost();
}

void qrDirectXDevice::NotifyDeviceReset() {
    // The registry does not keep the order of creation, so a resource cannot count on another
    // being restored before it. As with the loss, the handlers must not add or remove resources.
    for (const auto& entry : registry_)
        entry.first->OnDeviceReset();
}

void qrDirectXDevice::DeleteAllResources() {
    // The flag makes OnResourceDestroyed ignore the notices these deletes set off. Pointers to
    // resources held elsewhere are dangling afterwards.
    deletingAll_ = true;
    for (const auto& entry : registry_)
        delete entry.first;
    registry_.clear();
    deletingAll_ = false;
}

// ---------------------------------------------------------------- factories

template <class Resource, class... Args>
Resource* qrDirectXDevice::CreateRegistered(Args&&... args) {
    if (!device_) return nullptr;
    Resource* resource = nullptr;
    // When the constructor throws, `new` gives the memory back and there is nothing to register.
    // Other exceptions, such as std::bad_alloc, pass through to the caller.
    try {
        resource = new Resource(std::forward<Args>(args)...);
    } catch (const qrHardwareException& failure) {
        qrDebug::Instance()->Error("%s", failure.what());
        return nullptr;
    }
    // From here on the device deletes the resource at shutdown, unless someone deletes it earlier,
    // which takes it out of the registry.
    RegisterResource(resource);
    return resource;
}

qrDXVertexBuffer* qrDirectXDevice::CreateVertexBuffer(unsigned count) {
    return CreateRegistered<qrDXVertexBuffer>(device_, count);
}

qrDXTexture* qrDirectXDevice::CreateTextureWith(const std::function<bool(qrDXTexture&)>& create) {
    if (!device_) return nullptr;
    // Runs at most twice. A `create` that returns false ends it at once without a retry; only an
    // exception for lack of video memory on the first pass leads to the second.
    for (bool retry = false;; retry = true) {
        auto texture = std::make_unique<qrDXTexture>();
        try {
            if (!create(*texture)) return nullptr;
            // Registered while the unique_ptr still owns the texture, so an exception here would
            // not leak it.
            RegisterResource(texture.get());
            return texture.release();
        } catch (const qrHardwareException& failure) {
            // The failed texture goes before the purge and the retry, so that it holds nothing
            // while room is being made.
            texture.reset();
            if (retry || failure.GetResult() != D3DERR_OUTOFVIDEOMEMORY) {
                qrDebug::Instance()->Error("%s", failure.what());
                return nullptr;
            }
            qrDebug::Instance()->Warning("Create texture: Out of video memory");
            if (PurgeUnusedAssets()) PurgeUnusedAssets()();
        }
    }
}

qrDXTexture* qrDirectXDevice::CreateTexture(unsigned width, unsigned height, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool) {
    // Create reports failure only by throwing, so the lambda returns true. It captures by
    // reference, which works because it runs, perhaps twice, before this call returns.
    return CreateTextureWith([&](qrDXTexture& texture) {
        texture.Create(device_, width, height, usage, format, pool);
        return true;
    });
}

qrDXTexture* qrDirectXDevice::CreateTextureFromFile(const std::string& path) {
    return CreateTextureWith([&](qrDXTexture& texture) { return texture.CreateFromFile(device_, path); });
}

qrDXTexture* qrDirectXDevice::CreateTextureFromMemory(const void* data, unsigned size) {
    // The retry reads `data` again, so the memory must stay valid through the purge hook as well.
    return CreateTextureWith(
        [&](qrDXTexture& texture) { return texture.CreateFromMemory(device_, data, size); });
}

// A surface is no larger than the back buffer, or than the size the code asked for when it keeps
// its own, so it is judged against the texture budget once made; one that does not fit goes
// again, and after the purge of unused assets gets the retry a texture gets.
qrDXRenderSurface* qrDirectXDevice::CreateRenderSurface(unsigned width, unsigned height, D3DCOLOR clearColor,
                                                        qrDXRenderSurface::Bound bound) {
    for (bool retry = false;; retry = true) {
        auto* surface = CreateRegistered<qrDXRenderSurface>(width, height, clearColor, bound);
        // The sum already includes the new surface, so it is compared with the budget as it
        // stands, without adding the size again. A null surface means creation itself failed;
        // CreateRegistered has dealt with that, and no retry follows.
        if (!surface || qrDXTexture::GetHeldBytes() <= textureBudget_) return surface;
        // The surface was registered, so deleting it also removes it from the registry through
        // OnResourceDestroyed.
        delete surface;
        if (retry) {
            qrDebug::Instance()->Error("Failed to create render surface: Out of video memory");
            return nullptr;
        }
        qrDebug::Instance()->Warning("Create render surface: Out of video memory");
        if (PurgeUnusedAssets()) PurgeUnusedAssets()();
    }
}

qrDXFont* qrDirectXDevice::CreateFont(const std::string& face, int points, bool bold, bool italic) {
    return CreateRegistered<qrDXFont>(device_, face, points, bold, italic);
}

// ---------------------------------------------------------------- result texts

std::string qrDirectXDevice::HResultText(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return "Success!";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "Out of video memory";
    case D3DERR_DEVICELOST:
        return "Device lost";
    case D3DERR_NOTAVAILABLE:
        return "Not available";
    case D3DERR_INVALIDCALL:
        return "Invalid call";
    default: {
        char text[256];
        // Codes without a text of their own are shown in hexadecimal. Six is only the least number
        // of digits, so E_OUTOFMEMORY prints in full as 0x8007000E.
        win32::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(hr));
        return text;
    }
    }
}
