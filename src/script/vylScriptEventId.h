// The script events that story objects, pages and the story raise, with the parameter lists of
// their handlers. The preprocessor writes the handler list into each "event" declaration and
// files the declaration, written with the key list, in the event table of that event; the key
// list is the handler list without names, exactly as the compiled function reports its own
// declaration, so an owner finds its handler by object name and event.
#pragma once

#include <array>
#include <map>
#include <string>

enum vylScriptEventId : unsigned {
    kScriptOnUpdate = 0,
    kScriptOnEnter = 1,
    kScriptOnExit = 2,
    kScriptOnShow = 3,
    kScriptOnHide = 4,
    kScriptOnMouseEnter = 5,
    kScriptOnMouseMove = 6,
    kScriptOnMouseLeave = 7,
    kScriptOnMouseClick = 8,
    kScriptOnMouseRelease = 9,
    kScriptOnMouseWheel = 10,
    kScriptOnKeyDown = 11,
    kScriptOnKeyUp = 12,
    kScriptOnCreate = 13,
    kScriptOnDestroy = 14,
    kScriptOnParagraph = 15,
};

constexpr unsigned kScriptEventCount = 16;

// One table per event: object (or handler) name -> the handler's declaration.
using vylScriptEventTable = std::map<std::string, std::string>;
using vylScriptEventTables = std::array<vylScriptEventTable, kScriptEventCount>;

struct vylScriptEventInfo {
    const char* name;          // "OnMouseClick"
    const char* handlerParams; // "(Object@ sender, const MouseButton mouseButton, ...)"
    const char* keyParams;     // "(Object@, const MouseButton, const float, const float)"
};

// The event's names and parameter lists; null for an id of kScriptEventCount or more.
const vylScriptEventInfo* GetScriptEventInfo(unsigned id);
// The id of an event name (exact spelling), or kScriptEventCount when it names none.
unsigned FindScriptEvent(const std::string& name);
