// The action "change_state": shows a named state ("desc") of a set object of the current
// scene, with its transition. An actor's set takes the project's default actor transition
// when it has none of its own.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"
#include "story/vylActionTexts.h"

class vylActChangeState : public vylActionTexts<vylActChangeState, vylActManipulate> {
public:
    static constexpr const char* kKey = "change_state";
    static constexpr const char* kDisplayName = "Change state";
    static constexpr const char* kDescription = "Change the state of a set object";

    vylActChangeState() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "state" (the editor's choice index) and "desc" (the state's name).
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;

    const std::string& GetStateName() const { return state_; }

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kNone; }

    static void OnStateChosen(qrProperty* property, void* user);

    std::string state_;
    std::int32_t choice_ = 0;
    std::string previewed_;
};
