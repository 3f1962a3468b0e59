// A Direct3D texture over a GL texture (RGBA8 storage, uploaded as BGRA, so A8R8G8B8 bytes go
// in as they are; X8R8G8B8 reads alpha as 1). Only level 0 has storage: the engine samples no
// mip levels. Dynamic and managed textures can be locked; their bytes live in a CPU copy that
// is uploaded on unlock, or, when another thread (the video decoder) unlocked it, the next time
// the window's thread binds the texture. A managed texture has that copy from its first lock
// on; one that was filled can be locked first on the window's thread only (the copy is read
// back from GL).
//
// A render-target texture with alpha holds its colour premultiplied by that alpha: it is what
// drawing into it leaves when the draws blend "over" (colour by source alpha and its inverse,
// alpha by ONE and INVSRCALPHA, as the engine's render surfaces set them) from a clear, and only
// so does a picture composed there keep the colours of its translucent parts when it is drawn in
// turn. Every other way in and out hides it: the stages sample the texture straight, a read-back
// gives it straight, a clear or an upload stores its straight colour premultiplied. Draws blend as
// they are set: one that writes straight colour into the texture (blending off) is not converted.
#pragma once

#include <mutex>
#include <vector>

#include "platform/d3d9/GLCommon.h"
#include "platform/d3d9/GLSurface9.h"

namespace d3d9 {

class GLDevice9;

class GLTexture9 final : public RefCounted<IDirect3DTexture9> {
public:
    GLTexture9(GLDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
               D3DPOOL pool);
    ~GLTexture9() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return levels_; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // The GL texture, given its storage first if it has none yet (window thread).
    GLuint Name() const;
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    D3DFORMAT Format() const { return format_; }
    DWORD Usage() const { return usage_; }
    // Whether its texels hold premultiplied colour (a render target's with alpha; see above).
    bool HoldsPremultiplied() const {
        return (usage_ & D3DUSAGE_RENDERTARGET) != 0 && format_ != D3DFMT_X8R8G8B8;
    }
    D3DPOOL Pool() const { return pool_; }
    GLDevice9* Device() const { return device_; }
    // Any thread: changes whenever the texture is written (see NextContentVersion).
    std::uint64_t ContentVersion() const { return version_.load(std::memory_order_acquire); }

    // Window thread: uploads what another thread unlocked since the last upload.
    void UploadPending();
    bool HasPendingUpload() const { return pending_.load(std::memory_order_acquire); }
    // Window thread: replaces level 0 with `pixels` (0xAARRGGBB, rows top first, tightly packed).
    void Fill(const std::uint32_t* pixels);
    // The same from bytes R, G, B, A per pixel (as image decoders give them), uploaded as they are.
    void FillRGBA(const std::uint8_t* rgba);
    // Window thread: replaces the part `area` (inside level 0) with `pixels` (0xAARRGGBB, rows
    // top first, as wide as the area).
    void FillRect(const RECT& area, const std::uint32_t* pixels);
    // Window thread: the same from rows `pitch` bytes apart, uploaded straight from them. The
    // lock copy is dropped rather than brought up to date, so a frame is copied once; the next
    // lock reads the texture back, and so must be taken on the window's thread. False while the
    // texture is locked.
    bool LoadRect(const RECT& area, const std::uint8_t* bytes, std::size_t pitch);

private:
    bool Lockable() const { return (usage_ & D3DUSAGE_DYNAMIC) || pool_ != D3DPOOL_DEFAULT; }
    // Level 0's storage, from `pixels` (or cleared when null), with the texture bound for upload.
    void MakeStorage(GLenum format, GLenum type, const void* pixels) const;
    void UploadRows(UINT top, UINT bottom);
    // Window thread, after ContentWritten: the part `area` of level 0 from rows `pitch` bytes
    // apart, 4 bytes a pixel in the order of A8R8G8B8.
    void UploadArea(const RECT& area, const void* bytes, std::size_t pitch);
    std::size_t ShadowSize() const { return static_cast<std::size_t>(width_) * height_ * 4; }
    bool MakeShadow();
    // Window thread, before GL storage is written: a new version, and the device draws what it
    // holds back that reads the old content.
    void ContentWritten();

    GLDevice9* device_;
    UINT width_;
    UINT height_;
    UINT levels_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    GLuint name_ = 0;
    mutable bool hasStorage_ = false;
    GLSurface9 level0_;

    // Both guarded by lockMutex_.
    std::vector<std::uint8_t> shadow_;
    bool filled_ = false;
    std::mutex lockMutex_;
    bool locked_ = false;
    RECT lockedRect_;
    std::atomic<bool> pending_{false};
    std::atomic<std::uint64_t> version_{NextContentVersion()};
};

} // namespace d3d9
