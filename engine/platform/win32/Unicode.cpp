// UTF-8 / UTF-16 transformations after the Unicode standard's rules (shortest form only,
// no surrogates in UTF-8, nothing above U+10FFFF).
#include "platform/win32/Unicode.h"

namespace {

// Stands in for broken input in the two string conversions; the pointer-based ones stop and report
// instead.
constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Length of the sequence a lead byte announces; 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead) {
    // The gaps are deliberate: 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start
    // overlong forms, and leads above 0xF4 would exceed U+10FFFF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes one well-formed sequence (checked with IsLegalUtf8 first).
char32_t Decode(const unsigned char* s, int length) {
    // The lead byte gives its low bits and each continuation byte six more. E2 82 AC becomes
    // 0x2000 + 0x80 + 0x2C = U+20AC. Any length other than 1 to 3 is read as four bytes.
    switch (length) {
    case 1:
        return s[0];
    case 2:
        return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    case 3:
        return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    default:
        return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
    }
}

// Needs room for four bytes in out and returns how many it wrote. Surrogates are not checked here,
// so callers must combine or reject them first.
int EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void AppendUtf16(char32_t c, WString& out) {
    if (c < 0x10000) {
        out.push_back(static_cast<WChar>(c));
        return;
    }
    // For U+1F600 the remainder is 0xF600: its top ten bits, 0x3D, give D83D and its low ten,
    // 0x200, give DE00.
    c -= 0x10000;
    out.push_back(static_cast<WChar>(0xD800 + (c >> 10)));
    out.push_back(static_cast<WChar>(0xDC00 + (c & 0x3FF)));
}

} // namespace

// Reads up to length bytes, so the caller must know they are there. The length must be exactly
// what the lead byte announces.
bool IsLegalUtf8(const char* source, int length) {
    const auto* s = reinterpret_cast<const unsigned char*>(source);
    if (length < 1 || length > 4 || SequenceLength(s[0]) != length) return false;
    for (int i = 1; i < length; ++i)
        if ((s[i] & 0xC0) != 0x80) return false;
    // Some leads narrow the range of the second byte. E0 9F BF would be U+07FF, which fits in two
    // bytes, and ED A0 80 would be the surrogate U+D800.
    if (length == 3) {
        if (s[0] == 0xE0 && s[1] < 0xA0) return false; // overlong
        if (s[0] == 0xED && s[1] > 0x9F) return false; // surrogate
    }
    if (length == 4) {
        if (s[0] == 0xF0 && s[1] < 0x90) return false; // overlong
        if (s[0] == 0xF4 && s[1] > 0x8F) return false; // above U+10FFFF
    }
    return true;
}

// On failure, including empty input, neither source nor c changes, so Utf8ToUtf16 can decide for
// itself how far to skip.
bool DecodeUtf8(const char*& source, const char* sourceEnd, char32_t& c) {
    if (source >= sourceEnd) return false;
    const int length = SequenceLength(static_cast<unsigned char>(*source));
    if (length == 0 || sourceEnd - source < length || !IsLegalUtf8(source, length)) return false;
    c = Decode(reinterpret_cast<const unsigned char*>(source), length);
    source += length;
    return true;
}

// Whatever stops it, source is left at the first unconverted sequence and target just past the
// last unit written, so a caller can go on with more input or room. No terminating zero is
// written.
ConversionResult ConvertUtf8ToUtf16(const char*& source, const char* sourceEnd, WChar*& target,
                                    WChar* targetEnd) {
    while (source < sourceEnd) {
        const int length = SequenceLength(static_cast<unsigned char>(*source));
        if (length == 0) return ConversionResult::SourceIllegal;
        // Tested before legality, so a cut-off tail counts as exhausted even if the bytes present
        // are already wrong.
        if (sourceEnd - source < length) return ConversionResult::SourceExhausted;
        if (!IsLegalUtf8(source, length)) return ConversionResult::SourceIllegal;
        const char32_t c = Decode(reinterpret_cast<const unsigned char*>(source), length);
        const int units = c >= 0x10000 ? 2 : 1;
        // Checked before anything is written, so a surrogate pair is never split between two
        // targets.
        if (targetEnd - target < units) return ConversionResult::TargetExhausted;
        if (units == 1) {
            *target++ = static_cast<WChar>(c);
        } else {
            *target++ = static_cast<WChar>(0xD800 + ((c - 0x10000) >> 10));
            *target++ = static_cast<WChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        source += length;
    }
    return ConversionResult::Ok;
}

ConversionResult ConvertUtf16ToUtf8(const WChar*& source, const WChar* sourceEnd, char*& target,
                                    char* targetEnd) {
    while (source < sourceEnd) {
        char32_t c = *source;
        int units = 1;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high half at the very end may have its low half in the next block, so this is
            // exhausted rather than illegal input.
            if (sourceEnd - source < 2) return ConversionResult::SourceExhausted;
            const char32_t low = source[1];
            if (low < 0xDC00 || low > 0xDFFF) return ConversionResult::SourceIllegal;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            units = 2;
        } else if (IsSurrogate(c)) {
            return ConversionResult::SourceIllegal;
        }
        // Encoded aside first, so that the byte count is known before target is touched and no
        // partial character is left there.
        char bytes[4];
        const int n = EncodeUtf8(c, bytes);
        if (targetEnd - target < n) return ConversionResult::TargetExhausted;
        for (int i = 0; i < n; ++i)
            *target++ = bytes[i];
        source += units;
    }
    return ConversionResult::Ok;
}

namespace win32 {

// Never fails; replaced tells whether anything was lost, and is cleared on entry, so it speaks for
// this call alone.
WString Utf8ToUtf16(const std::string& text, bool& replaced) {
    WString out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    replaced = false;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        char32_t c = 0;
        if (DecodeUtf8(s, end, c)) {
            AppendUtf16(c, out);
            continue;
        }
        const int length = SequenceLength(static_cast<unsigned char>(*s));
        // One replacement for the broken sequence: its lead byte and the continuation bytes
        // that follow it, up to the length the lead byte announced.
        replaced = true;
        out.push_back(static_cast<WChar>(kReplacement));
        ++s;
        // E2 82 41 gives one U+FFFD and then A, because 41 is no continuation byte. A stray 82 has
        // length 0, so it is skipped alone.
        for (int i = 1; i < length && s < end && (static_cast<unsigned char>(*s) & 0xC0) == 0x80; ++i)
            ++s;
    }
    return out;
}

std::string Utf16ToUtf8(const WString& text, bool& replaced) {
    std::string out;
    out.reserve(text.size());
    replaced = false;
    char bytes[4];
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high half without a low half after it falls to the next branch and is replaced alone,
        // so D83D 0041 keeps its A.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsSurrogate(c)) {
            c = kReplacement;
            replaced = true;
        }
        out.append(bytes, static_cast<std::size_t>(EncodeUtf8(c, bytes)));
    }
    return out;
}

} // namespace win32
