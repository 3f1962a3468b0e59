// The action "label": does nothing when played; it marks a place in an action list that the
// runner's jump to a label continues from (its name compared exactly).
#pragma once

#include <string>

#include "story/vylAction.h"

class vylActLabel : public vylAction {
public:
    static constexpr const char* kKey = "label";
    static constexpr const char* kDisplayName = "Label";
    static constexpr const char* kDescription = "Define a label";

    vylActLabel() : vylAction(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "name", empty when absent. False without a cursor.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override { SetDone(true); }
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override { return name_; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    std::string name_;
};
