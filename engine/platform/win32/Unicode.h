// UTF-8 <-> UTF-16, what MultiByteToWideChar and WideCharToMultiByte do for CP_UTF8: strict
// routines over ranges that report what went wrong, and whole-text forms that replace each
// ill-formed sequence with U+FFFD and say whether they did. The engine's own conversions
// (core/TextConversion.h) add the log line.
#pragma once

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
// The code point of the well-formed sequence at `source`, which then points past it; false,
// and `source` unmoved, when the sequence there is ill-formed or cut off.
bool DecodeUtf8(const char*& source, const char* sourceEnd, char32_t& c);

namespace win32 {

// Each broken sequence becomes one U+FFFD; `replaced` tells whether any did.
WString Utf8ToUtf16(const std::string& text, bool& replaced);
std::string Utf16ToUtf8(const WString& text, bool& replaced);

} // namespace win32
