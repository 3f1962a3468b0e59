// Script-handler choices, listed by the installed engine.
#include "story/vylPropDynamicScriptProvider.h"

#include <list>

#include "script/vylAngelScriptEngine.h"
#include "script/vylScriptEngineHolder.h"

// Offers the names that the script engine lists for one event as a flat list. Populate empties the
// choices first, so each early return leaves a valid shorter list.
vylPropDynamicScriptProvider::vylPropDynamicScriptProvider(int eventId)
    : vylPropDynamicProvider<std::string>(kList), eventId_(eventId) {}

void vylPropDynamicScriptProvider::Populate() {
    ClearChoices();
    if (!vylScriptEngineHolder::Exists() || !vylScriptEngineHolder::Instance()->HasEngine(nullptr)) return;
    AddChoice("(None)", std::string());
    // Only the AngelScript engine keeps tables of event handlers.
    const auto* engine =
        dynamic_cast<const vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    // The cast yields null for another kind of engine, and a negative id would wrap to a huge
    // number when made unsigned (-1 to 4294967295 with 32 bits); either way "(None)" stays alone.
    if (!engine || eventId_ < 0) return;
    std::list<std::string> names;
    engine->ListEventHandlers(static_cast<unsigned>(eventId_), names);
    for (const std::string& name : names)
        AddChoice(name, name);
}

std::string vylPropDynamicScriptProvider::ValueText(const std::string& choice) const {
    return choice == "(None)" ? std::string() : std::string("script");
}
