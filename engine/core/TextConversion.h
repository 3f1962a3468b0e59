// UTF-8 <-> UTF-16 at the border between the engine's narrow strings and the wide strings of
// layout and fonts. Utf8ToWide and WideToUtf8 never fail: each ill-formed sequence becomes
// U+FFFD and one warning is logged per text. The strict routines report what went wrong for
// code that must refuse bad text.
#pragma once

#include <string>

#include "platform/win32/Unicode.h"

// Strict whole-text forms: false (and out untouched) on any error.
bool TryUtf8ToWide(const std::string& text, WString& out);
bool TryWideToUtf8(const WString& text, std::string& out);

// Lenient forms used at every border.
WString Utf8ToWide(const std::string& text);
std::string WideToUtf8(const WString& text);
