// The action "goto-label": the story goes on from a "label" action of that name in one of the
// running lists (the topmost that holds it; the lists above it are dropped).
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActGotoLabel : public vylActionTexts<vylActGotoLabel> {
public:
    static constexpr const char* kKey = "goto-label";
    static constexpr const char* kDisplayName = "Go to label";
    static constexpr const char* kDescription = "Move to a label (within this page)";

    vylActGotoLabel() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "label".
    void Sync(vylActionSerializer& s) override;
    // "Invalid destination" for an empty name or a label no running list holds.
    void Execute() override;
    std::string GetCaption() const override;

    const std::string& GetLabel() const { return label_; }

private:
    std::string label_;
};
