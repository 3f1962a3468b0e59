// The typed object handles ("Image", "Video", "Text", "Set", "Button", "Slider",
// "ScrollCanvas") and "Mask", an image's mask. A typed handle is an Object handle under a
// narrower name: every common member, its own members, and casts to and from "Object". And the
// text of an object that a script may give it to keep.
#pragma once

#include <cstddef>

namespace AngelScript {
class asIScriptEngine;
}

class qrObject;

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

// The slot of the text a script may give the object to keep (a text's words, a button's
// caption), with the bytes of the one the object holds now; null (and 0) for an object that
// takes neither.
const char* ASOwnKeptText(const qrObject& live, std::size_t& bytes);
