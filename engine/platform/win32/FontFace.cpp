// fontconfig chooses the file, FreeType opens it (with the collection index, so the right face
// of a .ttc is used) and renders 8-bit coverage. One FreeType library serves the process; the
// window's thread is the only one that uses fonts.
#include "platform/win32/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

namespace win32 {

namespace {

FT_Library Library() {
    static FT_Library library = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    });
    return library;
}

// The file and face index fontconfig picks for the request, or false.
bool MatchFile(const std::string& family, int weight, bool italic, std::string& path, int& index,
               std::string& matchedFamily) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) {
        path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            matchedFamily = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    HDC__ dc;
};

FontFace::~FontFace() {
    if (impl_ && impl_->face) FT_Done_Face(impl_->face);
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& family, int weight, bool italic, int height,
                                         std::string* error) {
    std::unique_ptr<FontFace> font(new FontFace());
    font->impl_ = std::make_unique<Impl>();
    font->impl_->dc.face = font.get();
    int index = 0;
    if (!MatchFile(family, weight, italic, font->filePath_, index, font->familyName_)) {
        if (error) *error = "no font file serves \"" + family + "\"";
        return nullptr;
    }
    FT_Library library = Library();
    if (!library || FT_New_Face(library, font->filePath_.c_str(), index, &font->impl_->face) != 0) {
        font->impl_->face = nullptr;
        if (error) *error = "cannot read font file " + font->filePath_;
        return nullptr;
    }
    if (!font->SetHeight(height)) {
        if (error) *error = "font file " + font->filePath_ + " cannot be scaled";
        return nullptr;
    }
    return font;
}

bool FontFace::SetHeight(int height) {
    FT_Face face = impl_->face;
    if (!face->units_per_EM) return false;
    // A cell height covers ascender and descender; a character height is the em size.
    double pixels = height == 0 ? 16.0 : std::abs(height);
    if (height > 0) {
        const double cell = static_cast<double>(face->ascender - face->descender) / face->units_per_EM;
        if (cell > 0.0) pixels = height / cell;
    }
    const auto size = static_cast<FT_UInt>(std::max(1.0, std::round(pixels)));
    if (FT_Set_Pixel_Sizes(face, 0, size) != 0) return false;
    ascent_ = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    descent_ = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    return true;
}

unsigned FontFace::GlyphIndex(char32_t character) const {
    return FT_Get_Char_Index(impl_->face, character);
}

unsigned FontFace::GlyphCount() const {
    return static_cast<unsigned>(impl_->face->num_glyphs);
}

bool FontFace::RenderGlyph(unsigned glyph, GlyphImage& image) const {
    FT_Face face = impl_->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    image.coverage.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                           ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0)
                                           : row[x];
            image.coverage[static_cast<std::size_t>(y) * image.width + x] = value;
        }
    }
    return true;
}

HDC FontFace::GetDC() {
    return &impl_->dc;
}

FontFace* FontFace::FromDC(HDC dc) {
    return dc ? dc->face : nullptr;
}

} // namespace win32
