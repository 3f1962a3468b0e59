// The script's "string" type: the library's std::string add-on, whose operations that grow or
// copy a string ask the script memory first and are refused past its limit (ASMemory.h).
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Registers "string", its methods and the format and parse functions as the add-on does.
void RegisterBoundedStdString(AngelScript::asIScriptEngine* engine);
