// The action "goto-label": the story goes on from a "label" action of that name in one of the
// running lists (the topmost that holds it; the lists above it are dropped).
#pragma once

#include <string>

#include "story/vylAction.h"

class vylActGotoLabel : public vylAction {
public:
    static constexpr const char* kKey = "goto-label";
    static constexpr const char* kDisplayName = "Go to label";
    static constexpr const char* kDescription = "Move to a label (within this page)";

    vylActGotoLabel() : vylAction(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    // "Invalid destination" for an empty name or a label no running list holds.
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

    const std::string& GetLabel() const { return label_; }

private:
    std::string label_;
};
