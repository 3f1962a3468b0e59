// The action "stopbgm": the music stops at once, or fades to silence over "fade" seconds.
#pragma once

#include "story/vylActionTexts.h"

class vylActStopMusic : public vylActionTexts<vylActStopMusic> {
public:
    static constexpr const char* kKey = "stopbgm";
    static constexpr const char* kDisplayName = "Stop BGM";
    static constexpr const char* kDescription = "Stop background music";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "fade", 0 when absent.
    void Sync(vylActionSerializer& s) override;
    // A fade of 0 or less (or not a number) stops every stream of the music channel at once.
    void Execute() override;

    float GetFadeTime() const { return fade_; }

private:
    float fade_ = 0.0f;
};
