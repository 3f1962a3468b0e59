// The primitive batch: shapes become runs over one vertex array, uploaded once and drawn run by
// run with depth testing off; textured runs clamp their coordinates.
#include "render/qrPrimitiveBatch.h"

#include <array>
#include <cmath>

#include "render/qrDXTexture.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"
#include "render/qrGeometry.h"

namespace {

// Collects shapes between Begin and a drawing call, then sends them to the device with one upload.
// Each shape appends its vertices to a shared array and records a run with its primitive type and
// counts; Flush walks the runs in the order they were added, so later shapes cover earlier ones.
// Draw and DrawTransformed set a world transform around Flush, while End uses the one already on
// the device. Flushing closes the batch, and shapes are ignored until the next Begin. Several
// shape methods share one scratch array, whose contents last only until the next of them runs.
constexpr float kFullTurn = 6.2831855f;

qrVector2 ToVector(const qrPoint& point) {
    return qrVector2{static_cast<float>(point.x), static_cast<float>(point.y)};
}

// Clockwise from the top left when y grows downward. As a fan this gives the triangles 0-1-2 and
// 0-2-3, which together cover the rectangle.
std::array<qrVector2, 4> RectCorners(float x, float y, float w, float h) {
    return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

} // namespace

qrPrimitiveBatch::~qrPrimitiveBatch() {
    Reset();
}

// ---------------------------------------------------------------- life cycle

// A batch begun every frame with the same capacity keeps its buffer: creating a buffer (and its
// storage) per frame would cost more than the shapes themselves.
bool qrPrimitiveBatch::Begin(IDirect3DDevice9* device, unsigned capacity) {
    // Reuse needs a buffer that still holds its Direct3D object, the same device and exactly the
    // same capacity. Anything else discards the old buffer and asks for a new one.
    const bool reuse = buffer_ && buffer_->GetBuffer() && device && device == device_ &&
                       buffer_->GetVertexCount() == capacity;
    if (reuse) {
        vertices_.clear();
    } else {
        Reset();
        device_ = device;
        buffer_ = qrDirectXDevice::Instance()->CreateVertexBuffer(capacity);
        if (buffer_) buffer_->AddObserver(this);
    }
    runs_.clear();
    vertices_.reserve(capacity);
    // When this is false the shape methods and Flush do nothing, so a caller may ignore the result
    // and simply get no drawing.
    ready_ = device_ && buffer_ && buffer_->GetVertexCount() > 0;
    return ready_;
}

void qrPrimitiveBatch::Reset() {
    if (buffer_) {
        qrDXVertexBuffer* buffer = buffer_;
        // Cleared and unobserved before the delete, so the buffer's own announcement finds nothing
        // left to update here.
        buffer_ = nullptr;
        buffer->RemoveObserver(this);
        delete buffer;
    }
    device_ = nullptr;
    vertices_.clear();
}

// After this Fits refuses further shapes and Flush draws nothing, until Begin makes a new buffer.
void qrPrimitiveBatch::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource == buffer_) buffer_ = nullptr;
}

void qrPrimitiveBatch::Draw() {
    const qrVector2 offset =
        qrDirectXDevice::Exists() ? qrDirectXDevice::Instance()->GetPixelOffset() : qrVector2{};
    qrMatrix world;
    D3DXMatrixTranslation(&world, offset.x, offset.y, 0.0f);
    DrawWithStates(world);
}

// For shapes given in another space, such as the object-space lines of AddGeometryOutline. The
// pixel offset is not added; a caller who wants it puts it into the matrix.
void qrPrimitiveBatch::DrawTransformed(const qrMatrix& world) {
    DrawWithStates(world);
}

void qrPrimitiveBatch::End() {
    Flush();
}

void qrPrimitiveBatch::DrawWithStates(const qrMatrix& world) {
    if (!device_) {
        // Without a device Flush draws nothing but still closes the batch.
        Flush();
        return;
    }
    D3DMATRIX previous;
    device_->GetTransform(D3DTS_WORLD, &previous);
    device_->SetTransform(D3DTS_WORLD, &world);
    // Both smoothing states are off for the batch and put back afterwards, so the scene drawn next
    // keeps its own settings.
    DWORD antialiasedLines = 0, multisample = 0;
    device_->GetRenderState(D3DRS_ANTIALIASEDLINEENABLE, &antialiasedLines);
    device_->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &multisample);
    device_->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
    device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    Flush();
    device_->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, antialiasedLines);
    device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, multisample);
    device_->SetTransform(D3DTS_WORLD, &previous);
}

