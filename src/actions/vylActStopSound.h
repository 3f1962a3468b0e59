// The action "stopsnd": every sound effect still playing stops.
#pragma once

#include "story/vylAction.h"

class vylActStopSound : public vylAction {
public:
    static constexpr const char* kKey = "stopsnd";
    static constexpr const char* kDisplayName = "Stop all sound effects";
    static constexpr const char* kDescription = "Stop any playing sound effect";

    // Nothing to read; false only without a cursor.
    bool Load(qrXML* cursor) override { return cursor != nullptr; }
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
