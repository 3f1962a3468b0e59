// A system font face as GDI would hand it out, over fontconfig (which installed file serves a
// family, weight and slant) and FreeType (metrics and glyph images). A family that is not
// installed falls back to fontconfig's closest match, as GDI substitutes unknown faces.
// A face's device context (HDC) leads back to the face, for the system font calls made on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

namespace win32 {

class FontFace;

// The screen's logical pixels per inch (vertical), as GDI reports it for a standard display.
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

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Opens the face serving `family` at `weight` (400 normal, 700 bold) and slant, sized by
    // `height` (< 0: character height in pixels; > 0: cell height; 0: 16-pixel characters).
    // Null with `error` set when no font file can be found or read.
    static std::unique_ptr<FontFace> Open(const std::string& family, int weight, bool italic, int height,
                                          std::string* error);

    const std::string& FilePath() const { return filePath_; }
    const std::string& FamilyName() const { return familyName_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    // 0 when the face has no glyph for the character.
    unsigned GlyphIndex(char32_t character) const;
    unsigned GlyphCount() const;
    bool RenderGlyph(unsigned glyph, GlyphImage& image) const;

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
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace win32

// What a device context of the font layer stands for.
struct HDC__ {
    win32::FontFace* face = nullptr;
};
