// The list of installed font faces offered as choices for system-font text: the faces a family
// enumeration reports, without fixed-pitch, bold-only and rotated faces, each once, at most
// 200, sorted byte-wise (upper-case letters before lower-case ones). Built on first request and
// kept for the process; the engine builds it at the end of its start.
#pragma once

#include <string>
#include <vector>

// The sorted list; enumerated when it is empty (so a list that stayed empty is tried again).
const std::vector<std::string>& GetSystemFontList();
// Appends the installed faces to the list (stops silently at 200).
void EnumerateSystemFonts();
