// The free functions every story script can call without holding an object: printing to the
// console, the mouse, object lookup, a text prompt, music, sounds and video, game variables by
// name, coordinate conversions, the pointer and a colour conversion; the "MouseButton" enum
// and INVALID_INDEX.
#pragma once

#include "core/qrColor.h"

namespace AngelScript {
class asIScriptEngine;
}

void RegisterGlobalBindings(AngelScript::asIScriptEngine* engine);

// Hue, saturation and lightness to a colour, as scripts have always computed it (a hue of
// exactly 1 falls outside the sextants and gives grey).
qrColor ColorFromHSL(double h, double s, double l);
