// Comparing game variables; the variables come from the project's game memory.
#include "story/vylGameMemoryCondition.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "story/vylProjectManager.h"

namespace {

// Tests one game variable and reports true or false, with the operator held as a plain number that
// doubles as the row index into a single table. Load turns the stored token into that number and
// Save turns it back, while Describe and the property sheet take their wording from the same row.
// Evaluate settles the definedness and truth tests itself and passes the six comparisons to
// Compare, which picks text or number comparison.
struct OperatorText {
    const char* token;
    const char* phrase;
    const char* choice;
};

// Indexed by operator. "greather" is how stored descriptions have always spelt it.
constexpr OperatorText kOperators[] = {
    {"==", "is equal to", "Is equal"},         {"!=", "is not equal to", "Is not equal"},
    {">", "is greather than", "Greater than"}, {">=", "is greater than or equal to", "Greater than or equal"},
    {"<", "is less than", "Less than"},        {"<=", "is less than or equal to", "Less than or equal"},
    {"1", "is true", "Is True or On"},         {"0", "is false", "Is False or Off"},
    {"def", "is defined", "Defined"},          {"!def", "is not defined", "Not defined"},
};
// Ten rows, so kUndefined (10) lies just past the last one and IsKnown rejects it.
constexpr int kOperatorCount = static_cast<int>(sizeof(kOperators) / sizeof(kOperators[0]));

// Needed before indexing kOperators, because Set stores whatever number it is given.
bool IsKnown(int op) {
    return op >= 0 && op < kOperatorCount;
}

// Operators that need a value to compare with.
bool TakesValue(int op) {
    // Relies on the comparing operators being numbered 0 to 5 without a gap.
    return op >= vylGameMemoryCondition::kEqual && op <= vylGameMemoryCondition::kLessOrEqual;
}

// Exact comparison: "1" and "1.0" are not equal here, although as numbers they satisfy >=.
bool CompareTexts(int op, const std::string& a, const std::string& b) {
    if (op == vylGameMemoryCondition::kEqual) return a == b;
    if (op == vylGameMemoryCondition::kNotEqual) return a != b;
    return false;
}

bool CompareNumbers(int op, float a, float b) {
    switch (op) {
    case vylGameMemoryCondition::kGreater:
        return a > b;
    case vylGameMemoryCondition::kGreaterOrEqual:
        return a >= b;
    case vylGameMemoryCondition::kLess:
        return a < b;
    case vylGameMemoryCondition::kLessOrEqual:
        return a <= b;
    default:
        return false;
    }
}

// The right side arrives in both forms, text and number; the operator decides which one is used.
bool Compare(int op, const ASVariant& a, const std::string& text, float number) {
    if (op == vylGameMemoryCondition::kEqual || op == vylGameMemoryCondition::kNotEqual)
        return CompareTexts(op, a.GetText(), text);
    return CompareNumbers(op, a.AsFloat(), number);
}

} // namespace

int vylGameMemoryCondition::OperatorFromToken(const std::string& token) {
    // The whole token has to match, so ">" never picks ">=". An empty token matches no row.
    for (int op = 0; op < kOperatorCount; ++op)
        if (token == kOperators[op].token) return op;
    return kUndefined;
}

std::string vylGameMemoryCondition::TokenOf(int op) {
    // The fallback text is not in the table, so an operator out of range comes back from a save as
    // kUndefined.
    return IsKnown(op) ? kOperators[op].token : "(undefined)";
}

void vylGameMemoryCondition::Set(const std::string& variable, int op, const std::string& value) {
    variable_ = variable;
    op_ = op;
    value_ = value;
}

bool vylGameMemoryCondition::Load(qrXML* cursor) {
    // When the base fails, the three fields keep their former values.
    if (!vylCondition::Load(cursor)) return false;
    op_ = OperatorFromToken(cursor->ReadString("op", ""));
    variable_ = cursor->ReadString("variable", "");
    value_ = cursor->ReadString("value", "");
    return true;
}

bool vylGameMemoryCondition::Save(qrXML* cursor) const {
    if (!vylCondition::Save(cursor)) return false;
    cursor->WriteString("op", TokenOf(op_));
    cursor->WriteString("variable", variable_);
    cursor->WriteString("value", value_);
    return true;
}

std::string vylGameMemoryCondition::Describe() const {
    const std::string prefix = variable_.empty() ? "(Undefined)" : "$" + variable_;
    const std::string phrase = IsKnown(op_) ? kOperators[op_].phrase : "(undefined)";
    // With "gold", kGreaterOrEqual and "10" the result is "$gold is greater than or equal to 10";
    // with kTrue it ends after "is true".
    if (!TakesValue(op_)) return prefix + " " + phrase;
    return prefix + " " + phrase + " " + value_;
}

bool vylGameMemoryCondition::Evaluate() const {
    if (variable_.empty()) return false;
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    // Looked up without creating: otherwise the test itself would define the variable and kDefined
    // would always hold.
    const ASVariant* v = memory.GetVariable(variable_, false);
    // Both definedness tests must precede the null check, since kNotDefined succeeds on a null.
    // Past that check an absent variable fails every operator, even kNotEqual and kFalse.
    if (op_ == kNotDefined) return v == nullptr;
    if (op_ == kDefined) return v != nullptr;
    if (!v) return false;
    if (op_ == kTrue) return v->AsBool();
    if (op_ == kFalse) return !v->AsBool();
    if (!TakesValue(op_)) return false;
    // "$hp" looks up "hp". If that second variable is absent the condition is false, again even
    // for kNotEqual.
    if (!value_.empty() && value_[0] == '$') {
        const ASVariant* w = memory.GetVariable(value_.substr(1), false);
        return w && Compare(op_, *v, w->GetText(), w->AsFloat());
    }
    // The temporary variant converts the literal by the same rules as a variable's text.
    return Compare(op_, *v, value_, ASVariant(value_).AsFloat());
}

void vylGameMemoryCondition::CopySettingsTo(vylCondition* other) const {
    // A null or a condition of another type is left untouched.
    auto* target = dynamic_cast<vylGameMemoryCondition*>(other);
    if (target) target->Set(variable_, op_, value_);
}

void vylGameMemoryCondition::BuildPropertySheet(qrPropertySheet* sheet) {
    vylCondition::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddString("Variable name", &variable_);
    // Choices are added in table order, so a choice's position is its operator number.
    qrPropEnum* op = sheet->AddEnum("Operator", &op_, &OnOperatorChanged, this);
    for (const OperatorText& text : kOperators)
        op->AddChoice(text.choice);
    if (TakesValue(op_)) sheet->AddString("Value", &value_);
}

void vylGameMemoryCondition::OnOperatorChanged(qrProperty* property, void*) {
    // "Value" shows only for the comparing operators: the sheet is built again.
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}
