// File paths named by content (asset definitions, scripts) are outside input: they are opened
// relative to the working folder and must never reach outside it. Separators are normalised to
// "/", and absolute paths, drive letters and ".." segments are refused.
#pragma once

#include <string>

// True with the normalised path in `out` when `path` stays inside the folder it is resolved
// against; false (out untouched) for an empty path, an absolute one, a drive letter, a ".."
// segment or a NUL byte.
bool ResolveContentPath(const std::string& path, std::string& out);
