// The action "exit": the story ends (and with it the player's window), while one plays.
#pragma once

#include <string>

#include "story/vylAction.h"

class vylActExit : public vylAction {
public:
    static constexpr const char* kKey = "exit";
    static constexpr const char* kDisplayName = "End novel";
    static constexpr const char* kDescription = "End novel (and close)";

    vylActExit() : vylAction(0) {}

    // No attributes; false only without a cursor.
    bool Load(qrXML* cursor) override { return cursor != nullptr; }
    bool Save(qrXML* cursor) override { return cursor != nullptr; }
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
