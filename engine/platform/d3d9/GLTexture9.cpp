// Textures: 8-bit RGBA storage filled from BGRA bytes (the A8R8G8B8 layout in memory), with
// alpha swizzled to one for X8R8G8B8. Textures filled from the CPU leave the channel order of
// the storage to the driver (an unsized internal format), so it can keep the bytes in the order
// they are uploaded in: Mesa then copies a frame instead of swizzling every texel, a tenth of
// the time for a video frame. Locks work on a CPU copy guarded by a mutex, so the video
// thread can fill a frame while the window's thread draws the previous one. Only dynamic
// textures have that copy from the start; a managed one gets it at its first lock: pictures and
// glyph sheets are filled without a lock, and a copy kept of each would double what they take.
// A load from memory (video frames) drops the copy instead of writing every frame into it too.
// A texture that is neither a render target nor dynamic gets its GL storage when first used:
// a picture filled whole at once is then uploaded as the storage is made, in its own channel
// order, where making the storage first would have the driver clear it only to be overwritten.
// Pixels uploaded into a render target are premultiplied on the way, as its texels are kept.
#include "platform/d3d9/GLTexture9.h"

#include <algorithm>

#include "platform/d3d9/GLDevice9.h"

namespace d3d9 {

GLTexture9::GLTexture9(GLDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                       D3DPOOL pool)
    : device_(device), width_(width), height_(height), levels_(levels), usage_(usage), format_(format),
      pool_(pool), level0_(this) {
    glGenTextures(1, &name_);
    device_->BindTextureForUpload(name_);
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC))
        MakeStorage(GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (format == D3DFMT_X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (usage & D3DUSAGE_DYNAMIC) shadow_.assign(ShadowSize(), 0);
    device_->ResourceCreated(pool_, static_cast<std::uint64_t>(width) * height * 4);
}

// With the texture bound for upload.
void GLTexture9::MakeStorage(GLenum format, GLenum type, const void* pixels) const {
    const GLint storage = (usage_ & D3DUSAGE_RENDERTARGET) ? GL_RGBA8 : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, storage, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), 0,
                 format, type, pixels);
    hasStorage_ = true;
}

GLuint GLTexture9::Name() const {
    if (!hasStorage_) {
        device_->BindTextureForUpload(name_);
        MakeStorage(GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    return name_;
}

GLTexture9::~GLTexture9() {
    device_->ForgetTexture(name_);
    glDeleteTextures(1, &name_);
    device_->ResourceDestroyed(pool_, static_cast<std::uint64_t>(width_) * height_ * 4);
}

HRESULT GLTexture9::GetDevice(IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT GLTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels_) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Width = std::max(1u, width_ >> level);
    desc->Height = std::max(1u, height_ >> level);
    return D3D_OK;
}

HRESULT GLTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!surface || level != 0) return D3DERR_INVALIDCALL;
    AddRef();
    *surface = &level0_;
    return D3D_OK;
}

HRESULT GLTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || level != 0 || !Lockable()) return D3DERR_INVALIDCALL;
    RECT area{};
    if (!LockedArea(rect, width_, height_, area)) return D3DERR_INVALIDCALL;
    lockMutex_.lock();
    if (locked_ || !MakeShadow()) {
        lockMutex_.unlock();
        return D3DERR_INVALIDCALL;
    }
    locked_ = true;
    lockedRect_ = area;
    locked->Pitch = static_cast<INT>(width_ * 4);
    locked->pBits = shadow_.data() + (static_cast<std::size_t>(area.top) * width_ + area.left) * 4;
    return D3D_OK;
}

HRESULT GLTexture9::UnlockRect(UINT level) {
    if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (device_->OnDeviceThread()) {
        UploadRows(static_cast<UINT>(lockedRect_.top), static_cast<UINT>(lockedRect_.bottom));
    } else {
        version_.store(NextContentVersion(), std::memory_order_release);
        pending_.store(true, std::memory_order_release);
    }
    lockMutex_.unlock();
    return D3D_OK;
}

// Under the lock mutex. The copy starts as the texture's bytes: zero for one nothing has filled
// yet, else read back from GL, which only the window's thread may do.
bool GLTexture9::MakeShadow() {
    if (!shadow_.empty()) return true;
    if (!filled_) {
        shadow_.assign(ShadowSize(), 0);
        return true;
    }
    if (!device_->OnDeviceThread()) return false;
    shadow_.resize(ShadowSize());
    device_->BindTextureForUpload(Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, shadow_.data());
    return true;
}

