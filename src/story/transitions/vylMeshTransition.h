// The page transitions drawn as a small textured mesh rebuilt every frame (page turns, page
// flips, gradient wipes): the mesh lives in a device vertex buffer whose positions are stage
// pixels and whose texture coordinates point into the captured outgoing page (the page's size
// over its texture's size, which may be larger). A device reset rebuilds the buffer empty; the
// mesh is written again then. Leans on the device layer's vertex buffers and sampler states.
#pragma once

#include "core/qrMath.h"
#include "platform/d3d9/d3d9.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrHardwareResource.h"
#include "story/transitions/vylPageTransition.h"

class vylMeshTransition : public vylPageTransition, public qrObserver<qrHardwareResource> {
public:
    explicit vylMeshTransition(int flags);
    ~vylMeshTransition() override;

    // The time advances, then the mesh follows it.
    void Update(float dt) override;
    // The outgoing page as a triangle strip of the whole mesh (nothing without a mesh).
    void Render() override;
    void Layout() override { BuildMesh(); }
    // Also takes the page's size and its texture's size from the target's surface (all 0
    // without one), and the page rectangle (0, 0, W, H).
    void CaptureFirstPage(vylRenderTarget* target) override;
    // Writes every vertex for the current time; nothing when the buffer cannot be locked.
    virtual void BuildMesh() = 0;

    // A buffer of `count` vertices replaces the old one (only with a device); the vertex count
    // is 0 when it could not be made.
    void CreateVertexBuffer(int count);
    // A stage position as texture coordinates of the captured page; (0, 0) without a texture.
    qrVector2 TextureCoord(float x, float y) const;

    qrDXVertexBuffer* GetVertexBuffer() const { return buffer_; }
    int GetVertexCount() const { return count_; }
    float GetPageWidth() const { return pageWidth_; }
    float GetPageHeight() const { return pageHeight_; }

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

protected:
    // The captured page's size and its texture's size; the page rectangle follows.
    void SetPageSize(float width, float height, float textureWidth, float textureHeight);
    // A vertex at a stage position with its colour and the texture coordinates of that position.
    qrDeviceVertex Vertex(float x, float y, D3DCOLOR color) const;
    // Every vertex takes the texture coordinates of its position.
    void MapToPage(qrDeviceVertex* vertices, int count) const;
    // Fills the buffer from the front of `vertices` (at most the buffer's count).
    void WriteVertices(const qrDeviceVertex* vertices, int count);
    // A device and a buffer with vertices: something to draw.
    bool CanDraw() const { return device_ && buffer_ && count_ > 0; }
    IDirect3DDevice9* GetDevice() const { return device_; }
    void SetStageTexture(const qrTexture* page) const;

    // While it lives sampler 0 is clamped; at the end its addressing modes are given back and
    // stage 0 holds no texture, as the scene's own draws leave it.
    class DrawScope {
    public:
        explicit DrawScope(IDirect3DDevice9* device);
        ~DrawScope();
        DrawScope(const DrawScope&) = delete;
        DrawScope& operator=(const DrawScope&) = delete;

    private:
        IDirect3DDevice9* device_;
        DWORD addressU_ = D3DTADDRESS_WRAP;
        DWORD addressV_ = D3DTADDRESS_WRAP;
    };

    // The page rectangle: left, top, right, bottom.
    float x0_ = 0.0f, y0_ = 0.0f, x1_ = 0.0f, y1_ = 0.0f;

private:
    void DeleteBuffer();

    IDirect3DDevice9* device_ = nullptr;
    qrDXVertexBuffer* buffer_ = nullptr; // owned, observed
    int count_ = 0;
    float pageWidth_ = 0.0f;
    float pageHeight_ = 0.0f;
    float textureWidth_ = 0.0f;
    float textureHeight_ = 0.0f;
};
