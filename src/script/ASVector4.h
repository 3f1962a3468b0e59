// Registers the script value type "Vector4" over the engine's qrVector4.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterScriptVector4(AngelScript::asIScriptEngine* engine);
