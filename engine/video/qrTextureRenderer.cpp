// Texture creation for a video's frame size and the per-frame copy. Frames come as opaque
// BGRA rows, top row first, which is X8R8G8B8 in memory: a frame is loaded into the texture as it is.
#include "video/qrTextureRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/qrDebug.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"

namespace {

int PowerOfTwoFrom2(int size) {
    int power = 2;
    while (power < size)
        power *= 2;
    return power;
}

} // namespace

qrTextureRenderer::~qrTextureRenderer() {
    // Graphs release their renderer only after their streaming thread has ended.
    DeleteTextureLocked();
}

void qrTextureRenderer::ComputeTextureSize(int videoWidth, int videoHeight, bool pow2, int& textureWidth,
                                           int& textureHeight) {
    textureWidth = pow2 ? PowerOfTwoFrom2(videoWidth) : videoWidth;
    textureHeight = pow2 ? PowerOfTwoFrom2(videoHeight) : videoHeight;
}

HRESULT qrTextureRenderer::SetMediaType(const dshow::VideoFormat& format) {
    const HRESULT kept = VideoRenderer::SetMediaType(format);
    if (FAILED(kept)) return kept;
    const std::lock_guard<VideoRenderer> lock(*this);
    videoWidth_ = std::abs(format.width);
    videoHeight_ = std::abs(format.height);
    ComputeTextureSize(videoWidth_, videoHeight_, qrDirectXDevice::Instance()->IsPow2Restricted(),
                       textureWidth_, textureHeight_);
    DeleteTextureLocked();
    return CreateTextureLocked();
}

void qrTextureRenderer::RecreateTexture() {
    const std::lock_guard<VideoRenderer> lock(*this);
    if (videoWidth_ <= 0 || videoHeight_ <= 0) return;
    DeleteTextureLocked();
    CreateTextureLocked();
}

HRESULT qrTextureRenderer::CreateTextureLocked() {
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    const auto width = static_cast<unsigned>(textureWidth_);
    const auto height = static_cast<unsigned>(textureHeight_);
    dynamic_ = device->SupportsDynamicTextures();
    if (dynamic_) {
        texture_ = device->CreateTexture(width, height, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
        if (!texture_) dynamic_ = false;
    }
    if (!texture_) texture_ = device->CreateTexture(width, height, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
    copiedSerial_ = 0;
    if (!texture_) {
        qrDebug::Instance()->Error("Could not create D3D texture");
        return E_UNEXPECTED;
    }
    texture_->AddObserver(this);

    D3DSURFACE_DESC desc;
    const HRESULT described = texture_->GetTexture()->GetLevelDesc(0, &desc);
    if (FAILED(described)) {
        qrDebug::Instance()->Error("Could not get level Description of D3DX texture!");
        return described;
    }
    textureFormat_ = desc.Format;
    if (textureFormat_ != D3DFMT_X8R8G8B8) {
        qrDebug::Instance()->Error("Texture is format we can't handle!");
        return dshow::VFW_E_TYPE_NOT_ACCEPTED;
    }
    ClearTextureLocked();
    return S_OK;
}

void qrTextureRenderer::DeleteTextureLocked() {
    if (!texture_) return;
    // Not observed any more: its destruction must not call back into us under the lock.
    texture_->RemoveObserver(this);
    delete texture_;
    texture_ = nullptr;
    copiedSerial_ = 0;
}

DWORD qrTextureRenderer::LockFlags() const {
    return dynamic_ ? D3DLOCK_DISCARD : 0;
}

void qrTextureRenderer::ClearTextureLocked() {
    IDirect3DTexture9* texture = texture_->GetTexture();
    D3DLOCKED_RECT locked;
    const RECT area{0, 0, videoWidth_, videoHeight_};
    if (FAILED(texture->LockRect(0, &locked, &area, LockFlags()))) return;
    auto* row = static_cast<std::uint8_t*>(locked.pBits);
    for (int y = 0; y < videoHeight_; ++y, row += locked.Pitch)
        std::memset(row, 0, static_cast<std::size_t>(videoWidth_) * 4);
    texture->UnlockRect(0);
}

// The texture is replaced only on this thread, so the copy needs no frame lock: the streaming
// thread hands over the next frame meanwhile instead of waiting for the upload. The frame goes
// into the texture straight from the renderer's buffer, with no copy to lock on the way.
bool qrTextureRenderer::CopyNewestFrame() {
    std::uint64_t serial = 0;
    const std::uint8_t* frame = TakeNewestFrame(serial);
    if (!frame || serial == copiedSerial_) return false;
    IDirect3DTexture9* texture = texture_ ? texture_->GetTexture() : nullptr;
    if (!texture) return false;

    const dshow::VideoFormat format = GetFormat();
    const RECT area{0, 0, std::min(format.width, videoWidth_), std::min(format.height, videoHeight_)};
    IDirect3DSurface9* level = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &level))) return false;
    const HRESULT loaded =
        D3DXLoadSurfaceFromMemory(level, nullptr, &area, frame, D3DFMT_X8R8G8B8,
                                  static_cast<UINT>(GetFramePitch()), nullptr, &area, D3DX_FILTER_NONE, 0);
    level->Release();
    if (FAILED(loaded)) return false;
    copiedSerial_ = serial;
    return true;
}

void qrTextureRenderer::OnResourceDestroyed(qrHardwareResource* resource) {
    const std::lock_guard<VideoRenderer> lock(*this);
    if (resource != texture_) return;
    texture_ = nullptr;
    copiedSerial_ = 0;
}
