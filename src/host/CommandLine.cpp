// The kept command line, the content argument and the default archive name.
#include "host/CommandLine.h"

#include <cstring>
#include <filesystem>

#include "host/InputFeed.h"
#include "platform/win32/Resources.h"

namespace host {

namespace {

// The list is built on first use, so it is ready however early Set runs. Get hands out this same
// vector, so a later Set changes what its callers hold.
std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

// The resource's text up to its first NUL, never past its size.
std::string ResourceText(const char* name) {
    const HRSRC resource = FindResource(nullptr, name, RT_RCDATA);
    if (!resource) return {};
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    if (!bytes) return {};
    const std::size_t size = SizeofResource(nullptr, resource);
    // The search is bounded by the resource's size: the bytes "demo\0\0" give "demo", and without
    // a NUL the whole size is taken.
    const void* nul = std::memchr(bytes, '\0', size);
    return std::string(bytes, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : size);
}

} // namespace

void CommandLine::Set(int argc, const char* const* argv) {
    Arguments().clear();
    // Stops at a null entry even before argc; a null argv leaves the list empty.
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        Arguments().emplace_back(argv[i]);
}

const std::vector<std::string>& CommandLine::Get() {
    return Arguments();
}

const std::string* ContentArgument(const std::vector<std::string>& arguments) {
    // Index 0 is the program's path. The returned pointer points into the caller's vector and
    // lasts only as long as that element.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!IsDebugSwitch(arguments[i])) return &arguments[i];
    return nullptr;
}

std::string DefaultArchiveName(const std::string& programPath) {
    std::string base = ResourceText("ARCHIVE");
    // An empty resource text counts as none. Only the last extension goes: "demo.v2.exe" gives
    // "demo.v2.vyp".
    if (base.empty()) base = std::filesystem::path(programPath).stem().string();
    return base + ".vyp";
}

} // namespace host
