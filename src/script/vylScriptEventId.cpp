// The table of script events: names and handler parameter lists.
#include "script/vylScriptEventId.h"

namespace {

// The position of an entry is its event id, so the order must follow vylScriptEventId: entry 8 is
// OnMouseClick, as kScriptOnMouseClick is 8. An entry too many does not compile, but one too few
// leaves a null name at the end, which FindScriptEvent would compare with a string.
constexpr vylScriptEventInfo kEvents[kScriptEventCount] = {
    {"OnUpdate", "(Object@ sender, const float elapsed)", "(Object@, const float)"},
    {"OnEnter", "(Page@ sender)", "(Page@)"},
    {"OnExit", "(Page@ sender)", "(Page@)"},
    {"OnShow", "(Object@ sender, float progress)", "(Object@, float)"},
    {"OnHide", "(Object@ sender, float progress)", "(Object@, float)"},
    {"OnMouseEnter", "(Object@ sender, const float mouseX, const float mouseY)",
     "(Object@, const float, const float)"},
    {"OnMouseMove", "(Object@ sender, const float mouseX, const float mouseY)",
     "(Object@, const float, const float)"},
    {"OnMouseLeave", "(Object@ sender, const float mouseX, const float mouseY)",
     "(Object@, const float, const float)"},
    {"OnMouseClick",
     "(Object@ sender, const MouseButton mouseButton, const float mouseX, const float mouseY)",
     "(Object@, const MouseButton, const float, const float)"},
    {"OnMouseRelease",
     "(Object@ sender, const MouseButton mouseButton, const float mouseX, const float mouseY)",
     "(Object@, const MouseButton, const float, const float)"},
    {"OnMouseWheel", "(Object@ sender, const int wheelDelta, const float mouseX, const float mouseY)",
     "(Object@, const int, const float, const float)"},
    {"OnKeyDown", "(const KeyCode keyCode)", "(const KeyCode)"},
    {"OnKeyUp", "(const KeyCode keyCode)", "(const KeyCode)"},
    {"OnCreate", "(Object@ sender)", "(Object@)"},
    {"OnDestroy", "(Object@ sender)", "(Object@)"},
    {"OnParagraph", "(string &out paragraph)", "(string&out)"},
};

} // namespace

const vylScriptEventInfo* GetScriptEventInfo(unsigned id) {
    // The id is unsigned, so a negative number passed in wraps to a huge one and gives null too.
    return id < kScriptEventCount ? &kEvents[id] : nullptr;
}

unsigned FindScriptEvent(const std::string& name) {
    for (unsigned id = 0; id < kScriptEventCount; ++id) {
        if (name == kEvents[id].name) return id;
    }
    // One past the last id, 16, for which GetScriptEventInfo returns null, so an unknown name can
    // be passed on and caught there.
    return kScriptEventCount;
}
