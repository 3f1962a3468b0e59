// The action "stopvocal": the voice line still speaking stops.
#pragma once

#include "story/vylActionTexts.h"

class vylActStopVocal : public vylActionTexts<vylActStopVocal> {
public:
    static constexpr const char* kKey = "stopvocal";
    static constexpr const char* kDisplayName = "Stop vocal";
    static constexpr const char* kDescription = "Stop any playing vocal sound";

    void Execute() override;
};
