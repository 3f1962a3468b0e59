// A Direct3D surface over GL storage: a texture's level 0 (lives and counts references with
// its texture), the device's back buffer (a colour texture the device owns, holding the picture
// whenever the window cannot) or a depth-stencil buffer (a renderbuffer); or a surface in the
// process's memory (system-memory and scratch pools), which a render target's pixels are copied
// into and which, needing no GL, may be read and written on any thread. Only surfaces in memory
// may be locked, as Direct3D refuses it for default-pool targets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/GLCommon.h"

namespace d3d9 {

class GLDevice9;
class GLTexture9;

class GLSurface9 final : public IDirect3DSurface9 {
public:
    enum class Kind { TextureLevel, BackBuffer, DepthStencil, InMemory };

    // The level-0 surface of a texture.
    explicit GLSurface9(GLTexture9* container);
    // A back buffer (colour) or depth-stencil buffer of its own; `ownsDeviceReference` is false
    // for the device's implicit surfaces (the device holds them, not the other way round).
    static GLSurface9* CreateOwned(GLDevice9* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
                                   bool ownsDeviceReference);
    // A surface of 32-bit pixels in memory, belonging to no device; null when they cannot be had.
    static GLSurface9* CreateInMemory(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool);
    ~GLSurface9() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    Kind GetKind() const { return kind_; }
    // Whether the surface holds colour GL can draw into and read: a texture level or a back buffer.
    bool HoldsColor() const { return kind_ == Kind::TextureLevel || kind_ == Kind::BackBuffer; }
    bool InMemory() const { return kind_ == Kind::InMemory; }
    // The pixels of a surface in memory, rows top first as A8R8G8B8 words; null for the others.
    std::uint32_t* Pixels() { return InMemory() ? pixels_.data() : nullptr; }
    // The GL colour texture behind a colour surface, 0 for a depth-stencil buffer; and the
    // renderbuffer behind a depth-stencil buffer, 0 for a colour surface. A surface of its own
    // gets its storage here, on first use (window thread).
    GLuint ColorTexture() const;
    GLuint Renderbuffer() const;
    bool HasStencil() const { return format_ == D3DFMT_D24S8; }
    UINT Width() const;
    UINT Height() const;
    D3DFORMAT Format() const;
    GLTexture9* Container() const { return container_; }
    // A render-target texture's level: its pixels hold premultiplied colour.
    bool HoldsPremultiplied() const;
    // A texture level has its texture's version; a surface of its own keeps the one it was
    // made with (what is drawn into it is drawn by the frames that use it).
    std::uint64_t ContentVersion() const;

private:
    GLSurface9(GLDevice9* device, Kind kind, UINT width, UINT height, D3DFORMAT format,
               bool ownsDeviceReference);

    Kind kind_;
    GLTexture9* container_ = nullptr;
    GLDevice9* device_ = nullptr;
    bool ownsDeviceReference_ = false;
    std::atomic<ULONG> references_{1};
    UINT width_ = 0;
    UINT height_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    D3DPOOL pool_ = D3DPOOL_DEFAULT;
    std::vector<std::uint32_t> pixels_;
    bool locked_ = false;
    mutable GLuint texture_ = 0;
    mutable GLuint renderbuffer_ = 0;
    std::uint64_t version_ = NextContentVersion();
};

} // namespace d3d9