void qrPrimitiveBatch::Flush() {
    if (!ready_) return;
    // Cleared before the buffer is checked, so a batch is closed even when it cannot be drawn, and
    // a second End draws nothing.
    ready_ = false;
    if (!buffer_ || !buffer_->GetBuffer() || !device_) return;
    buffer_->UploadVertices(vertices_);

    DWORD zEnable = 0, zWrite = 0;
    device_->GetRenderState(D3DRS_ZENABLE, &zEnable);
    device_->GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Runs without a texture expect stage 0 to be empty. Textured runs set theirs and clear it
    // again, and the texture bound before the batch is not restored.
    device_->SetTexture(0, nullptr);
    buffer_->Bind(device_);

    UINT start = 0;
    for (const qrPrimitiveRun& run : runs_) {
        const auto type = static_cast<D3DPRIMITIVETYPE>(run.primitiveType);
        // The run holds a plain pointer, so the texture must outlive the batch. One that currently
        // has no Direct3D object is drawn as an untextured rectangle.
        IDirect3DBaseTexture9* texture = run.texture ? run.texture->GetTexture() : nullptr;
        if (!texture) {
            device_->DrawPrimitive(type, start, run.primitiveCount);
        } else {
            device_->SetTexture(0, texture);
            DWORD addressU = 0, addressV = 0;
            // Clamping keeps filtering at the rectangle's border from picking up texels of the
            // opposite side. The previous modes return after the draw because other drawing shares
            // the sampler.
            device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &addressU);
            device_->GetSamplerState(0, D3DSAMP_ADDRESSV, &addressV);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            device_->DrawPrimitive(type, start, run.primitiveCount);
            device_->SetTexture(0, nullptr);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV);
        }
        // Runs lie back to back in the buffer. A line (2 vertices) followed by a filled rectangle
        // (4) puts the rectangle at 2 and the next run at 6.
        start += run.vertexCount;
    }
    device_->SetRenderState(D3DRS_ZENABLE, zEnable);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
}

// ---------------------------------------------------------------- shapes

bool qrPrimitiveBatch::Fits(std::size_t count) const {
    // A shape goes in whole or not at all. With capacity 6 and 4 vertices stored, a line still
    // fits but a rectangle is dropped without notice.
    return ready_ && buffer_ && vertices_.size() + count <= buffer_->GetVertexCount();
}

// The points are copied at once, so callers may pass local arrays or the scratch array. The count
// must match the vertices added, or each later run would start at the wrong place.
void qrPrimitiveBatch::AddRun(int type, const qrVector2* points, std::size_t count, unsigned primitives,
                              const qrColor& color) {
    if (!Fits(count)) return;
    for (std::size_t i = 0; i < count; ++i)
        vertices_.push_back(qrGeometryVertex::FromPositionColor(points[i], color));
    runs_.push_back(qrPrimitiveRun{type, static_cast<unsigned>(count), primitives, nullptr});
}

void qrPrimitiveBatch::AddLine(const qrVector2& a, const qrVector2& b, const qrColor& color) {
    const qrVector2 points[] = {a, b};
    AddRun(D3DPT_LINELIST, points, 2, 1, color);
}

void qrPrimitiveBatch::AddLineInt(const qrPoint& a, const qrPoint& b, const qrColor& color) {
    AddLine(ToVector(a), ToVector(b), color);
}

void qrPrimitiveBatch::AddLineList(const std::vector<qrVector2>& points, const qrColor& color) {
    if (points.size() < 2) return;
    // With an odd number of points the last one is stored but not drawn: 5 points give 2 lines,
    // and the run still counts 5 vertices.
    AddRun(D3DPT_LINELIST, points.data(), points.size(), static_cast<unsigned>(points.size() / 2), color);
}

void qrPrimitiveBatch::AddLineStrip(const std::vector<qrVector2>& points, const qrColor& color) {
    // One point makes no line, and with none the unsigned size minus one would wrap to a huge
    // count. The triangle methods guard their minus two in the same way.
    if (points.size() < 2) return;
    AddRun(D3DPT_LINESTRIP, points.data(), points.size(), static_cast<unsigned>(points.size() - 1), color);
}

void qrPrimitiveBatch::AddTriangleStrip(const std::vector<qrVector2>& points, const qrColor& color) {
    if (points.size() < 3) return;
    AddRun(D3DPT_TRIANGLESTRIP, points.data(), points.size(), static_cast<unsigned>(points.size() - 2),
           color);
}

void qrPrimitiveBatch::AddTriangleFan(const std::vector<qrVector2>& points, const qrColor& color) {
    if (points.size() < 3) return;
    AddRun(D3DPT_TRIANGLEFAN, points.data(), points.size(), static_cast<unsigned>(points.size() - 2), color);
}

