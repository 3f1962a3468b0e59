// The action "seekvideo": the video playing on channel 0 jumps to a time given in minutes,
// seconds and milliseconds; without a playing video nothing happens.
#pragma once

#include <cstdint>

#include "story/vylActionTexts.h"

class vylActSeekVideo : public vylActionTexts<vylActSeekVideo> {
public:
    static constexpr const char* kKey = "seekvideo";
    static constexpr const char* kDisplayName = "Seek video";
    static constexpr const char* kDescription = "Seek a playing video";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "min", "sec" and "ms", 0 each when absent; the channel is always 0.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;

    // The target in seconds.
    double GetSeconds() const;

private:
    std::int32_t minutes_ = 0;
    std::int32_t seconds_ = 0;
    std::int32_t milliseconds_ = 0;
    int channel_ = 0;
};
