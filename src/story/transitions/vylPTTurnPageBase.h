// The page turns: the outgoing page turns like a book's leaf about a spine down the middle of
// the stage. Until the leaf stands upright it shows the other half of the outgoing page,
// squeezed towards the spine; from then on it shows the half of the incoming page that it
// covers at the end. The spine is shaded, darker while the leaf stands up. "turn-right" lifts
// the right half and lays it over the left; "turn-left" the other way.
#pragma once

#include "story/transitions/vylMeshTransition.h"

class vylPTTurnPageBase : public vylMeshTransition {
public:
    static constexpr int kVertexCount = 8;

    // `liftsRightHalf`: the right half turns over onto the left ("turn-right").
    explicit vylPTTurnPageBase(bool liftsRightHalf);

    void Init() override;
    // Vertices 0-3: the half of the outgoing page the leaf turns onto; 4-7: the leaf between
    // the spine and its free edge.
    void BuildMesh() override;
    // The still half with the outgoing page; the leaf with the incoming page once it is past
    // upright (and the incoming page was captured), else with the outgoing page.
    void Render() override;
    // The half the leaf lifts from: the other half shows the outgoing page throughout.
    bool GetLiveSceneArea(qrRectF& area) const override;

    // How far the leaf has turned, 0..1 (past upright from 0.5 on).
    float GetTurn() const;

private:
    const bool liftsRightHalf_;
};

class vylPTTurnPageLeft final : public vylPTTurnPageBase {
public:
    static constexpr const char* kTypeKey = "turn-left";
    static constexpr const char* kDisplayName = "Turn page (left)";
    vylPTTurnPageLeft() : vylPTTurnPageBase(false) {}
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};

class vylPTTurnPageRight final : public vylPTTurnPageBase {
public:
    static constexpr const char* kTypeKey = "turn-right";
    static constexpr const char* kDisplayName = "Turn page (right)";
    vylPTTurnPageRight() : vylPTTurnPageBase(true) {}
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
