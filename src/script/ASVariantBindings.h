// Registers ASVariant as the script reference type "Variant": factories, reference counting,
// assignments, comparisons, arithmetic, readers and implicit casts to numbers.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterScriptVariant(AngelScript::asIScriptEngine* engine);
