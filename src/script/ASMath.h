// Registers the math helpers scripts use beside the library's math add-on: random numbers of
// the Windows-compatible generator, degrees and radians, clamps, minimum and maximum, invert,
// and the cross and dot products of the vector types, with the constants PI and TWOPI.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterMathBindings(AngelScript::asIScriptEngine* engine);
