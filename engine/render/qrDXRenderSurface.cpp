// Render surfaces: sized by what D3DX accepts for a render target, then, unless they keep a size
// of their own, no larger than the back buffer. Switching targets that fails is logged and
// drawing goes on into the current target.
#include "render/qrDXRenderSurface.h"

#include <algorithm>

#include "core/qrDebug.h"
#include "render/qrDirectXDevice.h"
#include "render/qrHardwareException.h"
#include "render/qrStencilMaskStack.h"

namespace {

// Makes a texture that can be drawn into, with a depth-stencil buffer if the device uses one, and
// brackets the drawing. Begin saves the device's target, depth buffer, view size, clip areas and
// alpha blending in members and redirects drawing; End restores them and drops the references. An
// object has room for one set of saved values, so it must not begin again before its End, though
// different surfaces may nest. Create also serves the device reset; it throws when the texture
// cannot be made, which OnDeviceReset turns into a log line.
template <class T>
void ReleaseInterface(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

[[noreturn]] void ThrowCreateFailure(HRESULT hr) {
    if (hr == E_OUTOFMEMORY) throw qrHardwareException("Failed to create render surface: Out of memory", hr);
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
        throw qrHardwareException("Failed to create render surface: Out of video memory", hr);
    if (hr == D3DERR_NOTAVAILABLE)
        throw qrHardwareException("Failed to create render surface: Not available", hr);
    if (hr == D3DERR_INVALIDCALL)
        throw qrHardwareException("Failed to create render surface: Invalid call", hr);
    throw qrHardwareException("Unknown error", hr);
}

} // namespace

qrDXRenderSurface::qrDXRenderSurface(unsigned width, unsigned height, D3DCOLOR clearColor, Bound bound)
    : clearColor_(clearColor), bound_(bound) {
    // The clear flags are kept by the device class, not by this surface; Begin reads them back for
    // its Clear.
    if (qrDirectXDevice::Instance()->HasDepthStencil()) qrDirectXDevice::SetRenderSurfaceClearFlags(7);
    Create(width, height);
}

qrDXRenderSurface::~qrDXRenderSurface() {
    FreeSurfaces();
    // FreeTexture nulls the pointer, so the base destructor, which calls it again, finds nothing
    // left to release.
    FreeTexture();
    NotifyDestroyed();
}

void qrDXRenderSurface::FreeSurfaces() {
    ReleaseInterface(surface_);
    ReleaseInterface(depthSurface_);
    ReleaseInterface(savedTarget_);
    ReleaseInterface(savedDepth_);
}

void qrDXRenderSurface::Create(unsigned width, unsigned height) {
    // The old resources go before anything can fail, so a throw below leaves no texture and a
    // memorySize_ of 0. width_ and height_ keep their last values, which the next OnDeviceReset
    // passes in again.
    ReleaseInterface(surface_);
    ReleaseInterface(depthSurface_);
    FreeTexture();
    memorySize_ = 0;
    qrDirectXDevice* owner = qrDirectXDevice::Instance();
    surfaceDevice_ = owner->GetDevice();
    device_ = surfaceDevice_;
    if (!surfaceDevice_) throw qrHardwareException("Invalid device", -1);

    UINT textureWidth = width;
    UINT textureHeight = height;
    D3DFORMAT format = qrDirectXDevice::GetTextureFormat();
    D3DXCheckTextureRequirements(surfaceDevice_, &textureWidth, &textureHeight, nullptr,
                                 D3DUSAGE_RENDERTARGET, &format, D3DPOOL_DEFAULT);
    IDirect3DSurface9* backBuffer = nullptr;
    if (bound_ == Bound::kBackBuffer &&
        SUCCEEDED(surfaceDevice_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(backBuffer->GetDesc(&desc))) {
            // Each side is clamped on its own, without keeping the proportions: 1024 x 512 against
            // a back buffer of 800 x 600 becomes 800 x 512.
            textureWidth = std::min(textureWidth, desc.Width);
            textureHeight = std::min(textureHeight, desc.Height);
        }
        // GetBackBuffer added a reference; one still held would make a later device Reset fail.
        backBuffer->Release();
    }

    const HRESULT hr =
        D3DXCreateTexture(surfaceDevice_, textureWidth, textureHeight, D3DX_DEFAULT, D3DUSAGE_RENDERTARGET,
                          qrDirectXDevice::GetTextureFormat(), D3DPOOL_DEFAULT, &texture_);
    if (FAILED(hr)) {
        texture_ = nullptr;
        ThrowCreateFailure(hr);
    }
    ReadActualSize();
    // The picture can be smaller than its texture: a request of 300 that D3DX rounds up to 512
    // gives width_ 300 and actualWidth_ 512. If the texture was clamped below the request, width_
    // takes the clamped side.
    width_ = std::min(width, actualWidth_);
    height_ = std::min(height, actualHeight_);
    memorySize_ = actualWidth_ * actualHeight_ * 32;

    if (owner->HasDepthStencil()) {
        // Takes the texture's actual size, because Direct3D 9 wants a depth buffer at least as
        // large as the render target.
        const HRESULT depth = surfaceDevice_->CreateDepthStencilSurface(
            actualWidth_, actualHeight_, owner->GetDepthStencilFormat(),
            static_cast<D3DMULTISAMPLE_TYPE>(owner->GetMultiSampleType()), owner->GetMultiSampleQuality(),
            TRUE, &depthSurface_, nullptr);
        // Not fatal: with depthSurface_ null, Begin leaves the device's current depth buffer in
        // place.
        if (FAILED(depth)) {
            depthSurface_ = nullptr;
            qrDebug::Instance()->Error("qrRenderSurface: Failed to create rendertarget depth buffer");
        }
    }
}

void qrDXRenderSurface::Begin() {
    qrDirectXDevice* owner = qrDirectXDevice::Instance();
    IDirect3DDevice9* device = owner->GetDevice();
    if (!device || !texture_) {
        qrDebug::Instance()->Error("qrRenderSurface: Failed to change rendertarget");
        return;
    }
    ReleaseInterface(savedTarget_);
    // Both getters add a reference, which End releases. The back buffer stands in when the current
    // target cannot be read, so that End has something to return to.
    if (FAILED(device->GetRenderTarget(0, &savedTarget_))) {
        savedTarget_ = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &savedTarget_);
    }
    ReleaseInterface(surface_);
    if (FAILED(texture_->GetSurfaceLevel(0, &surface_)) || FAILED(device->SetRenderTarget(0, surface_))) {
        qrDebug::Instance()->Error("qrRenderSurface: Failed to change rendertarget");
        return;
    }
    // savedDepth_ is filled only when this surface brings its own depth buffer, and End uses it to
    // tell whether there is one to put back.
    if (depthSurface_) {
        ReleaseInterface(savedDepth_);
        if (FAILED(device->GetDepthStencilSurface(&savedDepth_)) ||
            FAILED(device->SetDepthStencilSurface(depthSurface_))) {
            qrDebug::Instance()->Error("qrRenderSurface: Failed to change rendertarget");
            return;
        }
    }
    // The clip areas belong to the target drawn before; this surface clips on its own stencil.
    if (qrStencilMaskStack::Exists()) {
        qrStencilMaskStack::Instance()->Suspend(savedClips_);
        clipsSuspended_ = true;
    }
    // Has to be read before SetViewSize below replaces it with the picture's size.
    owner->GetViewSize(savedViewWidth_, savedViewHeight_);
    owner->PushRenderSurface(this);
    owner->SetViewSize(static_cast<int>(width_), static_cast<int>(height_));
    // Has to follow the target switches above, or it would wipe the picture of the outer target.
    device->Clear(0, nullptr, qrDirectXDevice::GetRenderSurfaceClearFlags(), clearColor_, 1.0f, 0);
    // Colours blend as the drawing code sets them and alpha composes "over" (what is drawn
    // covers its share of what is under it): over its clear the surface then holds its picture
    // premultiplied by alpha, which the device hands back straight to whoever draws the surface,
    // so the picture's translucent pixels keep their colours. Adding the alphas counted
    // translucent parts that overlap twice.
    device->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &savedSeparateAlpha_);
    device->GetRenderState(D3DRS_SRCBLENDALPHA, &savedSourceAlpha_);
    device->GetRenderState(D3DRS_DESTBLENDALPHA, &savedDestinationAlpha_);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    // Drawing alpha 0.5 over alpha 0.5 gives 0.5 x 1 + 0.5 x (1 - 0.5) = 0.75, where plain adding
    // would reach 1.0 and make the overlap opaque.
    device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
}

