// Text and value helpers; number texts come from the C-locale formatter.
#include "core/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/win32/CRuntime.h"

// Converts values to and from text, and makes floating-point numbers fit for integer use. The
// parsers differ in strictness: HexToInt keeps what it read before the first foreign character,
// while DecodeBase64 refuses the whole text. The point and rectangle conversions to integers go
// through TruncateToInt, which gives NaN and values beyond the int range a defined result.
std::string BoolToString(bool value) {
    return value ? "true" : "false";
}
std::string IntToString(int value) {
    return win32::Format("%d", value);
}
// "%g" keeps six significant digits, so 0.1234567 becomes "0.123457" and reading the text back may
// give a slightly different value.
std::string FloatToString(float value) {
    return win32::Format("%g", static_cast<double>(value));
}

std::string Vector2ToString(const qrVector2& v) {
    return win32::Format("%g,%g", static_cast<double>(v.x), static_cast<double>(v.y));
}

std::string Vector4ToString(const qrVector4& v) {
    return win32::Format("%g,%g,%g,%g", static_cast<double>(v.x), static_cast<double>(v.y),
                         static_cast<double>(v.z), static_cast<double>(v.w));
}

// Only these four spellings count as true; " true" with a space or "tRUE" is false.
bool ParseBool(const std::string& text) {
    return text == "true" || text == "TRUE" || text == "True" || text == "1";
}

// "0x1F" gives 1 * 16 + 15 = 31, and "12G" stops at the G with 18. Text without a leading digit
// gives 0. Past eight digits the unsigned arithmetic wraps and the last eight remain; "FFFFFFFF"
// comes out as -1.
int HexToInt(const std::string& text) {
    std::size_t i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    std::uint32_t result = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            break;
        result = result * 16u + digit;
    }
    return static_cast<int>(result);
}

namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a base64 digit; -1 for any other character.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string EncodeBase64(const std::string& bytes) {
    std::string text;
    // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // A group of count bytes fills count + 1 digits and "=" takes the rest. The single byte
        // 0x41 makes the group 0x410000, whose first two digits are both 16, so the text is
        // "QQ==".
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= count ? kBase64Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

// Empty text decodes to no bytes and succeeds. On failure the caller's bytes stay untouched,
// because the result is built apart and swapped in at the end.
bool DecodeBase64(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) return false;
    std::string decoded;
    decoded.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // "=" pads the last group only, and only its last one or two digits.
        const std::size_t padding = !last ? 0 : text[i + 3] != '=' ? 0 : text[i + 2] != '=' ? 1 : 2;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padding places count as zero bits. A "=" anywhere else reaches Base64Value, gets -1
            // and refuses the text, as in "AA=A" or "A===".
            const int value = k < 4 - padding ? Base64Value(text[i + k]) : 0;
            if (value < 0) return false;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // The bits past the last byte are clear in what an encoder writes.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return false;
        // "QQ==" has two padding places, so only the top byte, 0x41, is taken. "QR==" never gets
        // here: its group 0x411000 has a bit set below that byte.
        for (std::size_t k = 0; k < 3 - padding; ++k)
            decoded += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    bytes.swap(decoded);
    return true;
}