void GLTexture9::UploadPending() {
    // A frame being written right now is taken at the next draw instead of waiting for it.
    if (!lockMutex_.try_lock()) return;
    if (pending_.exchange(false, std::memory_order_acq_rel)) UploadRows(0, height_);
    lockMutex_.unlock();
}

void GLTexture9::ContentWritten() {
    version_.store(NextContentVersion(), std::memory_order_release);
    device_->TextureWritten();
}

void GLTexture9::UploadRows(UINT top, UINT bottom) {
    ContentWritten();
    UploadArea(RECT{0, static_cast<LONG>(top), static_cast<LONG>(width_), static_cast<LONG>(bottom)},
               shadow_.data() + static_cast<std::size_t>(top) * width_ * 4, std::size_t{width_} * 4);
}

void GLTexture9::UploadArea(const RECT& area, const void* bytes, std::size_t pitch) {
    device_->BindTextureForUpload(Name());
    const auto width = static_cast<std::size_t>(area.right - area.left);
    std::vector<std::uint32_t> premultiplied;
    if (HoldsPremultiplied()) {
        const auto height = static_cast<std::size_t>(area.bottom - area.top);
        premultiplied.resize(width * height);
        for (std::size_t y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(bytes) + y * pitch);
            std::transform(row, row + width, premultiplied.begin() + static_cast<std::ptrdiff_t>(y * width),
                           PremultipliedPixel);
        }
        bytes = premultiplied.data();
        pitch = width * 4;
    }
    if (pitch != width * 4) glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    glTexSubImage2D(GL_TEXTURE_2D, 0, area.left, area.top, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(area.bottom - area.top), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    bytes);
    if (pitch != width * 4) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GLTexture9::Fill(const std::uint32_t* pixels) {
    FillRect(RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)}, pixels);
}

void GLTexture9::FillRect(const RECT& area, const std::uint32_t* pixels) {
    ContentWritten();
    const auto width = static_cast<std::size_t>(area.right - area.left);
    const auto height = static_cast<std::size_t>(area.bottom - area.top);
    {
        std::lock_guard<std::mutex> guard(lockMutex_);
        filled_ = true;
        for (std::size_t y = 0; y < height && !shadow_.empty(); ++y)
            std::copy_n(reinterpret_cast<const std::uint8_t*>(pixels + y * width), width * 4,
                        shadow_.data() + ((static_cast<std::size_t>(area.top) + y) * width_ + area.left) * 4);
    }
    UploadArea(area, pixels, width * 4);
}

bool GLTexture9::LoadRect(const RECT& area, const std::uint8_t* bytes, std::size_t pitch) {
    {
        // A lock holds the mutex until its unlock, on whichever thread took it.
        std::unique_lock<std::mutex> guard(lockMutex_, std::try_to_lock);
        if (!guard.owns_lock()) return false;
        // What another thread unlocked lands first: the area may cover only part of it.
        if (pending_.exchange(false, std::memory_order_acq_rel)) UploadRows(0, height_);
        filled_ = true;
        std::vector<std::uint8_t>().swap(shadow_);
    }
    ContentWritten();
    UploadArea(area, bytes, pitch);
    return true;
}

void GLTexture9::FillRGBA(const std::uint8_t* rgba) {
    if (HoldsPremultiplied()) {
        // Through the upload that premultiplies.
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(width_) * height_);
        for (std::size_t i = 0; i < argb.size(); ++i)
            argb[i] = std::uint32_t{rgba[i * 4 + 3]} << 24 | std::uint32_t{rgba[i * 4]} << 16 |
                      std::uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
        Fill(argb.data());
        return;
    }
    ContentWritten();
    {
        std::lock_guard<std::mutex> guard(lockMutex_);
        filled_ = true;
        for (std::size_t i = 0; i < shadow_.size(); i += 4) {
            shadow_[i + 0] = rgba[i + 2];
            shadow_[i + 1] = rgba[i + 1];
            shadow_[i + 2] = rgba[i + 0];
            shadow_[i + 3] = rgba[i + 3];
        }
    }
    device_->BindTextureForUpload(name_);
    if (!hasStorage_) {
        MakeStorage(GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                    GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

} // namespace d3d9
