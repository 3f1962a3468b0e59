// The action "setvar": assigns, adds to, subtracts from, multiplies, divides or appends to a
// game variable ("variable") with a value ("value"; "$name" stands for another variable's
// text). It writes only while a story plays, so the editor's runs leave the memory alone.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylActionTexts.h"

class vylActSetVariable : public vylActionTexts<vylActSetVariable> {
public:
    static constexpr const char* kKey = "setvar";
    static constexpr const char* kDisplayName = "Set game variable";
    static constexpr const char* kDescription = "Set or modify the value of a game variable";

    vylActSetVariable() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "op" (any text but the six operators assigns), "variable", "value".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    std::string GetCaption() const override;

    const std::string& GetVariable() const { return variable_; }
    const std::string& GetValue() const { return value_; }
    std::int32_t GetOperator() const { return op_; }

private:
    std::string variable_;
    std::string value_;
    std::int32_t op_ = 0;
};
