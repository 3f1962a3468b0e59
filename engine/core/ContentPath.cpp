// Content path checks.
#include "core/ContentPath.h"

#include <algorithm>
#include <filesystem>

namespace {

// Turns a path named by content into one below the content folder, in two stages.
// ResolveContentPath judges the text alone and joins it to the folder; ResolveContentFile then
// follows links on disk and compares real locations. Both use the folder stored last by
// SetContentFolder, so a change affects only paths resolved afterwards.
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
    // Done before the checks, so that they see one kind of separator: "..\a" is refused just like
    // "../a".
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    if (normalised.front() == '/') return false;
    if (normalised.size() >= 2 && normalised[1] == ':') return false;
    std::size_t start = 0;
    // Compares whole segments: "a/.." is refused at its second one, while "a..b" passes. After a
    // trailing "/" the last segment is empty, which is allowed.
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

bool ResolveContentFile(const std::string& path, std::string& out) {
    std::string resolved;
    if (!ResolveContentPath(path, resolved)) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::canonical(resolved, error);
    if (error) {
        // A missing file passes with its joined path; any other error, such as a loop of links,
        // refuses it.
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
            out = resolved;
            return true;
        }
        return false;
    }
    const std::string& folder = ContentFolder();
    const fs::path root = fs::canonical(folder.empty() ? "." : folder, error);
    if (error) return false;
    // Inside: the folder's real path is a leading run of whole segments of the file's.
    auto segment = file.begin();
    // Going by segments matters: with the root /data/game, the file /data/game2/a shares the
    // leading text but fails at "game2".
    for (const fs::path& part : root) {
        if (segment == file.end() || *segment != part) return false;
        ++segment;
    }
    if (segment == file.end()) return false; // the folder itself
    out = resolved;
    return true;
}
