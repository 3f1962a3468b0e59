// The action "exit": the story ends (and with it the player's window), while one plays.
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActExit : public vylActionTexts<vylActExit> {
public:
    static constexpr const char* kKey = "exit";
    static constexpr const char* kDisplayName = "End novel";
    static constexpr const char* kDescription = "End novel (and close)";

    vylActExit() : vylActionTexts(0) {}

    void Execute() override;
};
