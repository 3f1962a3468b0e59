// The GDI font calls over FontFace and the fontconfig family list.
#include <algorithm>
#include <cstddef>

#include "platform/win32/FontCatalog.h"
#include "platform/win32/FontFace.h"
#include "platform/win32/Unicode.h"
#include "platform/win32/wingdi.h"

namespace {

// Starts with no face, which marks it as the screen. GetDC hands out its address and ReleaseDC
// compares against it.
HDC__ g_screen;

win32::FontFace* FaceOf(HDC dc) {
    return win32::FontFace::FromDC(dc);
}

// A negative count means the text ends at its first zero unit, which is not counted. A count of
// zero or more is taken as given, so zero units inside the text then belong to it.
std::size_t TextLength(LPCWSTR text, int count) {
    if (count >= 0) return static_cast<std::size_t>(count);
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// N comes from the target array, so each field brings its own limit. A longer name is cut to N - 1
// units to leave room for the closing zero; units after that zero are not written.
template <std::size_t N>
void CopyName(const std::string& name, WCHAR (&target)[N]) {
    bool replaced = false;
    // The flag is ignored: malformed bytes in a name arrive as U+FFFD and the name is still
    // listed.
    const WString wide = win32::Utf8ToUtf16(name, replaced);
    const std::size_t length = std::min(wide.size(), N - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(length), target);
    target[length] = 0;
}

} // namespace

HDC GetDC(HWND window) {
    return window ? nullptr : &g_screen;
}

// Nothing is freed, so the screen's context can be released any number of times. A face's context
// gives 0, as does any window other than null.
int ReleaseDC(HWND window, HDC dc) {
    return !window && dc == &g_screen ? 1 : 0;
}

// Writes one index per UTF-16 unit, so a surrogate pair fills two entries and the array must hold
// as many entries as the text has units. The return value is that number; a terminating zero gets
// no entry.
DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags) {
    win32::FontFace* face = FaceOf(dc);
    if (!face || !text || !indices) return GDI_ERROR;
    const std::size_t length = TextLength(text, count);
    for (std::size_t i = 0; i < length; ++i) {
        // Surrogate halves are code units without glyphs of their own.
        const char16_t unit = text[i];
        const unsigned glyph = unit >= 0xD800 && unit < 0xE000 ? 0 : face->GlyphIndex(unit);
        // With the flag set, a missing glyph becomes 0xFFFF; without it, it stays 0. A glyph of 36
        // is written as 36 either way.
        indices[i] = glyph != 0 || !(flags & GGI_MARK_NONEXISTING_GLYPHS) ? static_cast<WORD>(glyph) : 0xFFFF;
    }
    return static_cast<DWORD>(length);
}

// Meant to be called twice: a null set returns the bytes needed, and the second call fills a block
// the caller made at least that large, as no size is passed in to check.
DWORD GetFontUnicodeRanges(HDC dc, GLYPHSET* glyphSet) {
    win32::FontFace* face = FaceOf(dc);
    if (!face) return 0;
    // A range of GDI counts at most 0xFFFF characters; longer runs are split. The face keeps
    // its ranges, so the size is counted from them and the set written straight from them.
    constexpr std::uint32_t kLongest = 0xFFFF;
    const std::vector<win32::FaceUnicodeRange>& source = face->UnicodeRanges();
    std::size_t count = 0;
    DWORD supported = 0;
    for (const win32::FaceUnicodeRange& range : source) {
        // Division rounded up: a run of 0xFFFF characters needs one range, a run of 0x10000 needs
        // two. This must agree with the splitting loop below, or the writes would not match the
        // size reported.
        count += (range.count + kLongest - 1) / kLongest;
        supported += range.count;
    }
    // A face without ranges still gets room for one, although cRanges then says 0.
    const std::size_t bytes = offsetof(GLYPHSET, ranges) + std::max<std::size_t>(count, 1) * sizeof(WCRANGE);
    if (!glyphSet) return static_cast<DWORD>(bytes);
    glyphSet->cbThis = static_cast<DWORD>(bytes);
    glyphSet->flAccel = 0;
    glyphSet->cGlyphsSupported = supported;
    glyphSet->cRanges = static_cast<DWORD>(count);
    WCRANGE* out = glyphSet->ranges;
    for (const win32::FaceUnicodeRange& range : source) {
        // Held in 32 bits so that stepping past the last character does not wrap. A run of 0x10000
        // from 0 is written as 0 with count 0xFFFF, then 0xFFFF with count 1.
        std::uint32_t low = range.low;
        for (std::uint32_t left = range.count; left > 0;) {
            const std::uint32_t part = std::min(left, kLongest);
            *out++ = {static_cast<WCHAR>(low), static_cast<USHORT>(part)};
            low += part;
            left -= part;
        }
    }
    return static_cast<DWORD>(bytes);
}

// Sums plain advances without kerning. Unlike GetGlyphIndicesW, a negative count is refused; a
// count of 0 succeeds with width 0 and the face's full height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    win32::FontFace* face = FaceOf(dc);
    if (!face || !text || !size || count < 0) return FALSE;
    LONG width = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned glyph = face->GlyphIndex(text[i]);
        // Control characters the face does not map take no room (Windows faces map CR and LF
        // to empty glyphs of no width; many others map nothing there).
        if (glyph == 0 && text[i] < 0x20) continue;
        width += face->Advance(glyph);
    }
    size->cx = width;
    size->cy = face->Height();
    return TRUE;
}

// Null pairs asks for the total. Otherwise at most count pairs are copied from the front of the
// sorted list, and the number copied is returned.
DWORD GetKerningPairsW(HDC dc, DWORD count, KERNINGPAIR* pairs) {
    win32::FontFace* face = FaceOf(dc);
    if (!face) return 0;
    const std::vector<win32::FaceKerningPair>& all = face->KerningPairs();
    if (!pairs) return static_cast<DWORD>(all.size());
    const std::size_t copied = std::min<std::size_t>(count, all.size());
    for (std::size_t i = 0; i < copied; ++i)
        pairs[i] = KERNINGPAIR{all[i].first, all[i].second, all[i].amount};
    return static_cast<DWORD>(copied);
}

// Lists every family only when the face name is empty; asking for a named family returns 0 without
// a call. The result is the callback's last value, or 1 when there are no families.
int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM param, DWORD flags) {
    (void)flags;
    if (!dc || !font || !proc || font->lfFaceName[0] != 0) return 0;
    int last = 1;
    for (const win32::FontFamilyInfo& family : win32::ListFontFamilies()) {
        // Entry and metrics last for one pass of the loop, so a callback must copy whatever it
        // wants to keep.
        ENUMLOGFONTEXW entry;
        entry.elfLogFont.lfWeight = 400;
        entry.elfLogFont.lfCharSet = DEFAULT_CHARSET;
        entry.elfLogFont.lfPitchAndFamily = family.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH;
        CopyName(family.family, entry.elfLogFont.lfFaceName);
        CopyName(family.family, entry.elfFullName);
        CopyName(family.style, entry.elfStyle);
        TEXTMETRICW metrics;
        metrics.tmWeight = 400;
        metrics.tmPitchAndFamily = entry.elfLogFont.lfPitchAndFamily;
        metrics.tmCharSet = DEFAULT_CHARSET;
        last = proc(&entry.elfLogFont, &metrics, TRUETYPE_FONTTYPE, param);
        if (last == 0) break;
    }
    return last;
}