void qrDXRenderSurface::End() {
    qrDirectXDevice* owner = qrDirectXDevice::Instance();
    IDirect3DDevice9* device = owner->GetDevice();
    if (!device) return;
    // A surface ended inside another one leaves the outer one's alpha composing.
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, savedSeparateAlpha_);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, savedSourceAlpha_);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, savedDestinationAlpha_);
    owner->PopRenderSurface();
    owner->SetViewSize(savedViewWidth_, savedViewHeight_);
    if (!savedTarget_ || FAILED(device->SetRenderTarget(0, savedTarget_)))
        qrDebug::Instance()->Error("qrRenderSurface: Failed to resume rendertarget");
    if (savedDepth_ && FAILED(device->SetDepthStencilSurface(savedDepth_)))
        qrDebug::Instance()->Error("qrRenderSurface: Failed to resume rendertarget");
    ReleaseInterface(surface_);
    ReleaseInterface(savedTarget_);
    ReleaseInterface(savedDepth_);
    // Resumes only what Begin set aside: a stack first created while this surface was being drawn
    // has no saved clips to take back.
    if (clipsSuspended_ && qrStencilMaskStack::Exists()) qrStencilMaskStack::Instance()->Resume(savedClips_);
    clipsSuspended_ = false;
    savedClips_.clear();
}

void qrDXRenderSurface::Release() {
    ReleaseInterface(surface_);
    ReleaseInterface(depthSurface_);
    qrDXTexture::Release();
}

void qrDXRenderSurface::OnDeviceLost() {
    // These surfaces live in the default pool, and Direct3D 9 refuses to reset a device while such
    // resources are still held.
    ReleaseInterface(surface_);
    ReleaseInterface(depthSurface_);
    qrDXTexture::OnDeviceLost();
}

void qrDXRenderSurface::OnDeviceReset() {
    try {
        // Passes the size the last Create settled on, so a larger back buffer after the reset does
        // not make the surface grow.
        Create(width_, height_);
    } catch (const qrHardwareException& failure) {
        qrDebug::Instance()->Error("%s", failure.what());
        return;
    }
    Notify(&qrObserver<qrHardwareResource>::OnResourceRestored, this);
}
