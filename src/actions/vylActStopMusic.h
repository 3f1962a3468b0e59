// The action "stopbgm": the music stops at once, or fades to silence over "fade" seconds.
#pragma once

#include "story/vylAction.h"

class vylActStopMusic : public vylAction {
public:
    static constexpr const char* kKey = "stopbgm";
    static constexpr const char* kDisplayName = "Stop BGM";
    static constexpr const char* kDescription = "Stop background music";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "fade", 0 when absent.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    // A fade of 0 or less (or not a number) stops every stream of the music channel at once.
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }

    float GetFadeTime() const { return fade_; }

private:
    float fade_ = 0.0f;
};
