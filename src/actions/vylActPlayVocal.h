// The action "playvocal": a voice line from an audio asset on the voice channel, once (a new
// line stops the one still speaking). It has the sound effect's fields but never loops.
#pragma once

#include "actions/vylActPlaySound.h"

class vylActPlayVocal : public vylActPlaySound {
public:
    static constexpr const char* kKey = "playvocal";
    static constexpr const char* kDisplayName = "Play vocal";
    static constexpr const char* kDescription = "Play a vocal sound";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "name", "volume" and "balance"; a "loop" attribute is ignored.
    bool Load(qrXML* cursor) override;
    // "name", "volume" and "balance", always.
    bool Save(qrXML* cursor) override;
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;
};
