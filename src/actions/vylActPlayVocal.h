// The action "playvocal": a voice line from an audio asset on the voice channel, once (a new
// line stops the one still speaking). It has the sound effect's fields but never loops.
#pragma once

#include "actions/vylActPlaySound.h"
#include "story/vylActionTexts.h"

class vylActPlayVocal : public vylActionTexts<vylActPlayVocal, vylActPlaySound> {
public:
    static constexpr const char* kKey = "playvocal";
    static constexpr const char* kDisplayName = "Play vocal";
    static constexpr const char* kDescription = "Play a vocal sound";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    void Execute() override;
    std::string GetCaption() const override;

private:
    bool CanLoop() const override { return false; }
};
