// The action "settext": a text object of the current scene shows a new phrase ("phrase"), its
// game-variable references replaced by their values, and reveals it again at the project's
// default text speed.
#pragma once

#include <string>

#include "actions/vylActManipulate.h"
#include "story/vylActionTexts.h"

class vylActSetText : public vylActionTexts<vylActSetText, vylActManipulate> {
public:
    static constexpr const char* kKey = "settext";
    static constexpr const char* kDisplayName = "Set text";
    static constexpr const char* kDescription = "Change the value of a text object";

    vylActSetText() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "phrase".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    // The raw phrase, references unreplaced.
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;

    const std::string& GetPhrase() const { return phrase_; }

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kNone; }

    static void OnPhraseChanged(qrProperty* property, void* user);

    std::string phrase_;
    std::string previewed_;
};
