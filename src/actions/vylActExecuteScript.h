// The action "script": runs a piece of script code ("string") as one statement block, between
// two steps of a page, without defining a scripted event. The code runs to its end, or to the
// script engine's time-out, inside Execute. "comment" is the editor's caption for it.
#pragma once

#include <string>

#include "story/vylAction.h"

class vylActExecuteScript : public vylAction {
public:
    static constexpr const char* kKey = "script";
    static constexpr const char* kDisplayName = "Run script";
    static constexpr const char* kDescription = "Run script (code)";

    vylActExecuteScript() : vylAction(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "string" and "comment".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    // Nothing without a script engine; "Failed to evaluate expression" when the code fails.
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    // The comment, else the code.
    std::string GetCaption() const override;

    const std::string& GetCode() const { return code_; }

private:
    std::string code_;
    std::string comment_;
};
