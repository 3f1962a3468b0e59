// fontconfig chooses the file, FreeType opens it (with the collection index, so the right face
// of a .ttc is used) and renders 8-bit coverage. One FreeType library serves the process; the
// window's thread is the only one that uses fonts. Tables a face derives (coverage, kerning,
// advances, fallback faces) are built on first need and kept with the face. Faces opened on one
// file share one mapping of it (FreeType would map the file again for every face, that is for
// every text's font, and each mapping's pages count again in the player's memory). Kerning
// tables are kept by file, face and scale for as long as they are among the last few used,
// whether or not a face is open on them: every text of a font and size would otherwise build
// its own, and a page that is left drops all its texts just before the next page makes them.
#include "platform/win32/FontFace.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/win32/FontCatalog.h"

namespace win32 {

namespace {

// The largest em a face is made at. The Direct3D font's glyph sheets are at most 4096 pixels a
// side, so no larger glyph could be drawn, and FreeType would render one (up to 65535 pixels
// square, gigabytes) before that is known. Sizes from content are capped here.
constexpr double kMaxPixelSize = 4096.0;

FT_Library Library() {
    static FT_Library library = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    });
    return library;
}

// The file and face index fontconfig picks for the request, or false.
bool AskFontconfig(const std::string& family, int weight, bool italic, std::string& path, int& index,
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

// As AskFontconfig, for the last requests answered: every text makes its font anew, and
// fontconfig's substitution rules are a good part of making one. Content names the families,
// so only a few answers are kept.
bool MatchFile(const std::string& family, int weight, bool italic, std::string& path, int& index,
               std::string& matchedFamily) {
    struct Answer {
        std::string family;
        bool bold = false;
        bool italic = false;
        bool found = false;
        std::string path;
        int index = 0;
        std::string matchedFamily;
    };
    constexpr std::size_t kAnswersKept = 32;
    static std::mutex mutex;
    static std::list<Answer> answers; // the latest first
    const std::lock_guard<std::mutex> lock(mutex);
    const bool bold = weight >= 600;
    auto found = std::find_if(answers.begin(), answers.end(), [&](const Answer& answer) {
        return answer.family == family && answer.bold == bold && answer.italic == italic;
    });
    if (found == answers.end()) {
        Answer answer{family, bold, italic, false, {}, 0, {}};
        answer.found = AskFontconfig(family, weight, italic, answer.path, answer.index, answer.matchedFamily);
        answers.push_front(std::move(answer));
        if (answers.size() > kAnswersKept) answers.pop_back();
    } else {
        answers.splice(answers.begin(), answers, found);
    }
    const Answer& answer = answers.front();
    if (!answer.found) return false;
    path = answer.path;
    index = answer.index;
    matchedFamily = answer.matchedFamily;
    return true;
}

// A font file mapped read-only, for as long as a face opened on it lives.
struct MappedFile {
    MappedFile(void* bytes, std::size_t length) : data(bytes), size(length) {}
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { munmap(data, size); }
    void* data;
    std::size_t size;
};

// The mapping of the file at `path` that the open faces share, or null when it cannot be read.
std::shared_ptr<const MappedFile> MapFontFile(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const MappedFile>> mapped;
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto file = mapped[path].lock()) return file;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    void* data = MAP_FAILED;
    // FreeType addresses a face's bytes with an FT_Long.
    if (fstat(fd, &status) == 0 && status.st_size > 0 &&
        status.st_size <= std::numeric_limits<FT_Long>::max())
        data = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED) return nullptr;
    auto file = std::make_shared<const MappedFile>(data, static_cast<std::size_t>(status.st_size));
    mapped[path] = file;
    return file;
}

// The kerning tables read last, by file, face index and horizontal scale, the latest first
// (window's thread only). Content chooses the sizes of its texts, so only a few are kept.
using KerningKey = std::tuple<std::string, int, FT_Fixed>;
using KerningTable = std::shared_ptr<const std::vector<FaceKerningPair>>;
constexpr std::size_t kKerningTablesKept = 16;

std::list<std::pair<KerningKey, KerningTable>>& RecentKerningTables() {
    static std::list<std::pair<KerningKey, KerningTable>> tables;
    return tables;
}

std::uint16_t ReadU16(const std::vector<FT_Byte>& data, std::size_t at) {
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
}

