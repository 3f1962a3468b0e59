// The crossfade: the outgoing page fades out over the live incoming page.
#pragma once

#include "story/transitions/vylImageTransition.h"

class vylPTCrossFade final : public vylImageTransition {
public:
    static constexpr const char* kTypeKey = "cross";
    static constexpr const char* kDisplayName = "Crossfade";

    vylPTCrossFade();

    // The outgoing page at opacity 1 - progress.
    void Render() override;
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
