// Game variables set by a page; the operators are those of the action events.
#include "actions/vylActSetVariable.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionEvent.h"
#include "story/vylStoryPlayerLink.h"

bool vylActSetVariable::Load(qrXML* cursor) {
    if (!cursor) return false;
    op_ = VariableOperatorFromText(cursor->ReadString("op", ""));
    variable_ = cursor->ReadString("variable", "");
    value_ = cursor->ReadString("value", "");
    return true;
}

bool vylActSetVariable::Save(qrXML* cursor) {
    if (!cursor) return false;
    if (const char* op = VariableOperatorText(op_)) cursor->WriteString("op", op);
    cursor->WriteString("variable", variable_);
    cursor->WriteString("value", value_);
    return true;
}

void vylActSetVariable::Execute() {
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
    const std::string value = "#LINE[" + (value_.empty() ? std::string("(Nothing)") : value_) + "]#END";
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
    default:
        return std::string();
    }
}

void vylActSetVariable::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddString("Variable name", &variable_, &vylAction::OnPropertyChanged, this);
    qrPropEnum* op = sheet->AddEnum("Operator", &op_, &vylAction::OnPropertyChanged, this);
    for (const char* choice : {"Assign", "Add", "Subtract", "Multiply", "Divide", "Append"})
        op->AddChoice(choice);
    sheet->AddString("Value", &value_, &vylAction::OnPropertyChanged, this);
}
