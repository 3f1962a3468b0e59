// UTF-8 <-> UTF-16 at the border between the engine's narrow strings and the wide strings of
// layout and fonts. Utf8ToWide and WideToUtf8 never fail: each ill-formed sequence becomes
// U+FFFD and one warning is logged per text. The strict routines report what went wrong for
// code that must refuse bad text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/WideString.h"

enum class ConversionResult {
    Ok = 0,
    SourceExhausted = 1, // the input ends inside a sequence
    TargetExhausted = 2,
    SourceIllegal = 3 // ill-formed or overlong, an encoded surrogate, above U+10FFFF, unpaired
};

// Strict conversions over ranges; both cursors advance past what was converted.
ConversionResult ConvertUtf8ToUtf16(const char*& source, const char* sourceEnd, WChar*& target,
                                    WChar* targetEnd);
ConversionResult ConvertUtf16ToUtf8(const WChar*& source, const WChar* sourceEnd, char*& target,
                                    char* targetEnd);
// Whether the `length` bytes at `source` form one well-formed UTF-8 sequence.
bool IsLegalUtf8(const char* source, int length);

// Strict whole-text forms: false (and out untouched) on any error.
bool TryUtf8ToWide(const std::string& text, WString& out);
bool TryWideToUtf8(const WString& text, std::string& out);

// Lenient forms used at every border.
WString Utf8ToWide(const std::string& text);
std::string WideToUtf8(const WString& text);