// Format 0 subtables of the Microsoft kerning table (horizontal, not minimum values, not
// cross-stream), glyph pairs turned into character pairs through the character map.
std::vector<FaceKerningPair> ReadKerningPairs(FT_Face face) {
    std::vector<FaceKerningPair> result;
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return result;
    std::vector<FT_Byte> table(length);
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0) return result;
    if (ReadU16(table, 0) != 0) return result; // only the Microsoft layout

    std::map<unsigned, std::vector<char16_t>> characters;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0 && c <= 0xFFFF;
         c = FT_Get_Next_Char(face, c, &glyph))
        characters[glyph].push_back(static_cast<char16_t>(c));

    const unsigned tables = ReadU16(table, 2);
    std::size_t at = 4;
    std::map<std::pair<char16_t, char16_t>, int> pairs;
    for (unsigned t = 0; t < tables && at + 6 <= table.size(); ++t) {
        const std::size_t declared = ReadU16(table, at + 2);
        const unsigned coverage = ReadU16(table, at + 4);
        const bool usable = (coverage >> 8) == 0 && (coverage & 0x1) && !(coverage & 0x6);
        std::size_t size = declared;
        if ((coverage >> 8) == 0 && at + 8 <= table.size()) {
            const std::size_t count = ReadU16(table, at + 6);
            size = 14 + 6 * count; // the declared length is 16 bits and wraps on large tables
            for (std::size_t i = 0; usable && i < count; ++i) {
                const std::size_t entry = at + 14 + 6 * i;
                if (entry + 6 > table.size()) break;
                const unsigned left = ReadU16(table, entry);
                const unsigned right = ReadU16(table, entry + 2);
                const auto value = static_cast<std::int16_t>(ReadU16(table, entry + 4));
                const int amount =
                    static_cast<int>((FT_MulFix(value, face->size->metrics.x_scale) + 32) >> 6);
                if (amount == 0) continue;
                const auto firsts = characters.find(left);
                const auto seconds = characters.find(right);
                if (firsts == characters.end() || seconds == characters.end()) continue;
                for (char16_t a : firsts->second)
                    for (char16_t b : seconds->second)
                        pairs.emplace(std::make_pair(a, b), amount);
            }
        }
        if (size < 6) break;
        at += size;
    }
    result.reserve(pairs.size());
    for (const auto& [key, amount] : pairs)
        result.push_back({key.first, key.second, amount});
    return result;
}

} // namespace

struct FontFace::Impl {
    // Outlives the face (FontFace's destructor closes the face first).
    std::shared_ptr<const MappedFile> file;
    int index = 0;
    FT_Face face = nullptr;
    HDC__ dc;
    mutable std::map<unsigned, int> advances;
    mutable std::optional<std::vector<FaceUnicodeRange>> ranges;
    mutable std::shared_ptr<const std::vector<FaceKerningPair>> kerning;
    // Fallback faces opened so far, by linked family (null: that family could not be opened).
    std::vector<std::pair<std::string, std::unique_ptr<FontFace>>> fallbacks;
};

FontFace::~FontFace() {
    if (impl_ && impl_->face) FT_Done_Face(impl_->face);
}

std::unique_ptr<FontFace> FontFace::Open(const std::string& family, int weight, bool italic, int height,
                                         std::string* error) {
    std::unique_ptr<FontFace> font(new FontFace());
    font->impl_ = std::make_unique<Impl>();
    font->impl_->dc.face = font.get();
    font->requested_ = family;
    font->weight_ = weight;
    font->italic_ = italic;
    font->height_ = height;
    int index = 0;
    if (!MatchFile(family, weight, italic, font->filePath_, index, font->familyName_)) {
        if (error) *error = "no font file serves \"" + family + "\"";
        return nullptr;
    }
    FT_Library library = Library();
    font->impl_->file = MapFontFile(font->filePath_);
    font->impl_->index = index;
    const MappedFile* file = font->impl_->file.get();
    if (!library || !file ||
        FT_New_Memory_Face(library, static_cast<const FT_Byte*>(file->data), static_cast<FT_Long>(file->size),
                           index, &font->impl_->face) != 0) {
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
    if (height == 0) return true; // a face of no size: nothing to draw or measure
    // GDI's line metrics: the Windows ascent and descent when the font has them.
    double ascentUnits = face->ascender;
    double descentUnits = -face->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFFu && os2->usWinAscent + os2->usWinDescent > 0) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    const double upem = face->units_per_EM;
    // A cell height covers ascent and descent; a character height is the em size.
    double pixels = std::abs(static_cast<double>(height));
    if (height > 0 && ascentUnits + descentUnits > 0) pixels = height * upem / (ascentUnits + descentUnits);
    pixels_ = std::max(1, static_cast<int>(std::lround(std::min(pixels, kMaxPixelSize))));
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels_)) != 0) return false;
    ascent_ = static_cast<int>(std::lround(ascentUnits * pixels_ / upem));
    descent_ = static_cast<int>(std::lround(descentUnits * pixels_ / upem));
    return true;
}

