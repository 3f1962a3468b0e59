// Script lines of a page, run by the installed script engine.
#include "actions/vylActExecuteScript.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"

bool vylActExecuteScript::Load(qrXML* cursor) {
    if (!cursor) return false;
    code_ = cursor->ReadString("string", "");
    comment_ = cursor->ReadString("comment", "");
    return true;
}

bool vylActExecuteScript::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("string", code_);
    cursor->WriteString("comment", comment_);
    return true;
}

void vylActExecuteScript::Execute() {
    if (!vylScriptEngineHolder::Exists() || !vylScriptEngineHolder::Instance()->HasEngine(nullptr)) return;
    if (!vylScriptEngineHolder::Instance()->GetEngine()->ExecuteString(code_))
        ReportError("Failed to evaluate expression");
}

std::string vylActExecuteScript::GetCaption() const {
    return comment_.empty() ? code_ : comment_;
}

void vylActExecuteScript::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddLongString("Code", &code_, &vylAction::OnPropertyChanged, this);
    sheet->AddString("Comment", &comment_, &vylAction::OnPropertyChanged, this);
}
