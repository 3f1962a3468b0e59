// The parts every script engine shares: the project's scripts and their XML.
#include "script/qrScriptEngine.h"

#include "core/qrXML.h"

// Keeps the project's scripts in a map by name, which fixes the order they are saved in. Load
// empties the map and refills it through AddScript, which refuses nameless and repeated entries;
// compiling is left to the derived engine.
qrScriptEngine::~qrScriptEngine() = default;

bool qrScriptEngine::BuildScript(qrScriptEntry* entry) {
    if (!entry) return false;
    return BuildString(entry->GetBody());
}

const qrScriptEntry* qrScriptEngine::FindScript(const std::string& name) const {
    const auto it = scripts_.find(name);
    return it == scripts_.end() ? nullptr : it->second.get();
}

bool qrScriptEngine::AddScript(std::unique_ptr<qrScriptEntry> entry) {
    if (!entry || entry->GetName().empty() || scripts_.count(entry->GetName())) return false;
    const std::string name = entry->GetName();
    scripts_.emplace(name, std::move(entry));
    return true;
}

void qrScriptEngine::ClearScripts() {
    scripts_.clear();
}

bool qrScriptEngine::Load(qrXML* cursor) {
    // Done before the null check, so a null cursor too leaves no scripts and nothing built.
    ClearScripts();
    built_ = false;
    if (!cursor) return false;
    if (!cursor->EnterChild("Script")) return true;
    do {
        auto entry = std::make_unique<qrScriptEntry>();
        entry->Load(cursor);
        // The result is ignored: of scripts a, b, a the second a is destroyed here and two remain.
        AddScript(std::move(entry));
    } while (cursor->NextSibling("Script"));
    cursor->LeaveChild();
    return true;
}

bool qrScriptEngine::Save(qrXML* cursor) {
    if (!cursor) return false;
    for (const auto& [name, entry] : scripts_) {
        cursor->AddChild("Script");
        entry->Save(cursor);
        cursor->LeaveChild();
    }
    return true;
}

void qrScriptEngine::SendMessage(int severity, const std::string& text) {
    Notify(&qrObserver<qrScriptEngine>::OnScriptMessage, severity, text);
}
