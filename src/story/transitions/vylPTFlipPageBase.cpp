// Page flips: the cut page and its folded flap as one strip.
#include "story/transitions/vylPTFlipPageBase.h"

namespace {

constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;
constexpr D3DCOLOR kFoldShade = 0xFF808080u;

} // namespace

vylPTFlipPageBase::vylPTFlipPageBase(bool foldsTopLeft)
    : vylMeshTransition(kBothPagesAtStart | kLiveSceneUnder), foldsTopLeft_(foldsTopLeft) {}

void vylPTFlipPageBase::Init() {
    CreateVertexBuffer(kVertexCount);
    BuildMesh();
}

void vylPTFlipPageBase::BuildMesh() {
    const float w = GetPageWidth();
    const float h = GetPageHeight();
    // The fold line meets the top edge d from the folding corner and the side edge d below it.
    const float d = 2.0f * GetProgress() * w;
    const float lift = 0.1f * h;
    // x measured from the folding corner's side: the mesh of "flip" mirrored for "flip-right".
    auto x = [this, w](float fromLeft) { return foldsTopLeft_ ? w - fromLeft : fromLeft; };

    const qrDeviceVertex fold0 = Vertex(x(w - d), 0.0f, kWhite);
    const qrDeviceVertex tip = Vertex(x(w - d), d - lift, kWhite);
    const qrDeviceVertex fold1 = Vertex(x(w), d, kWhite);
    qrDeviceVertex v[kVertexCount] = {
        Vertex(x(0.0f), 0.0f, kWhite),
        fold0,
        Vertex(x(0.0f), h, kWhite),
        tip,
        Vertex(x(w), h, kWhite),
        fold1,
        fold1,
        fold0,
        tip,
    };
    v[6].color = kFoldShade;
    v[7].color = kFoldShade;
    // The flap shows the corner it folded away.
    const qrVector2 corner = TextureCoord(x(w), 0.0f);
    v[8].u = corner.x;
    v[8].v = corner.y;
    WriteVertices(v, kVertexCount);
}
