// Script lines of a page, run by the installed script engine.
#include "actions/vylActExecuteScript.h"

#include "scene/properties/qrPropertySheet.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylActionSerializer.h"

// Runs a page's piece of script code through the installed engine, and saves that code together
// with an optional comment.
void vylActExecuteScript::Sync(vylActionSerializer& s) {
    s.Sync("string", code_, "");
    s.Sync("comment", comment_, "");
}

void vylActExecuteScript::Execute() {
    // Exists comes first because the other calls need the holder's instance. Without an engine the
    // action ends silently, so only code that was really tried can report an error.
    if (!vylScriptEngineHolder::Exists() || !vylScriptEngineHolder::Instance()->HasEngine(nullptr)) return;
    if (!vylScriptEngineHolder::Instance()->GetEngine()->ExecuteString(code_))
        ReportError("Failed to evaluate expression");
}

std::string vylActExecuteScript::GetCaption() const {
    // The comment only replaces the code in the caption; Execute never reads it.
    return comment_.empty() ? code_ : comment_;
}

void vylActExecuteScript::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddLongString("Code", &code_, &vylAction::OnPropertyChanged, this);
    sheet->AddString("Comment", &comment_, &vylAction::OnPropertyChanged, this);
}