void qrPrimitiveBatch::AddTriangleFanInt(const std::vector<qrPoint>& points, const qrColor& color) {
    scratch_.clear();
    for (const qrPoint& point : points)
        scratch_.push_back(ToVector(point));
    AddTriangleFan(scratch_, color);
}

// Returns the scratch array, so the result must be used before another shape method refills it.
// Angles are in radians, and segments below 4 are raised to 4.
const std::vector<qrVector2>& qrPrimitiveBatch::ArcPoints(const qrVector2& centre, float radius,
                                                          float startAngle, float endAngle, int segments,
                                                          bool withCentre) {
    if (segments < 4) segments = 4;
    std::vector<qrVector2>& points = scratch_;
    points.clear();
    if (withCentre) points.push_back(centre);
    const float step = (endAngle - startAngle) / static_cast<float>(segments);
    // Both ends are included, so n segments give n + 1 points, plus one for the centre. A full
    // turn therefore ends where it began and closes the outline; a disc of 4 segments has 6 points
    // and 4 triangles.
    for (int i = 0; i <= segments; ++i) {
        const float angle = startAngle + static_cast<float>(i) * step;
        // Subtracting the sine makes angles run counter-clockwise when y grows downward: centre
        // (10, 10) with radius 5 at a quarter turn gives (10, 5).
        points.push_back({centre.x + radius * std::cos(angle), centre.y - radius * std::sin(angle)});
    }
    return points;
}

void qrPrimitiveBatch::AddCircle(const qrVector2& centre, float radius, const qrColor& color, int segments) {
    AddLineStrip(ArcPoints(centre, radius, 0.0f, kFullTurn, segments, false), color);
}

void qrPrimitiveBatch::AddDisc(const qrVector2& centre, float radius, const qrColor& color, int segments) {
    AddPie(centre, radius, 0.0f, kFullTurn, color, segments);
}

void qrPrimitiveBatch::AddPie(const qrVector2& centre, float radius, float startAngle, float endAngle,
                              const qrColor& color, int segments) {
    AddTriangleFan(ArcPoints(centre, radius, startAngle, endAngle, segments, true), color);
}

void qrPrimitiveBatch::AddRectOutline(const qrVector2& position, const qrVector2& size,
                                      const qrColor& color) {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    // The strip starts half a unit left of the top-left corner and ends half a unit above it, so
    // its two ends cross there. Position (10, 20) and size (4, 3) give (9.5, 20), (14, 20), (14,
    // 23), (10, 23), (10, 19.5).
    const qrVector2 points[] = {{x - 0.5f, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y - 0.5f}};
    AddRun(D3DPT_LINESTRIP, points, 5, 4, color);
}

void qrPrimitiveBatch::AddRectOutlineInt(const qrPoint& position, const qrPoint& size, const qrColor& color) {
    AddRectOutline(ToVector(position), ToVector(size), color);
}

void qrPrimitiveBatch::AddFilledRect(const qrVector2& position, const qrVector2& size, const qrColor& color) {
    const std::array<qrVector2, 4> corners = RectCorners(position.x, position.y, size.x, size.y);
    AddRun(D3DPT_TRIANGLEFAN, corners.data(), corners.size(), 2, color);
}

void qrPrimitiveBatch::AddFilledRectInt(const qrPoint& position, const qrPoint& size, const qrColor& color) {
    AddFilledRect(ToVector(position), ToVector(size), color);
}

void qrPrimitiveBatch::AddFilledRectCentered(const qrVector2& centre, const qrVector2& halfSize,
                                             const qrColor& color) {
    AddFilledRect({centre.x - halfSize.x, centre.y - halfSize.y}, {halfSize.x * 2.0f, halfSize.y * 2.0f},
                  color);
}

// The frame lies outside the rectangle, leaving its area uncovered. Position (10, 10), size (20,
// 30) and thickness 2 give side bars at x = 8 and x = 30, each 34 high, and bars at y = 8 and y =
// 40, each 24 wide. It takes 16 vertices in four runs, each checked for room separately.
void qrPrimitiveBatch::AddFrameInt(const qrPoint& position, const qrPoint& size, int thickness,
                                   const qrColor& color) {
    const int x = position.x, y = position.y, w = size.x, h = size.y, t = thickness;
    AddFilledRectInt({x - t, y - t}, {t, h + 2 * t}, color);
    AddFilledRectInt({x + w, y - t}, {t, h + 2 * t}, color);
    AddFilledRectInt({x - t, y - t}, {w + 2 * t, t}, color);
    AddFilledRectInt({x - t, y + h}, {w + 2 * t, t}, color);
}

