// The XML form of a vertex.
#include "render/qrGeometryVertex.h"

#include "core/qrXML.h"

// Reads and writes position, texture and mask coordinates as XML attributes, using zero for those
// that are absent.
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
    // Presence decides, not the value: an explicit uv of 0, 0 counts as given, so MapTextureRect
    // leaves it alone.
    autoUV = !xml->HasAttribute("uv");
    autoMaskUV = !xml->HasAttribute("mask-uv");
}

void qrGeometryVertex::Write(qrXML* xml) const {
    if (!xml) return;
    xml->WriteVector3("coord", qrVector3{x, y, z});
    xml->WriteVector2("uv", qrVector2{u, v});
    xml->WriteVector2("mask-uv", qrVector2{maskU, maskV});
}
