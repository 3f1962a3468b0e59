// The action "stopvideo": every video channel stops (none is closed, so their last pictures
// stay where a scene shows them).
#pragma once

#include "story/vylAction.h"

class vylActStopVideo : public vylAction {
public:
    static constexpr const char* kKey = "stopvideo";
    static constexpr const char* kDisplayName = "Stop video";
    static constexpr const char* kDescription = "Stop a playing video";

    // Nothing to read; false only without a cursor.
    bool Load(qrXML* cursor) override { return cursor != nullptr; }
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
