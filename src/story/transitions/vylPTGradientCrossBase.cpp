// Gradient crossfades: the outgoing page as the band's wipe mesh.
#include "story/transitions/vylPTGradientCrossBase.h"

namespace {

// Rebuilds the wipe from the progress and leaves the drawing to the base Render. Both colours are
// white and differ only in alpha, so the band fades the page without tinting it.
constexpr D3DCOLOR kClearWhite = 0x00FFFFFFu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

} // namespace

vylPTGradientCrossBase::vylPTGradientCrossBase(vylGradientDirection direction)
    : vylMeshTransition(kBothPagesAtStart | kLiveSceneUnder), direction_(direction) {}

void vylPTGradientCrossBase::Init() {
    CreateVertexBuffer(vylGradientBand::kVertexCount);
    BuildMesh();
}

void vylPTGradientCrossBase::BuildMesh() {
    qrDeviceVertex v[vylGradientBand::kVertexCount];
    vylGradientBand::BuildWipe(direction_, {x0_, y0_, x1_, y1_, GetProgress()}, kClearWhite, kWhite, v);
    // BuildWipe sets no texture coordinates, so they are filled in before the write.
    MapToPage(v, vylGradientBand::kVertexCount);
    WriteVertices(v, vylGradientBand::kVertexCount);
}
