// The action "setswitch": sets a game variable used as a switch on or off, or toggles it
// ("op" "toggle"). A missing switch starts off, so toggling it turns it on. It writes only
// while a story plays.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylActionTexts.h"

class vylActSetSwitch : public vylActionTexts<vylActSetSwitch> {
public:
    static constexpr const char* kKey = "setswitch";
    static constexpr const char* kDisplayName = "Set switch";
    static constexpr const char* kDescription = "Change the value of a game switch";

    enum Operator : std::int32_t { kSet = 0, kToggle = 1 };

    vylActSetSwitch() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "op" (only "toggle" toggles), "variable", and "value" (on when absent) only for the set
    // operator.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;

    const std::string& GetVariable() const { return variable_; }
    bool GetValue() const { return value_; }
    std::int32_t GetOperator() const { return op_; }

private:
    static void OnOperatorChanged(qrProperty* property, void* user);
    static void OnValueChanged(qrProperty* property, void* user);

    std::string variable_;
    bool value_ = true;
    // The editor's "Value" choice: 0 on, 1 off.
    std::int32_t valueIndex_ = 0;
    std::int32_t op_ = kSet;
};
