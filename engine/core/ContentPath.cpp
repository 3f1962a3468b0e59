// Content path checks.
#include "core/ContentPath.h"

#include <algorithm>

namespace {

std::string& ContentFolder() {
    static std::string folder;
    return folder;
}

} // namespace

void SetContentFolder(const std::string& folder) {
    ContentFolder() = folder;
}

const std::string& GetContentFolder() {
    return ContentFolder();
}

bool ResolveContentPath(const std::string& path, std::string& out) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    std::string normalised = path;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    if (normalised.front() == '/') return false;
    if (normalised.size() >= 2 && normalised[1] == ':') return false;
    std::size_t start = 0;
    while (start <= normalised.size()) {
        std::size_t end = normalised.find('/', start);
        if (end == std::string::npos) end = normalised.size();
        if (normalised.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    const std::string& folder = ContentFolder();
    if (folder.empty()) {
        out = normalised;
    } else {
        out = folder;
        if (out.back() != '/') out += '/';
        out += normalised;
    }
    return true;
}
