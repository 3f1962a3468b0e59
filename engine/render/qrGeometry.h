// The mesh of a scene object: CPU vertices in object space, a primitive type, texture and mask
// coordinate offsets, and one vertex buffer the vertices are copied into when they changed.
// Every object draws its quad or shape through one; so do transition meshes and clip masks.
// The buffer's capacity is fixed when it is created; vertices beyond it are not appended.
#pragma once

#include <vector>

#include "core/qrMath.h"
#include "render/qrGeometryVertex.h"
#include "render/qrHardwareResource.h"

class qrDXVertexBuffer;

class qrGeometry : public qrObserver<qrHardwareResource> {
public:
    // D3DPRIMITIVETYPE values; 0 is never drawn.
    enum PrimitiveType { kNone = 0, kTriangleList = 4, kTriangleStrip = 5, kTriangleFan = 6 };

    qrGeometry() = default;
    ~qrGeometry() override;
    qrGeometry(const qrGeometry&) = delete;
    qrGeometry& operator=(const qrGeometry&) = delete;

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

    // A buffer for `count` vertices (false when the device cannot make one); with `fill`,
    // `count` default vertices.
    bool Create(unsigned count, bool fill);
    // Deletes the buffer and every vertex.
    void Clear();
    // Appends while there is a buffer with room; false otherwise.
    bool AddVertex(const qrGeometryVertex& vertex);
    qrGeometryVertex* GetVertex(unsigned index);
    unsigned GetVertexCount() const { return static_cast<unsigned>(vertices_.size()); }
    const std::vector<qrGeometryVertex>& GetVertices() const { return vertices_; }

    // Four white vertices on the unit square (0,0) (1,0) (1,1) (0,1) as a fan, UV = position.
    // Its buffer is made when it is first drawn or bound.
    void MakeUnitQuad();
    // The points of a shape in order (as far as a buffer of their count holds them).
    void BuildFromPoints(const std::vector<qrGeometryVertex>& points, int primitiveType);
    // For a geometry with vertices and no buffer (a unit quad not drawn yet, or one whose
    // buffer went with a device reset): a new buffer, refilled. Nothing when one exists.
    void RestoreBuffer();
    void MarkDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }

    // Every vertex takes the colour; the caller marks the geometry dirty.
    void SetColor(const qrColor& color);
    // Automatic coordinates from the position: u = x * (right - left) + left, v likewise.
    // Neither marks the geometry dirty.
    void MapTextureRect(const qrRectF& rect);
    void MapMaskRect(const qrRectF& rect);

    void SetPrimitiveType(int type) { primitiveType_ = type; }
    int GetPrimitiveType() const { return primitiveType_; }
    void SetUVOffset(float u, float v) {
        offsetU_ = u;
        offsetV_ = v;
    }
    float GetUVOffsetU() const { return offsetU_; }
    float GetUVOffsetV() const { return offsetV_; }
    // Store the offset and recheck the mask range at the next upload (not dirty).
    void SetMaskOffsetU(float u);
    void SetMaskOffsetV(float v);
    float GetMaskOffsetU() const { return maskOffsetU_; }
    float GetMaskOffsetV() const { return maskOffsetV_; }
    // After an upload that rechecked the range: some mask coordinate lies outside 0..1.
    bool IsMaskOutside() const { return maskOutside_; }

    // Uploads when dirty and draws the primitives; textures, transforms and states are the
    // caller's. Nothing for type 0, no buffer (none can be made) or fewer than 3 vertices.
    void Draw();
    // Uploads when dirty and sets the vertex format and stream 0, for callers that issue their
    // own draw calls. False without a buffer (or an empty one) or when the stream is refused.
    bool Bind();
    void DrawPrimitives(int primitiveType, unsigned startVertex, unsigned primitiveCount);

    qrDXVertexBuffer* GetBuffer() const { return buffer_; }

private:
    bool CreateBuffer(unsigned count);
    // RestoreBuffer for drawing, tried once until the vertices or the device change.
    void MakeBufferOnce();
    // Copies the vertices into the buffer when they changed since the last copy.
    void UploadIfDirty();

    std::vector<qrGeometryVertex> vertices_;
    int primitiveType_ = kNone;
    float offsetU_ = 0.0f;
    float offsetV_ = 0.0f;
    float maskOffsetU_ = 0.0f;
    float maskOffsetV_ = 0.0f;
    qrDXVertexBuffer* buffer_ = nullptr;
    bool maskOutside_ = false;
    bool dirty_ = false;
    bool recheckMaskRange_ = false;
    bool bufferRefused_ = false; // the last try to make the buffer failed
};
