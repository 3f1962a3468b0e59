// Game variables set by a page; the operators are those of the action events.
#include "actions/vylActSetVariable.h"

#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionEvent.h"
#include "story/vylActionSerializer.h"
#include "story/vylStoryPlayerLink.h"

// Applies one operator with a text operand to a named game variable. The operator is a number in
// memory and a word in the page, with the conversions shared with the action events. Execute only
// checks its preconditions and leaves the work to ApplyVariableOperator.
void vylActSetVariable::Sync(vylActionSerializer& s) {
    const char* text = VariableOperatorText(op_);
    // An operator without a text gives null, which must not reach the std::string constructor; the
    // same test serves as the write condition below.
    std::string op = text ? text : "";
    s.Sync("op", op, "", text != nullptr);
    // The operator is converted back only on loading, so saving leaves op_ untouched.
    if (s.IsLoading()) op_ = VariableOperatorFromText(op);
    s.Sync("variable", variable_, "");
    s.Sync("value", value_, "");
}

void vylActSetVariable::Execute() {
    // The name is checked first, so an empty one is reported even when no story runs; a valid one
    // outside a story changes nothing.
    if (variable_.empty()) {
        ReportError("Variable name is undefined");
        return;
    }
    if (!vylStoryPlayerLink::IsStoryRunning()) return;
    ApplyVariableOperator(variable_, op_, value_);
}

std::string vylActSetVariable::GetCaption() const {
    const std::string variable =
        variable_.empty() ? "variable ..." : "#ICON:Variable##LINE[" + variable_ + "]#END";
    // An empty value is legal and shown as "(Nothing)".
    const std::string value = "#LINE[" + (value_.empty() ? std::string("(Nothing)") : value_) + "]#END";
    // The word order follows the operator: subtracting 5 from gold names the value first, while
    // dividing gold by 5 names the variable first.
    switch (op_) {
    case vylActionEvent::kAssign:
        return "Assign " + value + " to " + variable;
    case vylActionEvent::kAdd:
        return "Add " + value + " to " + variable;
    case vylActionEvent::kSubtract:
        return "Subtract " + value + " from " + variable;
    case vylActionEvent::kMultiply:
        return "Multiply " + value + " to " + variable;
    case vylActionEvent::kDivide:
        return "Divide " + variable + " by " + value;
    case vylActionEvent::kAppend:
        return "Append " + value + " to " + variable;
    // An unknown operator gives an empty caption.
    default:
        return std::string();
    }
}

void vylActSetVariable::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddString("Variable name", &variable_, &vylAction::OnPropertyChanged, this);
    qrPropEnum* op = sheet->AddEnum("Operator", &op_, &vylAction::OnPropertyChanged, this);
    // The chosen position goes into op_, so this order has to agree with the operator values of
    // vylActionEvent.
    for (const char* choice : {"Assign", "Add", "Subtract", "Multiply", "Divide", "Append"})
        op->AddChoice(choice);
    sheet->AddString("Value", &value_, &vylAction::OnPropertyChanged, this);
}
