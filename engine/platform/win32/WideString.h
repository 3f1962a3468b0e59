// The wide string of the Windows player: 16-bit code units (UTF-16), surrogate pairs and all.
// Layout and glyph counting work on these units; FreeType sees UTF-32 only at its border.
#pragma once

#include <string>

using WChar = char16_t;
using WString = std::u16string;
