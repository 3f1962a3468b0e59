// Registers the script value type "Color" over the engine's qrColor.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterScriptColor(AngelScript::asIScriptEngine* engine);
