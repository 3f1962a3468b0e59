// The script's "string" type: the library's std::string add-on, whose operations that grow or
// copy a string ask the script memory first and are refused past its limit (ASMemory.h), and
// whose strings count their buffers there from the moment they are made until they go.
#pragma once

#include <cstddef>
#include <string>

#include "script/ASMemory.h"

namespace AngelScript {
class asIScriptEngine;
}

// Registers "string", its methods and the format and parse functions as the add-on does.
void RegisterBoundedStdString(AngelScript::asIScriptEngine* engine);

// Counts the buffer of a string a script holds, at the string's place (again, once it changed);
// the script's destructor gives back what was counted there.
void ASCountString(const std::string& text);
// A string of the player's that a script wrote (the "&out" argument of a handler the player
// runs): no script destructor ever runs at its place, so what was counted there is given back
// once the player takes it back.
void ASReleaseString(const std::string& text);

// A string a binding gives a script by value (a statement's temporary, until the script keeps
// it): `make` runs once the script memory lets it take `size` bytes, else the script gets "Out
// of memory" and an empty string; either way the string is counted where the script holds it,
// so every temporary of a statement counts while it lives. That place is `made`: a function's
// one named result is built where its caller's result goes (both compilers elide its copy), and
// every caller returns this function's result as it is.
template <class Make>
std::string ASMakeString(std::size_t size, Make&& make) {
    std::string made;
    if (ASReserveHeap(size)) made = make();
    ASCountString(made);
    return made;
}
