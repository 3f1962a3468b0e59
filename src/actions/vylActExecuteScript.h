// The action "script": runs a piece of script code ("string") as one statement block, between
// two steps of a page, without defining a scripted event. The code runs to its end, or to the
// script engine's time-out, inside Execute. "comment" is the editor's caption for it.
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActExecuteScript : public vylActionTexts<vylActExecuteScript> {
public:
    static constexpr const char* kKey = "script";
    static constexpr const char* kDisplayName = "Run script";
    static constexpr const char* kDescription = "Run script (code)";

    vylActExecuteScript() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "string" and "comment".
    void Sync(vylActionSerializer& s) override;
    // Nothing without a script engine; "Failed to evaluate expression" when the code fails.
    void Execute() override;
    // The comment, else the code.
    std::string GetCaption() const override;

    const std::string& GetCode() const { return code_; }

private:
    std::string code_;
    std::string comment_;
};
