// The engine set-up shared by the script engine and the tests of single bindings.
#include "script/ASSetup.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptmath.h>

#include "script/ASMemory.h"
#include "script/ASStdString.h"

using namespace AngelScript;

asIScriptEngine* ASCreateScriptEngine() {
    // The allocator must be in place before the library allocates anything.
    static const bool counting = (ASInstallMemoryCounter(), true);
    (void)counting;
    asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!engine) return nullptr;
    AS_CHECK(engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2));
    // The time-out's line callback then runs once a function call and once a loop pass instead
    // of before every statement, which still stops every endless loop and recursion; exception
    // line numbers do not depend on it.
    AS_CHECK(engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, true));
    return engine;
}

void ASRegisterAddOns(asIScriptEngine* engine) {
    RegisterBoundedStdString(engine);
    RegisterScriptMath(engine);
    RegisterScriptArray(engine, true);
    AS_CHECK(engine->RegisterObjectMethod("array<T>", "uint Length() const", asMETHOD(CScriptArray, GetSize),
                                          asCALL_THISCALL));
}
