// Geometry: vertex bookkeeping, lazy upload with offsets and the mask-range check, and drawing.
#include "render/qrGeometry.h"

#include <algorithm>

#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"

// Keeps the vertices in memory as the master copy and treats the hardware buffer as a replaceable
// copy of them. Edits change the vertices or set flags; Draw and Bind then make a missing buffer,
// upload if the geometry is dirty and bind the stream. Texture and mask offsets are added during
// that upload, so a new offset shows only once the geometry is also marked dirty. The geometry
// owns its buffer, deletes it in Clear, and observes it to learn when it is destroyed or restored
// elsewhere.
qrGeometry::~qrGeometry() {
    Clear();
}

// Forgetting the pointer keeps Clear from deleting the buffer a second time. The vertices stay, so
// MakeBufferOnce can build a replacement from them.
void qrGeometry::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource == buffer_) buffer_ = nullptr;
}

void qrGeometry::OnResourceRestored(qrHardwareResource* resource) {
    (void)resource;
    // The restored buffer must be filled again, so the next Draw or Bind copies every vertex.
    dirty_ = true;
}

bool qrGeometry::CreateBuffer(unsigned count) {
    buffer_ = qrDirectXDevice::Instance()->CreateVertexBuffer(count);
    if (!buffer_) return false;
    buffer_->AddObserver(this);
    vertices_.reserve(count);
    return true;
}

// Without fill the geometry has room but no vertices, and AddVertex can then append up to count of
// them.
bool qrGeometry::Create(unsigned count, bool fill) {
    Clear();
    if (!CreateBuffer(count)) return false;
    if (fill) vertices_.assign(count, qrGeometryVertex{});
    return true;
}

void qrGeometry::Clear() {
    bufferRefused_ = false;
    if (buffer_) {
        qrDXVertexBuffer* buffer = buffer_;
        // The pointer is dropped and the observer removed before the delete, so the buffer's
        // destroyed announcement does not come back into this geometry.
        buffer_ = nullptr;
        buffer->RemoveObserver(this);
        delete buffer;
    }
    vertices_.clear();
}

bool qrGeometry::AddVertex(const qrGeometryVertex& vertex) {
    if (!buffer_ || vertices_.size() >= buffer_->GetVertexCount()) return false;
    vertices_.push_back(vertex);
    return true;
}

// The pointer leads into the vertex array and is valid until vertices are added, cleared or
// rebuilt. Edits made through it need MarkDirty to reach the buffer.
qrGeometryVertex* qrGeometry::GetVertex(unsigned index) {
    return index < vertices_.size() ? &vertices_[index] : nullptr;
}

void qrGeometry::MakeUnitQuad() {
    // The hardware buffer is made when the quad is first drawn (see RestoreBuffer): objects
    // make their quad when built and again when loaded, most of them (groups, canvases, texts)
    // never draw it, and making a buffer costs more than all the rest of loading an image. A
    // buffer already made for four vertices is refilled.
    if (!buffer_ || buffer_->GetVertexCount() != 4) Clear();
    vertices_.clear();
    vertices_.reserve(4);
    static constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : kCorners) {
        const qrVector2 position{corner[0], corner[1]};
        vertices_.push_back(
            qrGeometryVertex::FromPositionUvColor(position, position, qrColor(1, 1, 1, 1), qrVector2{}));
    }
    primitiveType_ = kTriangleFan;
    dirty_ = true;
}

void qrGeometry::BuildFromPoints(const std::vector<qrGeometryVertex>& points, int primitiveType) {
    Clear();
    if (CreateBuffer(static_cast<unsigned>(points.size()))) {
        for (const qrGeometryVertex& point : points) {
            if (!AddVertex(point)) break;
        }
    }
    primitiveType_ = primitiveType;
    dirty_ = true;
}

// A buffer that could not be made is not asked for again at every frame (each refusal logs a
// line); a device reset, or new vertices, try again.
void qrGeometry::MakeBufferOnce() {
    if (buffer_ || bufferRefused_) return;
    RestoreBuffer();
    // Set after RestoreBuffer, which resets the flag itself. An empty geometry does not count as
    // refused, because no buffer was asked for.
    bufferRefused_ = !buffer_ && !vertices_.empty();
}

void qrGeometry::RestoreBuffer() {
    bufferRefused_ = false;
    if (buffer_ || vertices_.empty()) return;
    // Create clears the vertices; the restored buffer is refilled from a copy.
    const std::vector<qrGeometryVertex> kept = vertices_;
    if (!Create(static_cast<unsigned>(kept.size()), false)) {
        // Create has already emptied the array, so the copy goes back even on failure and a later
        // try still has its vertices.
        vertices_ = kept;
        return;
    }
    vertices_ = kept;
    dirty_ = true;
}

