// The action "playvideo": a video file starts on video channel 0, with its volume and loop;
// the story goes on at once (a "wait" until the video ends holds it). The file is named by the
// page, so it is opened only inside the content folder. Leans on the video channel bank.
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActPlayVideo : public vylActionTexts<vylActPlayVideo> {
public:
    static constexpr const char* kKey = "playvideo";
    static constexpr const char* kDisplayName = "Play video";
    static constexpr const char* kDescription = "Play a video file";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "filename", "volume" (0, silent, when absent) and "loop"; the channel is always 0.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const std::string& GetFileName() const { return fileName_; }
    float GetVolume() const { return volume_; }
    bool GetLoop() const { return loop_; }

private:
    std::string fileName_;
    float volume_ = 1.0f;
    bool loop_ = true;
    int channel_ = 0;
};
