// The action "input": asks the reader for a line of text through the user-input notifier
// (the host window's text entry dialog answers before Execute goes on) and stores the answer
// in a game variable ("variable"), or, with "output" "actor", gives it to a cast member
// ("actor") as its new name. Without a window to answer, the answer is empty.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylActionTexts.h"

class vylActTextEntry : public vylActionTexts<vylActTextEntry> {
public:
    static constexpr const char* kKey = "input";
    static constexpr const char* kDisplayName = "Get user input";
    static constexpr const char* kDescription = "Show a dialog that asks the player to enter some text";

    enum Response : std::int32_t { kStoreInVariable = 0, kRenameActor = 1 };

    vylActTextEntry() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "variable", "message", "default", "allow-empty", "max-length" (a negative one is 0),
    // and for the rename only "actor" and "output" (exactly "actor" renames).
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;

    std::int32_t GetResponse() const { return response_; }
    std::int32_t GetMaxLength() const { return maxLength_; }

private:
    std::string variable_;
    std::string actor_;
    std::string message_;
    std::string defaultText_;
    bool allowEmpty_ = false;
    std::int32_t maxLength_ = 0;
    std::int32_t response_ = kStoreInVariable;
};
