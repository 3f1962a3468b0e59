// The action "stopvocal": the voice line still speaking stops.
#pragma once

#include "story/vylAction.h"

class vylActStopVocal : public vylAction {
public:
    static constexpr const char* kKey = "stopvocal";
    static constexpr const char* kDisplayName = "Stop vocal";
    static constexpr const char* kDescription = "Stop any playing vocal sound";

    // Nothing to read; false only without a cursor.
    bool Load(qrXML* cursor) override { return cursor != nullptr; }
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