void qrGeometry::SetColor(const qrColor& color) {
    for (qrGeometryVertex& vertex : vertices_)
        vertex.color = color;
}

// With left 0.25 and right 0.75, a vertex at x = 0 gets u = 0.25 and one at x = 1 gets 0.75.
// Vertices whose coordinates came from the data keep them.
void qrGeometry::MapTextureRect(const qrRectF& rect) {
    for (qrGeometryVertex& vertex : vertices_) {
        if (!vertex.autoUV) continue;
        vertex.u = vertex.x * (rect.right - rect.left) + rect.left;
        vertex.v = vertex.y * (rect.bottom - rect.top) + rect.top;
    }
}

void qrGeometry::MapMaskRect(const qrRectF& rect) {
    for (qrGeometryVertex& vertex : vertices_) {
        if (!vertex.autoMaskUV) continue;
        vertex.maskU = vertex.x * (rect.right - rect.left) + rect.left;
        vertex.maskV = vertex.y * (rect.bottom - rect.top) + rect.top;
    }
    recheckMaskRange_ = true;
}

void qrGeometry::SetMaskOffsetU(float u) {
    maskOffsetU_ = u;
    recheckMaskRange_ = true;
}

void qrGeometry::SetMaskOffsetV(float v) {
    maskOffsetV_ = v;
    recheckMaskRange_ = true;
}

void qrGeometry::UploadIfDirty() {
    if (!dirty_) return;
    dirty_ = false;
    if (!buffer_) return;
    qrDeviceVertex* out = nullptr;
    const unsigned capacity = buffer_->Lock(&out);
    // Writes stay within what Lock granted; a capacity of 0 copies nothing and also skips Unlock.
    const std::size_t count = std::min<std::size_t>(capacity, vertices_.size());
    if (count > 0) {
        if (recheckMaskRange_) maskOutside_ = false;
        for (std::size_t i = 0; i < count; ++i) {
            const qrGeometryVertex& in = vertices_[i];
            qrDeviceVertex& device = out[i];
            device = qrDeviceVertex{in.x,
                                    in.y,
                                    in.z,
                                    in.color.ToARGB(),
                                    in.u + offsetU_,
                                    in.v + offsetV_,
                                    in.maskU + maskOffsetU_,
                                    in.maskV + maskOffsetV_};
            if (recheckMaskRange_ && !maskOutside_) {
                // The test uses the final coordinate: maskU 1 with an offset of 0.25 gives 1.25,
                // which is outside, while exactly 0 or 1 is inside. One outside vertex settles the
                // answer for the whole mesh.
                maskOutside_ =
                    device.maskU > 1.0f || device.maskU < 0.0f || device.maskV > 1.0f || device.maskV < 0.0f;
            }
        }
    }
    if (capacity > 0) buffer_->Unlock();
    recheckMaskRange_ = false;
}

void qrGeometry::Draw() {
    MakeBufferOnce();
    if (!buffer_ || vertices_.size() < 3 || primitiveType_ == kNone) return;
    UploadIfDirty();
    IDirect3DDevice9* device = buffer_->GetDevice();
    if (!device || !buffer_->Bind(device)) return;
    const UINT count = static_cast<UINT>(vertices_.size());
    switch (primitiveType_) {
    case kTriangleList:
        // Leftover vertices form no triangle: 7 vertices draw 2.
        if (count / 3 > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count / 3);
        break;
    case kTriangleStrip:
    case kTriangleFan:
        // Each vertex after the second adds a triangle, so the four of a unit quad draw 2. The
        // check for fewer than 3 above keeps this unsigned subtraction from wrapping.
        device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveType_), 0, count - 2);
        break;
    default:
        break;
    }
}

bool qrGeometry::Bind() {
    MakeBufferOnce();
    if (!buffer_ || buffer_->GetVertexCount() == 0) return false;
    UploadIfDirty();
    return buffer_->Bind(buffer_->GetDevice());
}

// Neither uploads nor binds, so Bind must have succeeded first. The range is passed on unchecked.
void qrGeometry::DrawPrimitives(int primitiveType, unsigned startVertex, unsigned primitiveCount) {
    if (!buffer_ || buffer_->GetVertexCount() == 0) return;
    IDirect3DDevice9* device = buffer_->GetDevice();
    if (device)
        device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitiveType), startVertex, primitiveCount);
}
