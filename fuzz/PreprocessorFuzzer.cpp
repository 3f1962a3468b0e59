// Fuzzes the script preprocessor with arbitrary text as a story's script, then the nesting
// measure with what the preprocessor made of it, as a build does. Both must end whatever the
// text, the preprocessor's output must stay within a small multiple of its input (no rewrite
// feeds on its own output), and it must keep the lines where they were, since the compiler's
// messages name them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/vylScriptNesting.h"
#include "script/vylScriptPreprocessor.h"

namespace {

// The most a script grows to: an event declaration gains its handler's parameter list, and a
// foreach copies its expression into its loop and into the fetch of its variable, which the
// line that receives the fetch may copy once more. The worst known is under ten times.
constexpr std::size_t kGrowth = 16;

[[noreturn]] void Broken(const char* what, std::size_t in, std::size_t out) {
    std::fprintf(stderr, "preprocessor: %s (%zu bytes in, %zu out)\n", what, in, out);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::string text = script;
    vylScriptEventTables tables;
    vylScriptPreprocessor(&tables).Preprocess(text);
    if (text.size() > kGrowth * script.size()) Broken("the output outgrew its bound", size, text.size());
    if (std::count(text.begin(), text.end(), '\n') != std::count(script.begin(), script.end(), '\n'))
        Broken("lines came or went", size, text.size());
    vylScriptNesting::Position tooDeep;
    vylScriptNesting::Check(text, tooDeep);
    return 0;
}
