// The CPU vertex of every mesh the engine draws (scene-object quads, shapes, batches): position
// in object space, colour, texture and mask coordinates, and whether those coordinates follow
// the position (automatic) or were given by the data. Also the point type of shape assets.
#pragma once

#include "core/qrColor.h"
#include "core/qrMath.h"

class qrXML;

struct qrGeometryVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    qrColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float u = 0.0f;
    float v = 0.0f;
    float maskU = 0.0f;
    float maskV = 0.0f;
    bool autoUV = true;
    bool autoMaskUV = true;

    void CopyFrom(const qrGeometryVertex& other) { *this = other; }

    // Inline: batches build thousands of vertices a frame with these.
    static qrGeometryVertex FromPositionColor(const qrVector2& position, const qrColor& color) {
        qrGeometryVertex vertex;
        vertex.x = position.x;
        vertex.y = position.y;
        vertex.color = color;
        return vertex;
    }
    static qrGeometryVertex FromPositionUvColor(const qrVector2& position, const qrVector2& uv,
                                                const qrColor& color, const qrVector2& maskUv) {
        qrGeometryVertex vertex = FromPositionColor(position, color);
        vertex.u = uv.x;
        vertex.v = uv.y;
        vertex.maskU = maskUv.x;
        vertex.maskV = maskUv.y;
        return vertex;
    }

    // "coord", "uv" and "mask-uv"; a coordinate pair that is absent stays automatic. The colour
    // is not stored in XML. A null cursor does nothing.
    void Read(const qrXML* xml);
    void Write(qrXML* xml) const;
};
