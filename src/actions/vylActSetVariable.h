// The action "setvar": assigns, adds to, subtracts from, multiplies, divides or appends to a
// game variable ("variable") with a value ("value"; "$name" stands for another variable's
// text). It writes only while a story plays, so the editor's runs leave the memory alone.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylAction.h"

class vylActSetVariable : public vylAction {
public:
    static constexpr const char* kKey = "setvar";
    static constexpr const char* kDisplayName = "Set game variable";
    static constexpr const char* kDescription = "Set or modify the value of a game variable";

    vylActSetVariable() : vylAction(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "op" (any text but the six operators assigns), "variable", "value".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

    const std::string& GetVariable() const { return variable_; }
    const std::string& GetValue() const { return value_; }
    std::int32_t GetOperator() const { return op_; }

private:
    std::string variable_;
    std::string value_;
    std::int32_t op_ = 0;
};
