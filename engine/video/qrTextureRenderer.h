// The end of a video channel's media graph: it receives the graph's frames (see
// dshow::VideoRenderer: decoded on the graph's streaming thread, handed over as BGRA under the
// frame lock) and copies the newest one into a Direct3D texture that video images draw.
// GL lives on the window's thread only, so the copy into the texture happens there
// (CopyNewestFrame, once per new frame); the texture pointer is replaced only there and under
// the frame lock, so that thread reads it without the lock. Leans on qrDirectXDevice for the
// texture and observes it, so a texture the device deletes is forgotten rather than used.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/dshow/VideoRenderer.h"
#include "render/qrHardwareResource.h"

class qrDXTexture;

class qrTextureRenderer : public dshow::VideoRenderer, public qrObserver<qrHardwareResource> {
public:
    qrTextureRenderer() = default;
    ~qrTextureRenderer() override;

    // Window's thread, while the graph connects: keeps the frame size and creates a black
    // texture for it (dynamic where the device has them, else managed; powers of two where the
    // device needs them). Fails when no texture of the engine's video format can be made.
    HRESULT SetMediaType(const dshow::VideoFormat& format) override;

    // After a device reset: a new texture of the same size. The frame held by the renderer is
    // copied into it again at the next CopyNewestFrame, so a paused video shows its picture.
    void RecreateTexture();

    // Window's thread: copies the newest frame into the texture unless it is already there.
    // True when a frame was copied. Without a usable texture (device lost) nothing is copied
    // and the frame waits for the next call.
    bool CopyNewestFrame();

    // Read under the frame lock, or on the window's thread (the texture may be replaced otherwise).
    qrDXTexture* GetTexture() const { return texture_; }
    D3DFORMAT GetTextureFormat() const { return textureFormat_; }

    int GetVideoWidth() const { return videoWidth_; }
    int GetVideoHeight() const { return videoHeight_; }

    // The texture's stored size for a picture: the picture's own size, or with the
    // power-of-two restriction the smallest powers of two (from 2) that hold it.
    static void ComputeTextureSize(int videoWidth, int videoHeight, bool pow2, int& textureWidth,
                                   int& textureHeight);

    void OnResourceDestroyed(qrHardwareResource* resource) override;

private:
    // These run under the frame lock.
    HRESULT CreateTextureLocked();
    void DeleteTextureLocked();
    void ClearTextureLocked();
    DWORD LockFlags() const;

    bool dynamic_ = false;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    int textureWidth_ = 2;
    int textureHeight_ = 2;
    D3DFORMAT textureFormat_ = D3DFMT_UNKNOWN;
    qrDXTexture* texture_ = nullptr;
    // The serial of the frame now in the texture; 0 when none is.
    std::uint64_t copiedSerial_ = 0;
};
