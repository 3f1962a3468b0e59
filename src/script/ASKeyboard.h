// Registers the "KeyCode" enum that keyboard script events carry (the window toolkit's key
// codes, as the host hands them to the input manager) and KeyName, their display names.
#pragma once

#include <string>

namespace AngelScript {
class asIScriptEngine;
}

void RegisterKeyboardBindings(AngelScript::asIScriptEngine* engine);

// The display name of a key code; "Undefined (<code>)" for a code without one.
std::string KeyName(unsigned code);
