// The action "stopvideo": every video channel stops (none is closed, so their last pictures
// stay where a scene shows them).
#pragma once

#include "story/vylActionTexts.h"

class vylActStopVideo : public vylActionTexts<vylActStopVideo> {
public:
    static constexpr const char* kKey = "stopvideo";
    static constexpr const char* kDisplayName = "Stop video";
    static constexpr const char* kDescription = "Stop a playing video";

    void Execute() override;
};
