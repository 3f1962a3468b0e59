// The action "change_anim": plays a named sequence ("sequence") of an animated image of the
// current scene.
#pragma once

#include <string>

#include "actions/vylActManipulate.h"
#include "story/vylActionTexts.h"

class vylActChangeAnimation : public vylActionTexts<vylActChangeAnimation, vylActManipulate> {
public:
    static constexpr const char* kKey = "change_anim";
    static constexpr const char* kDisplayName = "Change animation";
    static constexpr const char* kDescription = "Change animation sequence of an animated image";

    vylActChangeAnimation() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "sequence".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    // A chosen image's current sequence becomes the action's.
    void CaptureTargetState(vylObject* target) override;
    std::string GetCaption() const override;

    const std::string& GetSequence() const { return sequence_; }

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kNone; }

    std::string sequence_;
    std::string previewed_;
};
