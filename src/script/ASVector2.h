// Registers the script value type "Vector2" over the engine's qrVector2.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterScriptVector2(AngelScript::asIScriptEngine* engine);
