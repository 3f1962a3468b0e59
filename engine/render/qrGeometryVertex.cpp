// Vertex construction and its XML form.
#include "render/qrGeometryVertex.h"

#include "core/qrXML.h"

qrGeometryVertex qrGeometryVertex::FromPositionColor(const qrVector2& position, const qrColor& color) {
    qrGeometryVertex vertex;
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.color = color;
    return vertex;
}

qrGeometryVertex qrGeometryVertex::FromPositionUvColor(const qrVector2& position, const qrVector2& uv,
                                                       const qrColor& color, const qrVector2& maskUv) {
    qrGeometryVertex vertex = FromPositionColor(position, color);
    vertex.u = uv.x;
    vertex.v = uv.y;
    vertex.maskU = maskUv.x;
    vertex.maskV = maskUv.y;
    return vertex;
}

void qrGeometryVertex::Read(const qrXML* xml) {
    if (!xml) return;
    const qrVector3 coord = xml->ReadVector3("coord", qrVector3{});
    x = coord.x;
    y = coord.y;
    z = coord.z;
    const qrVector2 uv = xml->ReadVector2("uv", qrVector2{});
    u = uv.x;
    v = uv.y;
    const qrVector2 maskUv = xml->ReadVector2("mask-uv", qrVector2{});
    maskU = maskUv.x;
    maskV = maskUv.y;
    autoUV = !xml->HasAttribute("uv");
    autoMaskUV = !xml->HasAttribute("mask-uv");
}

void qrGeometryVertex::Write(qrXML* xml) const {
    if (!xml) return;
    xml->WriteVector3("coord", qrVector3{x, y, z});
    xml->WriteVector2("uv", qrVector2{u, v});
    xml->WriteVector2("mask-uv", qrVector2{maskU, maskV});
}