unsigned FontFace::GlyphIndex(char32_t character) const {
    return FT_Get_Char_Index(impl_->face, character);
}

unsigned FontFace::GlyphCount() const {
    return static_cast<unsigned>(impl_->face->num_glyphs);
}

bool FontFace::RenderGlyph(unsigned glyph, GlyphImage& image) const {
    image = GlyphImage();
    FT_Face face = impl_->face;
    if (glyph >= GlyphCount()) return false;
    if (IsEmptySize()) return true;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    impl_->advances[glyph] = image.advance;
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

int FontFace::Advance(unsigned glyph) const {
    if (IsEmptySize() || glyph >= GlyphCount()) return 0;
    const auto found = impl_->advances.find(glyph);
    if (found != impl_->advances.end()) return found->second;
    int advance = 0;
    if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((impl_->face->glyph->advance.x + 32) >> 6);
    impl_->advances[glyph] = advance;
    return advance;
}

const std::vector<FaceUnicodeRange>& FontFace::UnicodeRanges() const {
    if (impl_->ranges) return *impl_->ranges;
    std::vector<FaceUnicodeRange> ranges;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(impl_->face, &glyph); glyph != 0 && c <= 0xFFFF;
         c = FT_Get_Next_Char(impl_->face, c, &glyph)) {
        if (!ranges.empty() && ranges.back().low + ranges.back().count == c)
            ++ranges.back().count;
        else
            ranges.push_back({static_cast<char16_t>(c), 1});
    }
    impl_->ranges = std::move(ranges);
    return *impl_->ranges;
}

const std::vector<FaceKerningPair>& FontFace::KerningPairs() const {
    if (impl_->kerning) return *impl_->kerning;
    if (IsEmptySize()) {
        impl_->kerning = std::make_shared<const std::vector<FaceKerningPair>>();
        return *impl_->kerning;
    }
    const KerningKey key{filePath_, impl_->index, impl_->face->size->metrics.x_scale};
    auto& recent = RecentKerningTables();
    const auto found =
        std::find_if(recent.begin(), recent.end(), [&key](const auto& entry) { return entry.first == key; });
    if (found != recent.end()) {
        recent.splice(recent.begin(), recent, found);
    } else {
        recent.emplace_front(
            key, std::make_shared<const std::vector<FaceKerningPair>>(ReadKerningPairs(impl_->face)));
        if (recent.size() > kKerningTablesKept) recent.pop_back();
    }
    impl_->kerning = recent.front().second;
    return *impl_->kerning;
}

FontFace* FontFace::FallbackFor(char32_t character) {
    for (const auto& [family, face] : impl_->fallbacks)
        if (face && face->GlyphIndex(character) != 0) return face.get();
    for (const std::string& family : LinkedFamilies(requested_)) {
        const bool tried = std::any_of(impl_->fallbacks.begin(), impl_->fallbacks.end(),
                                       [&](const auto& entry) { return entry.first == family; });
        if (tried) continue;
        auto face = Open(family, weight_, italic_, height_, nullptr);
        FontFace* opened = face.get();
        impl_->fallbacks.emplace_back(family, std::move(face));
        if (opened && opened->GlyphIndex(character) != 0) return opened;
    }
    return nullptr;
}

HDC FontFace::GetDC() {
    return &impl_->dc;
}

FontFace* FontFace::FromDC(HDC dc) {
    return dc ? dc->face : nullptr;
}

} // namespace win32
