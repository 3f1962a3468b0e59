// The typed object handles ("Image", "Video", "Text", "Set", "Button", "Slider",
// "ScrollCanvas") and "Mask", an image's mask. A typed handle is an Object handle under a
// narrower name: every common member, its own members, and casts to and from "Object".
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

void RegisterMaskBindings(AngelScript::asIScriptEngine* engine);
void RegisterImageBindings(AngelScript::asIScriptEngine* engine);
void RegisterVideoBindings(AngelScript::asIScriptEngine* engine);
void RegisterTextBindings(AngelScript::asIScriptEngine* engine);
void RegisterSetBindings(AngelScript::asIScriptEngine* engine);
void RegisterButtonBindings(AngelScript::asIScriptEngine* engine);
void RegisterSliderBindings(AngelScript::asIScriptEngine* engine);
void RegisterScrollCanvasBindings(AngelScript::asIScriptEngine* engine);
// All of them, in this order.
void RegisterObjectTypeBindings(AngelScript::asIScriptEngine* engine);
