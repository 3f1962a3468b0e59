// The installed script engine with stand-in types, for the tests of scripts, story objects,
// widgets and actions.
#include "ScriptEngineFixture.h"

#include <angelscript.h>

#include "core/qrDebug.h"
#include "platform/win32/CRuntime.h"
#include "platform/win32/TickCount.h"
#include "script/ASMemory.h"
#include "script/ASSetup.h"
#include "script/vylScriptEngineHolder.h"

using namespace AngelScript;

// Installs a script engine whose scripts can call back into the test, and collects what it
// reports. Scripts reach the static members through plain global functions, which have no fixture
// to refer to, so that state is shared by all tests and is emptied as a fixture comes and goes.
// InstallEngine puts the engine into the holder and observes it, BuildScripts fills it, and its
// messages land in `messages`.
std::vector<std::string> ScriptEngineFixture::lines;
std::map<std::string, std::function<void()>> ScriptEngineFixture::firings;
ASObject* ScriptEngineFixture::held = nullptr;

void ScriptEngineFixture::SetHeld(ASObject* handle) {
    // Takes over the caller's reference without adding one, and gives up the reference held
    // before.
    if (held) held->Release();
    held = handle;
}

namespace {

void Log(const std::string& text) {
    ScriptEngineFixture::lines.push_back(text);
}

void Advance(unsigned milliseconds) {
    win32::AdvanceTickCount(milliseconds);
}

void Fire(const std::string& name) {
    const auto it = ScriptEngineFixture::firings.find(name);
    ASSERT_NE(it, ScriptEngineFixture::firings.end()) << name;
    // A firing may run a script that calls fire() again or add firings, since inserting into a map
    // keeps `it` valid; it must not erase its own entry while it runs.
    it->second();
}

ASObject* Held() {
    // The script releases the handle it is returned, so it gets a reference of its own and the
    // fixture's stays.
    if (ScriptEngineFixture::held) ScriptEngineFixture::held->AddRef();
    return ScriptEngineFixture::held;
}

} // namespace

MemoryLimit::MemoryLimit(std::size_t bytes) {
    ASSetMemoryLimit(bytes);
}

MemoryLimit::~MemoryLimit() {
    // Goes back to the default, not to the limit found at construction, so nested limits do not
    // stack.
    ASSetMemoryLimit(kASMemoryLimit);
}

std::string OutOfMemoryMessage() {
    // Bytes become whole megabytes: 268435456 >> 20 is 256, and a limit under 1 MB reads as 0. The
    // limit is read at the call, so ask while the lowered one is in force.
    return win32::Format("Script: The script was aborted for using more than %zu MB of memory.",
                         ASMemoryLimit() >> 20);
}

void StandInScriptEngine::RegisterInterface(asIScriptEngine* engine) {
    // The base goes first, because a declaration such as held() can name Object only once that
    // type is registered.
    vylStoryScriptEngine::RegisterInterface(engine);
    AS_CHECK(engine->RegisterGlobalFunction("Object@ held()", asFUNCTION(Held), asCALL_CDECL));
    AS_CHECK(engine->RegisterGlobalFunction("void log(const string &in)", asFUNCTION(Log), asCALL_CDECL));
    AS_CHECK(engine->RegisterGlobalFunction("void advance(uint)", asFUNCTION(Advance), asCALL_CDECL));
    AS_CHECK(engine->RegisterGlobalFunction("void fire(const string &in)", asFUNCTION(Fire), asCALL_CDECL));
}

ScriptEngineFixture::ScriptEngineFixture() {
    qrDebug::Destroy();
    win32::UseManualTickCount(1000000);
    lines.clear();
    firings.clear();
    InstallEngine();
}

ScriptEngineFixture::~ScriptEngineFixture() {
    firings.clear();
    // The held object is released while the engine is still installed.
    SetHeld(nullptr);
    vylScriptEngineHolder::Destroy();
    win32::UseRealTickCount();
    qrDebug::Destroy();
}

void ScriptEngineFixture::InstallEngine(const vylStage* stage) {
    EXPECT_TRUE(vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<StandInScriptEngine>(stage)));
    // The holder owns the engine; this pointer is borrowed and goes stale once the engine is
    // replaced or destroyed.
    engine = static_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    engine->AddObserver(this);
}

bool ScriptEngineFixture::BuildScripts(const std::vector<std::pair<std::string, std::string>>& scripts) {
    engine->ClearScripts();
    for (const auto& [name, body] : scripts)
        engine->AddScript(std::make_unique<qrScriptEntry>(name, body));
    // Emptied just before the build, so what follows comes from this build and later runs.
    messages.clear();
    return engine->Build();
}

bool ScriptEngineFixture::Messaged(int severity, const std::string& text) const {
    for (const auto& [s, t] : messages) {
        if (s == severity && t == text) return true;
    }
    return false;
}
