// Simple 2D shapes drawn at once, outside the scene graph: lines, outlines, circles, discs, pie
// slices, filled, gradient and textured rectangles and the wire outline of a geometry. Begin
// with a vertex capacity, add shapes, draw once; every shape is one draw call (a run) over one
// shared vertex buffer. A shape that does not fit into what is left of the capacity is dropped
// whole. Users: page backgrounds, the story overlay, the editor's selection frames, the debug
// outline of images and the host.
#pragma once

#include <vector>

#include "core/qrColor.h"
#include "core/qrMath.h"
#include "platform/d3d9/d3d9.h"
#include "render/qrGeometryVertex.h"
#include "render/qrHardwareResource.h"
#include "render/qrMatrix.h"

class qrDXTexture;
class qrDXVertexBuffer;
class qrGeometry;

struct qrPrimitiveRun {
    int primitiveType = 0; // D3DPRIMITIVETYPE: 2 line list, 3 line strip, 5 strip, 6 fan
    unsigned vertexCount = 0;
    unsigned primitiveCount = 0;
    const qrDXTexture* texture = nullptr; // null: untextured
};

// Observes its vertex buffer only to forget it when the device deletes its resources first.
class qrPrimitiveBatch : private qrObserver<qrHardwareResource> {
public:
    qrPrimitiveBatch() = default;
    ~qrPrimitiveBatch() override;
    qrPrimitiveBatch(const qrPrimitiveBatch&) = delete;
    qrPrimitiveBatch& operator=(const qrPrimitiveBatch&) = delete;

    // A new vertex buffer of `capacity` vertices; false (and every later call inert) without a
    // device or when the buffer cannot be made.
    bool Begin(IDirect3DDevice9* device, unsigned capacity);
    // Deletes the buffer, forgets the device and the vertices.
    void Reset();
    bool IsReady() const { return ready_; }

    // Flushes under a translation by the application's pixel offset (line antialiasing and
    // multisampling off meanwhile; the world transform is put back).
    void Draw();
    // Flushes under the given world transform, with the same state handling as Draw.
    void DrawTransformed(const qrMatrix& world);
    // Flushes under whatever world transform and states are current.
    void End();

    void AddLine(const qrVector2& a, const qrVector2& b, const qrColor& color);
    void AddLineInt(const qrPoint& a, const qrPoint& b, const qrColor& color);
    void AddLineList(const std::vector<qrVector2>& points, const qrColor& color);
    void AddLineStrip(const std::vector<qrVector2>& points, const qrColor& color);
    void AddTriangleStrip(const std::vector<qrVector2>& points, const qrColor& color);
    void AddTriangleFan(const std::vector<qrVector2>& points, const qrColor& color);
    void AddTriangleFanInt(const std::vector<qrPoint>& points, const qrColor& color);
    // Angles grow counter-clockwise on screen (y points down); segments below 4 count as 4.
    void AddCircle(const qrVector2& centre, float radius, const qrColor& color, int segments);
    void AddDisc(const qrVector2& centre, float radius, const qrColor& color, int segments);
    void AddPie(const qrVector2& centre, float radius, float startAngle, float endAngle, const qrColor& color,
                int segments);
    // A line strip around the rectangle that covers its corner pixels on the half-pixel grid.
    void AddRectOutline(const qrVector2& position, const qrVector2& size, const qrColor& color);
    void AddRectOutlineInt(const qrPoint& position, const qrPoint& size, const qrColor& color);
    void AddFilledRect(const qrVector2& position, const qrVector2& size, const qrColor& color);
    void AddFilledRectInt(const qrPoint& position, const qrPoint& size, const qrColor& color);
    void AddFilledRectCentered(const qrVector2& centre, const qrVector2& halfSize, const qrColor& color);
    // Four bars of `thickness` around the rectangle.
    void AddFrameInt(const qrPoint& position, const qrPoint& size, int thickness, const qrColor& color);
    // A filled square of side 2r + 1 at centre - r with an outline.
    void AddHandle(const qrVector2& centre, float radius, const qrColor& fill, const qrColor& outline);
    // The two corners of `edge` (0 top, 1 right, 2 bottom, 3 left) take the edge colour.
    void AddGradientRect(const qrRectF& rect, int edge, const qrColor& base, const qrColor& edgeColor);
    void AddTexturedRect(const qrVector2& position, const qrVector2& size, const qrDXTexture* texture,
                         const qrVector2& uv, const qrVector2& uvSize, const qrColor& color);
    void AddTexturedRectAt(const qrPoint& position, const qrPoint& size, const qrDXTexture* texture,
                           const qrVector2& uv, const qrVector2& uvSize, const qrColor& color);
    // The triangle edges of the geometry as one line list.
    void AddGeometryOutline(const qrGeometry* geometry, const qrColor& color);

    const std::vector<qrPrimitiveRun>& GetRuns() const { return runs_; }
    const std::vector<qrGeometryVertex>& GetVertices() const { return vertices_; }
    unsigned GetVerticesUsed() const { return static_cast<unsigned>(vertices_.size()); }

private:
    void OnResourceDestroyed(qrHardwareResource* resource) override;
    bool Fits(std::size_t count) const;
    void AddRun(int type, const qrVector2* points, std::size_t count, unsigned primitives,
                const qrColor& color);
    // The points of an arc (segments below 4 count as 4), after the centre when `withCentre`, in
    // scratch_.
    const std::vector<qrVector2>& ArcPoints(const qrVector2& centre, float radius, float startAngle,
                                            float endAngle, int segments, bool withCentre);
    void Flush();
    void DrawWithStates(const qrMatrix& world);

    bool ready_ = false;
    std::vector<qrPrimitiveRun> runs_;
    IDirect3DDevice9* device_ = nullptr;
    qrDXVertexBuffer* buffer_ = nullptr;
    std::vector<qrGeometryVertex> vertices_;
    // Points of the shapes built on the fly (discs, pies, outlines), kept so a batch refilled
    // every frame does not allocate per shape.
    std::vector<qrVector2> scratch_;
};
