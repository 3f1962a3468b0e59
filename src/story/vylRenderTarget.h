// An off-screen drawing surface of a fixed size: a render surface of the device with the
// projection, viewport and world transform that drawing into it needs, and a quad of its size.
// The page transitions keep one per page; saving renders the stage into one for its pictures.
// Drawing happens between BeginRender and EndRender, with the target's centre as the origin;
// EndRender gives the device back the transforms and viewport it had. After a device reset
// the surface rebuilds itself (empty) and the quad is filled again. Window thread only.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrHardwareResource.h"
#include "render/qrMatrix.h"

class qrDXVertexBuffer;

class vylRenderTarget : public qrObserver<qrHardwareResource> {
public:
    // Without a device, or when the device cannot make a surface (it logs why), the target
    // exists without one: rendering into it does nothing and it has no texture. The surface is
    // no larger than the back buffer unless it is bounded by the texture limits only.
    vylRenderTarget(unsigned width, unsigned height, D3DCOLOR clearColor,
                    qrDXRenderSurface::Bound bound = qrDXRenderSurface::Bound::kBackBuffer);
    ~vylRenderTarget() override;
    vylRenderTarget(const vylRenderTarget&) = delete;
    vylRenderTarget& operator=(const vylRenderTarget&) = delete;

    // Writes the quad's four corners around the origin (nothing when it cannot be locked).
    void BuildQuad();
    // Makes the surface the device's target (cleared with its colour) under an orthographic
    // projection of its size, its used area centred in its texture. The world transform stays
    // the caller's. Nothing unless CanRender.
    void BeginRender();
    // As BeginRender, but the projection's height follows the width and the aspect, and the
    // world transform is identity.
    void BeginRenderAspect(float aspect);
    // Ends the surface, then restores the world transform, the projection and the viewport.
    void EndRender();

    // A device and a surface holding a texture (a reset that could not rebuild it leaves none).
    bool CanRender() const;
    IDirect3DTexture9* GetTexture() const;
    qrDXRenderSurface* GetSurface() const { return surface_; }
    qrDXVertexBuffer* GetQuad() const { return quad_; }
    // Forgets the surface without deleting it: the caller takes it over.
    void DetachSurface();
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }

    // Expires when the target is deleted: whoever keeps a target it does not own (a render
    // queued for the next frame) checks it before drawing.
    std::weak_ptr<const void> GetLifetime() const { return lifetime_; }

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

private:
    // The part of BeginRender after its checks, with the projection's size.
    void Begin(float projectionWidth, float projectionHeight);

    qrDXVertexBuffer* quad_ = nullptr;
    qrDXRenderSurface* surface_ = nullptr;
    qrMatrix savedWorld_;
    qrMatrix savedProjection_;
    D3DVIEWPORT9 savedViewport_{};
    IDirect3DDevice9* device_ = nullptr;
    float width_ = 0.0f;
    float height_ = 0.0f;
    std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};
