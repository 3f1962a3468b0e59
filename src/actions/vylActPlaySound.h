// The action "playsnd": a sound effect from an audio asset on the effects channel, with its
// volume, balance and loop; effects play side by side and the story never waits for them. The
// base of "playvocal", which plays on the voice channel instead. Leans on the asset catalog and
// the story's audio manager.
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActPlaySound : public vylActionTexts<vylActPlaySound> {
public:
    static constexpr const char* kKey = "playsnd";
    static constexpr const char* kDisplayName = "Play sound effect";
    static constexpr const char* kDescription = "Play a sound effect";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "name", "volume", "loop" (when the action can loop) and "balance"; missing ones take the
    // defaults of a new action.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const std::string& GetAssetName() const { return name_; }
    float GetVolume() const { return volume_; }
    float GetBalance() const { return balance_; }
    bool GetLoop() const { return loop_; }

protected:
    // Whether the element keeps "loop"; a voice line never loops.
    virtual bool CanLoop() const { return true; }
    // The asset on a channel with the action's volume and balance; an asset that is not in the
    // catalog is reported.
    void PlayOn(int channel, int flags) const;

    std::string name_;
    float volume_ = 1.0f;
    // -1 left .. 1 right.
    float balance_ = 0.0f;
    bool loop_ = false;
};
