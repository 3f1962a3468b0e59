// Surfaces: texture levels borrow their texture's storage and reference count; back buffers
// own an RGBA8 texture; depth-stencil buffers own a renderbuffer (D24S8 and D24X8 as
// DEPTH24_STENCIL8, D16 as DEPTH_COMPONENT16). A surface of its own gets its storage when it is
// first drawn into or read (one the engine creates, at once): where the window stands in for
// the back buffer, the device's own back buffer and depth-stencil buffer are never needed, and
// the player's start would otherwise clear megabytes of them for nothing. A surface in memory is
// a plain array of pixels and touches neither GL nor a device.
#include "platform/d3d9/GLSurface9.h"

#include <new>

#include "platform/d3d9/GLDevice9.h"
#include "platform/d3d9/GLTexture9.h"

namespace d3d9 {

GLSurface9::GLSurface9(GLTexture9* container) : kind_(Kind::TextureLevel), container_(container) {}

GLSurface9::GLSurface9(GLDevice9* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                       bool ownsDeviceReference)
    : kind_(kind), device_(device), ownsDeviceReference_(ownsDeviceReference), width_(width), height_(height),
      format_(format) {}

GLSurface9* GLSurface9::CreateOwned(GLDevice9* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                                    bool ownsDeviceReference) {
    auto* surface = new GLSurface9(device, kind, width, height, format, ownsDeviceReference);
    if (ownsDeviceReference) device->ResourceCreated(D3DPOOL_DEFAULT, 0);
    return surface;
}

GLSurface9* GLSurface9::CreateInMemory(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool) {
    auto* surface = new (std::nothrow) GLSurface9(nullptr, Kind::InMemory, width, height, format, false);
    if (!surface) return nullptr;
    surface->pool_ = pool;
    try {
        surface->pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        delete surface;
        return nullptr;
    }
    return surface;
}

GLSurface9::~GLSurface9() {
    if (texture_) {
        device_->ForgetTexture(texture_);
        glDeleteTextures(1, &texture_);
    }
    if (renderbuffer_) glDeleteRenderbuffers(1, &renderbuffer_);
    if (ownsDeviceReference_) device_->ResourceDestroyed(D3DPOOL_DEFAULT, 0);
}

bool GLSurface9::HoldsPremultiplied() const {
    return container_ && container_->HoldsPremultiplied();
}

std::uint64_t GLSurface9::ContentVersion() const {
    return container_ ? container_->ContentVersion() : version_;
}

ULONG GLSurface9::AddRef() {
    if (container_) return container_->AddRef();
    return ++references_;
}

ULONG GLSurface9::Release() {
    if (container_) return container_->Release();
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT GLSurface9::GetDevice(IDirect3DDevice9** device) {
    if (container_) return container_->GetDevice(device);
    if (!device || !device_) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

GLuint GLSurface9::ColorTexture() const {
    if (container_) return container_->Name();
    if (!HoldsColor()) return 0;
    if (texture_ == 0) {
        glGenTextures(1, &texture_);
        device_->BindTextureForUpload(texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                     0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    return texture_;
}

GLuint GLSurface9::Renderbuffer() const {
    if (kind_ != Kind::DepthStencil) return 0;
    if (renderbuffer_ == 0) {
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER,
                              format_ == D3DFMT_D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                              static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    }
    return renderbuffer_;
}

D3DFORMAT GLSurface9::Format() const {
    return container_ ? container_->Format() : format_;
}

UINT GLSurface9::Width() const {
    return container_ ? container_->Width() : width_;
}

UINT GLSurface9::Height() const {
    return container_ ? container_->Height() : height_;
}

HRESULT GLSurface9::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    if (container_) return container_->GetLevelDesc(0, desc);
    *desc = D3DSURFACE_DESC{};
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = kind_ == Kind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL
                  : InMemory()                ? 0
                                              : D3DUSAGE_RENDERTARGET;
    desc->Pool = pool_;
    desc->Width = width_;
    desc->Height = height_;
    return D3D_OK;
}

HRESULT GLSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || !InMemory() || locked_) return D3DERR_INVALIDCALL;
    RECT area{};
    if (!LockedArea(rect, width_, height_, area)) return D3DERR_INVALIDCALL;
    locked_ = true;
    locked->Pitch = static_cast<INT>(width_ * 4);
    locked->pBits = pixels_.data() + static_cast<std::size_t>(area.top) * width_ + area.left;
    return D3D_OK;
}

HRESULT GLSurface9::UnlockRect() {
    if (!InMemory() || !locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

} // namespace d3d9