// Changes the text in place and touches ASCII letters only, so the bytes of multi-byte UTF-8
// characters stay intact.
std::string& ToLower(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

WString& ToLowerW(WString& text) {
    for (WChar& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<WChar>(c - u'A' + u'a');
    return text;
}

std::string ToLowerCopy(const std::string& text) {
    std::string copy = text;
    return ToLower(copy);
}

namespace {

template <class Char>
bool IsTrimmed(Char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

template <class String>
String TrimImpl(const String& text) {
    std::size_t first = 0;
    while (first < text.size() && IsTrimmed(text[first]))
        ++first;
    if (first == text.size()) return String();
    std::size_t last = text.size() - 1;
    // Needs no lower bound: the character at first is not trimmed, so the loop stops there at the
    // latest.
    while (IsTrimmed(text[last]))
        --last;
    return text.substr(first, last - first + 1);
}

} // namespace

std::string Trim(const std::string& text) {
    return TrimImpl(text);
}
WString TrimW(const WString& text) {
    return TrimImpl(text);
}

// In "a|bc|d" with the separator "|", start 2 gives "bc". Start 5 gives nothing, as no separator
// follows the "d"; an empty result can also mean an empty token or a start out of range.
WString TokenBefore(const WString& text, int start, const WString& separator) {
    if (start < 0 || static_cast<std::size_t>(start) >= text.size()) return WString();
    const std::size_t end = text.find(separator, static_cast<std::size_t>(start));
    if (end == WString::npos) return WString();
    return text.substr(static_cast<std::size_t>(start), end - static_cast<std::size_t>(start));
}

// Converting NaN or an out-of-range double to int is undefined in C++, so these cases, infinities
// included, are settled before the cast.
int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int TruncateToPixels(double value) {
    // Has to come before the clamp, which would let NaN through to the cast.
    if (std::isnan(value)) return 0;
    return static_cast<int>(
        std::clamp(value, -static_cast<double>(kPixelReach), static_cast<double>(kPixelReach)));
}

// Replaces NaN only; infinities pass through unchanged.
float NumberOrZero(float value) {
    return std::isnan(value) ? 0.0f : value;
}

qrVector2 CopyVector2(const qrVector2& value) {
    return value;
}
qrVector2 PointToVector2(const qrPoint& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}
qrPoint Vector2ToPoint(const qrVector2& v) {
    return {TruncateToInt(v.x), TruncateToInt(v.y)};
}

qrVector4 RectToVector4(const qrRect& r) {
    // Subtracted as doubles, so far-apart edges do not overflow. The size is positive even for
    // swapped edges: left 10 and right 4 give x 10 and width 6.
    const double width = std::fabs(static_cast<double>(r.right) - r.left);
    const double height = std::fabs(static_cast<double>(r.bottom) - r.top);
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(width),
            static_cast<float>(height)};
}

qrRect Vector4ToRect(const qrVector4& v) {
    qrRect r;
    // A left of 1.9 and a width of 2.9 give left 1 and right 1 + 2 = 3; adding before truncating
    // would give 4.
    r.left = TruncateToInt(v.x);
    r.top = TruncateToInt(v.y);
    // Each part truncated on its own; the sum saturates instead of overflowing.
    r.right = TruncateToInt(static_cast<double>(r.left) + TruncateToInt(v.z));
    r.bottom = TruncateToInt(static_cast<double>(r.top) + TruncateToInt(v.w));
    return r;
}

qrVector2 RoundVector2(const qrVector2& value, int decimals) {
    // Zero decimals rounds down, the other counts cut towards zero: -1.5 becomes -2 here, while
    // -1.25 with one decimal becomes -1.2.
    if (decimals == 0) return {std::floor(value.x), std::floor(value.y)};
    // A negative count turns into a huge unsigned number and so also ends up as 8; the factor 10^8
    // still fits an int.
    const unsigned n = static_cast<unsigned>(decimals) > 8u ? 8u : static_cast<unsigned>(decimals);
    int factorInt = 1;
    for (unsigned i = 0; i < n; ++i)
        factorInt *= 10;
    const float factor = static_cast<float>(factorInt);
    // Truncation in floating point: the same result as through an int, without its overflow.
    return {std::trunc(value.x * factor) / factor, std::trunc(value.y * factor) / factor};
}

std::uint32_t RandomUInt32() {
    // The remainder keeps each draw within 16 bits, at most 65534, so the halves do not overlap.
    // Separate statements fix the order of the draws: the first is the high half.
    const std::uint32_t high = static_cast<std::uint32_t>(win32::rand()) % 65535u;
    const std::uint32_t low = static_cast<std::uint32_t>(win32::rand()) % 65535u;
    return (high << 16) | low;
}
