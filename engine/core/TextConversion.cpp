// The engine's text conversions: the strict whole-text forms, and the lenient ones with their
// warning in the log.
#include "core/TextConversion.h"

#include "core/qrDebug.h"

namespace {

// `what` names the encoding of the source text, not of the result.
void WarnIllFormed(const char* what) {
    qrDebug::Instance()->Warning("Text is not valid %s; ill-formed sequences were replaced", what);
}

} // namespace

bool TryUtf8ToWide(const std::string& text, WString& out) {
    // UTF-16 never needs more units than UTF-8 has bytes: one to three bytes give one unit, four
    // give a surrogate pair. The extra unit keeps the buffer non-empty for empty text.
    WString buffer(text.size() + 1, u'\0');
    const char* source = text.data();
    WChar* target = buffer.data();
    if (ConvertUtf8ToUtf16(source, text.data() + text.size(), target, buffer.data() + buffer.size()) !=
        ConversionResult::Ok)
        return false;
    // The converter moved `target` past the last unit it wrote, so the distance from the start is
    // the real length.
    buffer.resize(static_cast<std::size_t>(target - buffer.data()));
    out = std::move(buffer);
    return true;
}

bool TryWideToUtf8(const WString& text, std::string& out) {
    // Three bytes per unit is the worst case: U+20AC is one unit and three bytes, while a
    // surrogate pair is two units and only four bytes.
    std::string buffer(text.size() * 3 + 1, '\0');
    const WChar* source = text.data();
    char* target = buffer.data();
    if (ConvertUtf16ToUtf8(source, text.data() + text.size(), target, buffer.data() + buffer.size()) !=
        ConversionResult::Ok)
        return false;
    buffer.resize(static_cast<std::size_t>(target - buffer.data()));
    out = std::move(buffer);
    return true;
}

WString Utf8ToWide(const std::string& text) {
    bool replaced = false;
    WString out = win32::Utf8ToUtf16(text, replaced);
    if (replaced) WarnIllFormed("UTF-8");
    return out;
}

std::string WideToUtf8(const WString& text) {
    bool replaced = false;
    std::string out = win32::Utf16ToUtf8(text, replaced);
    if (replaced) WarnIllFormed("UTF-16");
    return out;
}
