// The condition "mem": compares a game variable with a literal text or, for a value written
// "$name", with a second variable. Texts compare exactly, orders compare the first number of
// each side, and the variable may be tested for truth or for being defined at all.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylCondition.h"

class qrProperty;

class vylGameMemoryCondition : public vylCondition {
public:
    static constexpr const char* kKey = "mem";

    enum Operator {
        kEqual = 0,
        kNotEqual = 1,
        kGreater = 2,
        kGreaterOrEqual = 3,
        kLess = 4,
        kLessOrEqual = 5,
        kTrue = 6,
        kFalse = 7,
        kDefined = 8,
        kNotDefined = 9,
        kUndefined = 10,
    };

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) const override;
    std::string GetKey() const override { return kKey; }
    std::string GetDisplayName() const override { return "Compare variable"; }
    std::string Describe() const override;
    bool IsValid() const override { return !variable_.empty(); }
    bool Evaluate() const override;
    void CopySettingsTo(vylCondition* other) const override;

    // The operator of a token ("==", ">=", "!def" ...); kUndefined for any other.
    static int OperatorFromToken(const std::string& token);
    // "(undefined)" outside 0..9.
    static std::string TokenOf(int op);

    const std::string& GetVariable() const { return variable_; }
    int GetOperator() const { return op_; }
    const std::string& GetValue() const { return value_; }
    void Set(const std::string& variable, int op, const std::string& value);

private:
    static void OnOperatorChanged(qrProperty* property, void* user);

    std::string variable_;
    std::int32_t op_ = kUndefined;
    std::string value_;
};