void qrPrimitiveBatch::AddHandle(const qrVector2& centre, float radius, const qrColor& fill,
                                 const qrColor& outline) {
    const qrVector2 corner{centre.x - radius, centre.y - radius};
    // The extra unit makes room for a middle pixel: radius 3 around 10 starts at 7 and is 7 wide,
    // with three pixels on either side of pixel 10.
    const qrVector2 size{radius * 2.0f + 1.0f, radius * 2.0f + 1.0f};
    AddFilledRect(corner, size, fill);
    // Added after the fill so that the outline is drawn on top of it.
    AddRectOutline(corner, size, outline);
}

void qrPrimitiveBatch::AddGradientRect(const qrRectF& rect, int edge, const qrColor& base,
                                       const qrColor& edgeColor) {
    if (!Fits(4)) return;
    // Corners in order top-left, top-right, bottom-right, bottom-left; each edge names two.
    static constexpr bool kEdgeCorners[4][4] = {
        {true, true, false, false}, // top
        {false, true, true, false}, // right
        {false, false, true, true}, // bottom
        {true, false, false, true}, // left
    };
    const qrVector2 corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    for (int i = 0; i < 4; ++i) {
        // An edge outside 0 to 3 names no corners, so the whole rectangle takes the base colour.
        // Edge 1 gives edgeColor to the two right-hand corners.
        const bool onEdge = edge >= 0 && edge < 4 && kEdgeCorners[edge][i];
        vertices_.push_back(qrGeometryVertex::FromPositionColor(corners[i], onEdge ? edgeColor : base));
    }
    runs_.push_back(qrPrimitiveRun{D3DPT_TRIANGLEFAN, 4, 2, nullptr});
}

void qrPrimitiveBatch::AddTexturedRect(const qrVector2& position, const qrVector2& size,
                                       const qrDXTexture* texture, const qrVector2& uv,
                                       const qrVector2& uvSize, const qrColor& color) {
    if (!Fits(4)) return;
    const std::array<qrVector2, 4> corners = RectCorners(position.x, position.y, size.x, size.y);
    // uvSize is an extent, not an end point: uv (0.5, 0) with uvSize (0.5, 1) shows the right
    // half. A negative extent mirrors, as uv (1, 0) with uvSize (-1, 1) does from left to right.
    const qrVector2 uvs[4] = {
        {uv.x, uv.y}, {uv.x + uvSize.x, uv.y}, {uv.x + uvSize.x, uv.y + uvSize.y}, {uv.x, uv.y + uvSize.y}};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(qrGeometryVertex::FromPositionUvColor(corners[i], uvs[i], color, qrVector2{}));
    runs_.push_back(qrPrimitiveRun{D3DPT_TRIANGLEFAN, 4, 2, texture});
}

void qrPrimitiveBatch::AddTexturedRectAt(const qrPoint& position, const qrPoint& size,
                                         const qrDXTexture* texture, const qrVector2& uv,
                                         const qrVector2& uvSize, const qrColor& color) {
    AddTexturedRect(ToVector(position), ToVector(size), texture, uv, uvSize, color);
}

// Draws the edges of every triangle, inner ones included, so a quad shows its diagonal. Points
// keep the geometry's object space and z is dropped.
void qrPrimitiveBatch::AddGeometryOutline(const qrGeometry* geometry, const qrColor& color) {
    if (!geometry || geometry->GetVertexCount() < 3) return;
    const std::vector<qrGeometryVertex>& v = geometry->GetVertices();
    const auto at = [&v](std::size_t i) { return qrVector2{v[i].x, v[i].y}; };
    std::vector<qrVector2>& segments = scratch_;
    segments.clear();
    const std::size_t count = v.size();
    switch (geometry->GetPrimitiveType()) {
    case qrGeometry::kTriangleList:
        // Starts at the third vertex of each triangle and looks back, so an incomplete last
        // triangle is skipped.
        for (std::size_t i = 2; i < count; i += 3) {
            segments.insert(segments.end(), {at(i), at(i - 1), at(i - 1), at(i - 2), at(i - 2), at(i)});
        }
        break;
    case qrGeometry::kTriangleStrip:
        // The first edge stands alone; each later vertex is then joined to the two before it. Four
        // vertices give 5 lines, which take 10 batch vertices.
        segments.insert(segments.end(), {at(0), at(1)});
        for (std::size_t i = 2; i < count; ++i)
            segments.insert(segments.end(), {at(i), at(i - 1), at(i), at(i - 2)});
        break;
    case qrGeometry::kTriangleFan:
        // Each vertex is joined to the hub and to its predecessor, so a unit quad takes 12 batch
        // vertices.
        for (std::size_t i = 1; i < count; ++i)
            segments.insert(segments.end(), {at(0), at(i), at(i), at(i - 1)});
        break;
    default:
        return;
    }
    AddLineList(segments, color);
}
