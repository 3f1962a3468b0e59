// The page flips: a top corner of the outgoing page folds over along a 45-degree line that
// starts at the corner and sweeps across the page; the incoming page shows where the corner
// was cut away, and the folded flap (lifted a little, shaded along the fold) shows the back of
// the corner. "flip" folds the top-right corner, "flip-right" the top-left one.
#pragma once

#include "story/transitions/vylMeshTransition.h"

class vylPTFlipPageBase : public vylMeshTransition {
public:
    static constexpr int kVertexCount = 9;

    // `foldsTopLeft`: the top-left corner folds ("flip-right").
    explicit vylPTFlipPageBase(bool foldsTopLeft);

    void Init() override;
    // Vertices 0-5: the page without the cut corner; 6-8: the flap.
    void BuildMesh() override;

private:
    const bool foldsTopLeft_;
};

class vylPTFlipPageLeft final : public vylPTFlipPageBase {
public:
    static constexpr const char* kTypeKey = "flip";
    static constexpr const char* kDisplayName = "Flip page (left)";
    vylPTFlipPageLeft() : vylPTFlipPageBase(false) {}
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};

class vylPTFlipPageRight final : public vylPTFlipPageBase {
public:
    static constexpr const char* kTypeKey = "flip-right";
    static constexpr const char* kDisplayName = "Flip page (right)";
    vylPTFlipPageRight() : vylPTFlipPageBase(true) {}
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
