// The gradient colour fades: in the first half a soft band sweeps the transition colour over
// the outgoing page until it is covered at half time; in the second half a second band in the
// same direction sweeps the colour away and uncovers the live incoming page. Each direction is
// its own registered transition (vylPTGradientColorN ... vylPTGradientColorNW).
#pragma once

#include <memory>

#include "core/qrColor.h"
#include "story/transitions/vylGradientBand.h"
#include "story/transitions/vylMeshTransition.h"

class qrImage;

class vylPTGradientColorBase : public vylMeshTransition {
public:
    explicit vylPTGradientColorBase(vylGradientDirection direction);
    ~vylPTGradientColorBase() override;

    // The buffer, the colours (the transition colour, and the same without alpha), the mesh.
    void Init() override;
    // Also the outgoing page as a canvas-sized image.
    void CaptureFirstPage(vylRenderTarget* target) override;
    // The cover mesh in the first half, the wipe mesh in the second; untextured.
    void BuildMesh() override;
    // The outgoing page in the first half, then the colour mesh.
    void Render() override;

    vylGradientDirection GetDirection() const { return direction_; }
    qrImage* GetFirstImage() const { return first_.get(); }

private:
    bool InFirstHalf() const { return GetElapsed() < GetDuration() * 0.5f; }

    const vylGradientDirection direction_;
    qrColor opaque_;
    qrColor clear_;
    std::unique_ptr<qrImage> first_;
};

template <vylGradientDirection Direction>
class vylPTGradientColor final : public vylPTGradientColorBase {
public:
    static constexpr const char* kTypeKey = vylGradientBand::kNaming[Direction].colorKey;
    static constexpr const char* kDisplayName = vylGradientBand::kNaming[Direction].colorName;
    vylPTGradientColor() : vylPTGradientColorBase(Direction) {}
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};

using vylPTGradientColorN = vylPTGradientColor<kGradientN>;
using vylPTGradientColorS = vylPTGradientColor<kGradientS>;
using vylPTGradientColorE = vylPTGradientColor<kGradientE>;
using vylPTGradientColorW = vylPTGradientColor<kGradientW>;
using vylPTGradientColorNE = vylPTGradientColor<kGradientNE>;
using vylPTGradientColorSE = vylPTGradientColor<kGradientSE>;
using vylPTGradientColorSW = vylPTGradientColor<kGradientSW>;
using vylPTGradientColorNW = vylPTGradientColor<kGradientNW>;
