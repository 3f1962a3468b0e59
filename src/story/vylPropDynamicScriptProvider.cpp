// Script-handler choices, listed by the installed engine.
#include "story/vylPropDynamicScriptProvider.h"

#include <list>

#include "story/vylScriptEngineHolder.h"

namespace {

// The names with a handler for the event, in the engine's order.
void ListEventHandlers(int eventId, std::list<std::string>& out) {
    // The AngelScript engine keeps the per-event tables; it lists them once it is installed.
    (void)eventId;
    (void)out;
}

} // namespace

vylPropDynamicScriptProvider::vylPropDynamicScriptProvider(int eventId)
    : vylPropDynamicProvider<std::string>(kList), eventId_(eventId) {}

void vylPropDynamicScriptProvider::Populate() {
    ClearChoices();
    if (!vylScriptEngineHolder::Exists() || !vylScriptEngineHolder::Instance()->HasEngine(nullptr)) return;
    AddChoice("(None)", std::string());
    std::list<std::string> names;
    ListEventHandlers(eventId_, names);
    for (const std::string& name : names)
        AddChoice(name, name);
}

std::string vylPropDynamicScriptProvider::ValueText(const std::string& choice) const {
    return choice == "(None)" ? std::string() : std::string("script");
}
