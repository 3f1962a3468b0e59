// Setting up the AngelScript engine the story scripts were written for, and the check every
// registration goes through. A registration is this program's own declaration, never story
// data: one that the library refuses is a fault in the code, so it stops the program with an
// assertion naming the binding's source file and line.
#pragma once

#include "core/qrAssert.h"

namespace AngelScript {
class asIScriptEngine;
}

// Makes one registration call and checks its result, "r >= 0", as QR_ASSERT checks its
// invariants (the binding's file and line, the call as the message). The call is made in every
// build; only the check follows the build's assertions.
#ifdef NDEBUG
#define AS_CHECK(expr) ((void)(expr))
#else
#define AS_CHECK(expr) (((expr) >= 0) ? (void)0 : qrAssertFailed("r >= 0", #expr, __FILE__, __LINE__))
#endif

// A new engine of the installed library version with property accessors in the mode the
// scripts expect (registered get_/set_ pairs, and scripts' own, work as properties) and the
// line callback called at function calls and loop passes only; null when the library refuses.
// The first call installs the library's counting allocator (ASMemory.h); every call takes the
// heap's baseline anew.
AngelScript::asIScriptEngine* ASCreateScriptEngine();

// The library's add-ons the scripts use, in this order: the "string" type (with its growing
// operations bounded, ASStdString.h), the math functions
// and the "array<T>" template, which also answers to Length() as scripts and the foreach
// rewrite call it. The add-ons that reach files are never registered.
void ASRegisterAddOns(AngelScript::asIScriptEngine* engine);
