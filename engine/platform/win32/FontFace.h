// A system font face as GDI would hand it out, over fontconfig (which installed file serves a
// family, weight and slant) and FreeType (metrics and glyph images). A family that is not
// installed falls back to fontconfig's closest match, as GDI substitutes unknown faces.
// A face's device context (HDC) leads back to the face, for the system font calls made on it.
//
// Metrics follow GDI's rules where FreeType allows: ascent and descent come from the font's
// Windows metrics (OS/2 table) scaled to the em size, and the height is their sum; kerning
// pairs come from the font's kerning table, by character. Glyph images are FreeType's hinted
// rendering, not GDI's, so shapes and advances can differ by a pixel.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace win32 {

class FontFace;

// The screen's logical pixels per inch (vertical), as GDI reports it for a standard display,
// whatever the display server says.
constexpr int ScreenPixelsPerInch() {
    return 96;
}

struct GlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;                       // from the pen position to the image's left edge
    int top = 0;                        // from the baseline up to the image's top edge
    int advance = 0;                    // pen advance in whole pixels
    std::vector<std::uint8_t> coverage; // width x height, rows top first
};

struct FaceKerningPair {
    char16_t first = 0;
    char16_t second = 0;
    int amount = 0; // pixels at the face's size
};

struct FaceUnicodeRange {
    char16_t low = 0;
    std::uint32_t count = 0; // characters from low on, all with glyphs
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Opens the face serving `family` at `weight` (400 normal, 700 bold) and slant, sized by
    // `height` (< 0: character height in pixels, the em size; > 0: cell height, ascent plus
    // descent; 0: a face of no size, which has glyph indices but draws and measures nothing).
    // Null with `error` set when no font file can be found or read.
    static std::unique_ptr<FontFace> Open(const std::string& family, int weight, bool italic, int height,
                                          std::string* error);

    const std::string& FilePath() const { return filePath_; }
    const std::string& FamilyName() const { return familyName_; }
    const std::string& RequestedFamily() const { return requested_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    // Ascent plus descent: the height of one line.
    int Height() const { return ascent_ + descent_; }
    bool IsEmptySize() const { return pixels_ == 0; }
    // 0 when the face has no glyph for the character.
    unsigned GlyphIndex(char32_t character) const;
    unsigned GlyphCount() const;
    bool RenderGlyph(unsigned glyph, GlyphImage& image) const;
    // The pen advance of a glyph in whole pixels; 0 for a glyph that cannot be loaded.
    int Advance(unsigned glyph) const;

    // The characters of the Basic Multilingual Plane that have glyphs, as ranges.
    const std::vector<FaceUnicodeRange>& UnicodeRanges() const;
    // The kerning table's pairs by character (pairs of zero amount at this size left out),
    // sorted by first then second character.
    const std::vector<FaceKerningPair>& KerningPairs() const;

    // A face of the same size and style from the families the face links to, holding the
    // character; null when none does. Opened on first need and kept with this face.
    FontFace* FallbackFor(char32_t character);

    // The device context of this face (valid while the face lives).
    HDC GetDC();
    static FontFace* FromDC(HDC dc);

private:
    FontFace() = default;
    bool SetHeight(int height);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string filePath_;
    std::string familyName_;
    std::string requested_;
    int weight_ = 400;
    bool italic_ = false;
    int height_ = 0;
    int pixels_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace win32

// What a device context of the font layer stands for: a font face, or nothing (the screen).
struct HDC__ {
    win32::FontFace* face = nullptr;
};
