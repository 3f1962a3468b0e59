// Page turns: the leaf's mesh and its two fans.
#include "story/transitions/vylPTTurnPageBase.h"

#include <cmath>
#include <numbers>

#include "core/qrColor.h"

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// An opaque grey of brightness `level` (0..1), each byte packed as qrColor packs a component.
D3DCOLOR Grey(float level) {
    return 0xFF000000u + qrColor::ComponentByte(level) * 0x010101u;
}

} // namespace

vylPTTurnPageBase::vylPTTurnPageBase(bool liftsRightHalf)
    : vylMeshTransition(kBothPagesAtStart | kLiveSceneUnder), liftsRightHalf_(liftsRightHalf) {}

void vylPTTurnPageBase::Init() {
    CreateVertexBuffer(kVertexCount);
    BuildMesh();
}

float vylPTTurnPageBase::GetTurn() const {
    return std::sin(GetProgress() * std::numbers::pi_v<float> / 2.0f);
}

void vylPTTurnPageBase::BuildMesh() {
    const float w = GetPageWidth();
    const float h = GetPageHeight();
    const float s = GetTurn();
    const float rise = 0.05f * h * std::sin(s * std::numbers::pi_v<float>);
    const float spineShade = 1.0f - s;
    const float fold = liftsRightHalf_ ? w * (1.0f - s) : s * w;
    const float stillEdge = liftsRightHalf_ ? 0.0f : w;
    const float spine = w / 2.0f;

    qrDeviceVertex v[kVertexCount] = {
        Vertex(stillEdge, h, kWhite),          Vertex(stillEdge, 0.0f, kWhite),
        Vertex(spine, 0.0f, Grey(spineShade)), Vertex(spine, h, Grey(spineShade)),
        Vertex(spine, 0.0f, Grey(spineShade)), Vertex(spine, h, Grey(spineShade)),
        Vertex(fold, h - rise, kWhite),        Vertex(fold, -rise, kWhite),
    };
    // The lifted edge keeps the page's unlifted rows: its texture runs from the top row to the
    // bottom row whatever its rise.
    v[6].v = TextureCoord(0.0f, h).y;
    v[7].v = 0.0f;
    const float farEdgeU = TextureCoord(w, 0.0f).x;
    const bool pastUpright = s >= 0.5f;
    // Before upright the leaf's edge shows the far edge of the outgoing page; after it, the
    // edge of the incoming page that the leaf comes to lie on.
    const float edgeU = liftsRightHalf_ == pastUpright ? 0.0f : farEdgeU;
    v[6].u = edgeU;
    v[7].u = edgeU;
    if (pastUpright) {
        v[4].color = Grey(s);
        v[5].color = Grey(s);
    }
    WriteVertices(v, kVertexCount);
}

bool vylPTTurnPageBase::GetLiveSceneArea(qrRectF& area) const {
    const float w = GetPageWidth(), h = GetPageHeight();
    if (!(w > 0.0f) || !(h > 0.0f)) return false;
    area = liftsRightHalf_ ? qrRectF{w / 2.0f, 0.0f, w, h} : qrRectF{0.0f, 0.0f, w / 2.0f, h};
    return true;
}

void vylPTTurnPageBase::Render() {
    if (!CanDraw()) return;
    IDirect3DDevice9* device = GetDevice();
    DrawScope scope(device);
    SetStageTexture(GetFirstPage());
    if (!GetVertexBuffer()->Bind(device)) return;
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    if (GetSecondPage() && GetTurn() >= 0.5f) SetStageTexture(GetSecondPage());
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2);
}
