// The gradient crossfades: a soft band sweeps across the outgoing page in one of eight
// directions; behind it the live incoming page is uncovered, ahead of it the outgoing page
// stays, and across it one fades into the other. Each direction is its own registered
// transition (vylPTGradientCrossN ... vylPTGradientCrossNW).
#pragma once

#include "story/transitions/vylGradientBand.h"
#include "story/transitions/vylMeshTransition.h"

class vylPTGradientCrossBase : public vylMeshTransition {
public:
    explicit vylPTGradientCrossBase(vylGradientDirection direction);

    void Init() override;
    void BuildMesh() override;
    vylGradientDirection GetDirection() const { return direction_; }

private:
    const vylGradientDirection direction_;
};

template <vylGradientDirection Direction>
class vylPTGradientCross final : public vylPTGradientCrossBase {
public:
    static constexpr const char* kTypeKey = vylGradientBand::kNaming[Direction].crossKey;
    static constexpr const char* kDisplayName = vylGradientBand::kNaming[Direction].crossName;
    vylPTGradientCross() : vylPTGradientCrossBase(Direction) {}
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};

using vylPTGradientCrossN = vylPTGradientCross<kGradientN>;
using vylPTGradientCrossS = vylPTGradientCross<kGradientS>;
using vylPTGradientCrossE = vylPTGradientCross<kGradientE>;
using vylPTGradientCrossW = vylPTGradientCross<kGradientW>;
using vylPTGradientCrossNE = vylPTGradientCross<kGradientNE>;
using vylPTGradientCrossSE = vylPTGradientCross<kGradientSE>;
using vylPTGradientCrossSW = vylPTGradientCross<kGradientSW>;
using vylPTGradientCrossNW = vylPTGradientCross<kGradientNW>;
