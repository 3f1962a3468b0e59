// The action "settext": a text object of the current scene shows a new phrase ("phrase"), its
// game-variable references replaced by their values, and reveals it again at the project's
// default text speed.
#pragma once

#include <string>

#include "actions/vylActManipulate.h"

class vylActSetText : public vylActManipulate {
public:
    static constexpr const char* kKey = "settext";
    static constexpr const char* kDisplayName = "Set text";
    static constexpr const char* kDescription = "Change the value of a text object";

    vylActSetText() : vylActManipulate(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "phrase".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    // The raw phrase, references unreplaced.
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

    const std::string& GetPhrase() const { return phrase_; }

private:
    static void OnPhraseChanged(qrProperty* property, void* user);

    std::string phrase_;
    std::string previewed_;
};
