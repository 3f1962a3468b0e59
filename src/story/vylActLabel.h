// The action "label": does nothing when played; it marks a place in an action list that the
// runner's jump to a label continues from (its name compared exactly).
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActLabel : public vylActionTexts<vylActLabel> {
public:
    static constexpr const char* kKey = "label";
    static constexpr const char* kDisplayName = "Label";
    static constexpr const char* kDescription = "Define a label";

    vylActLabel() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "name", empty when absent.
    void Sync(vylActionSerializer& s) override;
    void Execute() override { SetDone(true); }
    std::string GetCaption() const override { return name_; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    std::string name_;
};
