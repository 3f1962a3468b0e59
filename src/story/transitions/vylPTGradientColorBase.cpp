// Gradient colour fades: the outgoing page under the colour's cover, then the colour's wipe.
#include "story/transitions/vylPTGradientColorBase.h"

#include "scene/objects/qrImage.h"
#include "story/transitions/vylImageTransition.h"

// Runs two sweeps through one buffer, choosing cover or wipe by the elapsed time on every rebuild.
// Init fixes both colours, so a colour changed later shows only after another Init.
vylPTGradientColorBase::vylPTGradientColorBase(vylGradientDirection direction)
    : vylMeshTransition(kLiveSceneUnder), direction_(direction) {}

vylPTGradientColorBase::~vylPTGradientColorBase() = default;

void vylPTGradientColorBase::Init() {
    CreateVertexBuffer(vylGradientBand::kVertexCount);
    opaque_ = GetColor();
    // The same RGB with alpha 0 lets the band change only in opacity, without drifting towards
    // black.
    clear_ = qrColor(opaque_.r, opaque_.g, opaque_.b, 0.0f);
    BuildMesh();
}

void vylPTGradientColorBase::CaptureFirstPage(vylRenderTarget* target) {
    // The old image goes before the base capture can replace the texture it shows.
    first_.reset();
    vylMeshTransition::CaptureFirstPage(target);
    first_ = vylImageTransition::MakePageImage("First", GetFirstPage());
}

void vylPTGradientColorBase::BuildMesh() {
    qrDeviceVertex v[vylGradientBand::kVertexCount];
    const float t = GetProgress();
    const bool firstHalf = InFirstHalf();
    // Each half has its own sweep from 0 to 1: progress 0.25 and 0.75 both give 0.5.
    const vylGradientBand::Sweep sweep{x0_, y0_, x1_, y1_, firstHalf ? 2.0f * t : 2.0f * t - 1.0f};
    if (firstHalf)
        vylGradientBand::BuildCover(direction_, sweep, opaque_.ToARGB(), clear_.ToARGB(), v);
    else
        vylGradientBand::BuildWipe(direction_, sweep, clear_.ToARGB(), opaque_.ToARGB(), v);
    MapToPage(v, vylGradientBand::kVertexCount);
    WriteVertices(v, vylGradientBand::kVertexCount);
}

void vylPTGradientColorBase::Render() {
    if (!CanDraw()) return;
    if (InFirstHalf() && first_) first_->Render();
    IDirect3DDevice9* device = GetDevice();
    DrawScope scope(device);
    // With no texture bound the mesh shows its vertex colours instead of the page.
    SetStageTexture(nullptr);
    if (!GetVertexBuffer()->Bind(device)) return;
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(GetVertexCount() - 2));
}
