// File paths named by content (asset definitions, scripts) are outside input: they are opened
// relative to the content folder (the working folder unless content from an archive file
// names that archive's folder) and must never reach outside it. Separators are normalised to
// "/", and absolute paths, drive letters and ".." segments are refused.
#pragma once

#include <string>

// True with the path to open in `out` (the content folder joined with the normalised path)
// when `path` stays inside the folder; false (out untouched) for an empty path, an absolute
// one, a drive letter, a ".." segment or a NUL byte.
bool ResolveContentPath(const std::string& path, std::string& out);

// ResolveContentPath for a file about to be opened: the text of a path says nothing of links,
// so the file must also lie inside the content folder once every link is followed (a link,
// or a folder that is one, may point anywhere). A path that names nothing passes: opening it
// fails on its own.
bool ResolveContentFile(const std::string& path, std::string& out);

// The folder content paths resolve against; "" is the working folder (the default).
void SetContentFolder(const std::string& folder);
const std::string& GetContentFolder();
