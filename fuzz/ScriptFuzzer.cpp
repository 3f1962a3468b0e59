// Fuzzes building a story's script: the input is one project script, preprocessed, measured and
// built by the story's script engine with the whole script interface registered, as content
// loading builds a story's scripts, and its global variables' initialisers run. The script
// library is compiled with this target's coverage and AddressSanitizer, so the fuzzer sees
// inside its parser and compiler. Nothing may crash, hang, touch freed memory or take the
// memory, whatever the script says: a script that does not compile is reported and the build
// fails. The engine is made once; each build replaces the module of the one before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bindings/vylStoryScriptEngine.h"
#include "script/qrScriptEntry.h"

namespace {

vylStoryScriptEngine* Engine() {
    static vylStoryScriptEngine* engine = [] {
        auto* made = new vylStoryScriptEngine(nullptr);
        if (made->Init()) return made;
        std::fprintf(stderr, "script fuzzer: the script engine did not start\n");
        delete made;
        return static_cast<vylStoryScriptEngine*>(nullptr);
    }();
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vylStoryScriptEngine* engine = Engine();
    if (!engine) return 0;
    engine->ClearScripts();
    engine->AddScript(
        std::make_unique<qrScriptEntry>("Story", std::string(reinterpret_cast<const char*>(data), size)));
    engine->Build();
    return 0;
}
