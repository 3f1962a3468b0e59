// The action "stopsnd": every sound effect still playing stops.
#pragma once

#include "story/vylActionTexts.h"

class vylActStopSound : public vylActionTexts<vylActStopSound> {
public:
    static constexpr const char* kKey = "stopsnd";
    static constexpr const char* kDisplayName = "Stop all sound effects";
    static constexpr const char* kDescription = "Stop any playing sound effect";

    void Execute() override;
};
