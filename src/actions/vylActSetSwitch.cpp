// Switches set or toggled by a page.
#include "actions/vylActSetSwitch.h"

#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/ASVariant.h"
#include "story/vylActionSerializer.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryPlayerLink.h"

// Writes an on or off value into a game variable, or reverses the one it holds. Sync turns the
// operator into text and back, and Execute applies it to the game memory of the project. In the
// editor, the sheet works on a list index that OnValueChanged turns back into value_.
void vylActSetSwitch::Sync(vylActionSerializer& s) {
    std::string op = op_ == kToggle ? "toggle" : "=";
    s.Sync("op", op, "");
    // Any text other than "toggle", including an empty one, loads as the set operator.
    if (s.IsLoading()) op_ = op == "toggle" ? kToggle : kSet;
    s.Sync("variable", variable_, "");
    // The condition reads op_, so the operator must be synced before this line; otherwise loading
    // would decide by the old operator.
    s.Sync("value", value_, true, op_ == kSet);
}

void vylActSetSwitch::Execute() {
    if (variable_.empty()) {
        ReportError("Variable name is undefined");
        return;
    }
    // Comes after the name check, so an empty name is reported even when no story runs.
    if (!vylStoryPlayerLink::IsStoryRunning()) return;
    ASVariant* variable = vylProjectManager::Instance()->GetGameMemory().GetVariable(variable_, true);
    if (!variable) return;
    if (op_ == kSet)
        variable->SetBool(value_);
    else if (op_ == kToggle)
        variable->SetBool(!variable->AsBool());
}

std::string vylActSetSwitch::GetCaption() const {
    const std::string variable =
        variable_.empty() ? "Switch ..." : "#ICON:Variable##LINE[" + variable_ + "]#END";
    if (op_ == kSet) return variable + " = #LINE[" + (value_ ? "On" : "Off") + "]#END";
    if (op_ == kToggle) return "Toggle " + variable;
    return "Switch ...";
}

void vylActSetSwitch::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddString("Variable name", &variable_, &vylAction::OnPropertyChanged, this);
    qrPropEnum* op = sheet->AddEnum("Operator", &op_, &vylActSetSwitch::OnOperatorChanged, this);
    // The list edits op_ directly, so the choices must stay in the order of the enum: Set is 0,
    // Toggle is 1.
    op->AddChoice("Set");
    op->AddChoice("Toggle");
    if (op_ != kSet) return;
    // The index is derived from value_ each time the sheet is built. The order On, Off must match
    // the test for 0 in OnValueChanged.
    valueIndex_ = value_ ? 0 : 1;
    qrPropEnum* value = sheet->AddEnum("Value", &valueIndex_, &vylActSetSwitch::OnValueChanged, this);
    value->AddChoice("On");
    value->AddChoice("Off");
}

void vylActSetSwitch::OnOperatorChanged(qrProperty* property, void* user) {
    // A refresh is needed because the "Value" list is present only for the set operator.
    vylAction::OnPropertyChangedRefresh(property, user);
}

void vylActSetSwitch::OnValueChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActSetSwitch*>(user);
    if (!action) return;
    action->value_ = action->valueIndex_ == 0;
    vylAction::OnPropertyChangedRefresh(property, user);
}
