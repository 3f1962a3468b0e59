// Registers the script value type "Vector3" over the engine's qrVector3.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterScriptVector3(AngelScript::asIScriptEngine* engine);
