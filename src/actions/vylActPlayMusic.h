// The action "playbgm": the page starts background music, an audio asset on the music channel,
// looping and cross-faded over the music that plays unless the page says otherwise. It never
// waits for the music. Leans on the asset catalog and the story's audio manager.
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActPlayMusic : public vylActionTexts<vylActPlayMusic> {
public:
    static constexpr const char* kKey = "playbgm";
    static constexpr const char* kDisplayName = "Play BGM";
    static constexpr const char* kDescription = "Play background music";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "name", "volume", "loop" and "fade"; missing ones take the defaults of a new action.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const std::string& GetAssetName() const { return name_; }
    float GetVolume() const { return volume_; }
    bool GetLoop() const { return loop_; }
    bool GetCrossFade() const { return crossFade_; }

private:
    std::string name_;
    float volume_ = 1.0f;
    bool loop_ = true;
    bool crossFade_ = true;
};
