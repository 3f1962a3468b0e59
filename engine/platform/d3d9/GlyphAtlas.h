// The glyph images of one font face at one size and style, packed in rows into square managed
// textures (white, alpha = coverage; 256 wide, or larger for big faces), the way D3DX keeps a
// font's glyphs. Every Direct3D font a device makes with the same face name, height, weight
// and slant draws from one atlas: opening the face, rendering each glyph and making a sheet
// are most of what a font costs, and a story makes the same few fonts for every text of every
// page. The device's Registry also keeps the atlases of the last fonts let go for a while
// (a few, within a budget of sheet memory), since leaving a page drops all its texts just
// before the next page makes the same fonts again. Window's thread only, like the device.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace win32 {
class FontFace;
struct GlyphImage;
} // namespace win32

namespace d3d9 {

class GlyphAtlas {
public:
    static constexpr std::size_t kNoSheet = static_cast<std::size_t>(-1);

    struct Glyph {
        std::size_t sheet = kNoSheet;
        RECT box{};
        POINT offset{}; // of the black box from the cell's top-left corner
    };

    GlyphAtlas(IDirect3DDevice9* device, std::unique_ptr<win32::FontFace> face);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    win32::FontFace& Face() const { return *face_; }
    // The glyph of `face` (this atlas's face or one of its fallbacks), rendered and packed on
    // first need; null when it cannot be rendered or its sheet cannot be made. A glyph too
    // large for a sheet, or past the atlas's sheet budget, has no sheet and is not drawn.
    const Glyph* Cache(win32::FontFace* face, unsigned glyph);
    // Null for a glyph without ink.
    IDirect3DTexture9* SheetOf(const Glyph& glyph) const {
        return glyph.sheet < sheets_.size() ? sheets_[glyph.sheet] : nullptr;
    }
    std::uint64_t SheetBytes() const;

    // The atlases of one device's fonts.
    class Registry {
    public:
        // Atlases no font holds are kept while they are this many at most and their sheets
        // take at most kKeptBytes together.
        static constexpr std::size_t kKeptAtlases = 16;
        static constexpr std::uint64_t kKeptBytes = 32ull << 20;

        // The atlas of fonts made with this description, null when there is none yet.
        std::shared_ptr<GlyphAtlas> Find(const std::u16string& faceName, int height, unsigned weight,
                                         bool italic);
        void Add(const std::u16string& faceName, int height, unsigned weight, bool italic,
                 std::shared_ptr<GlyphAtlas> atlas);
        // A font lets go of its atlas: kept for the next font of its description while the
        // limits allow, the oldest let go first.
        void Return(std::shared_ptr<GlyphAtlas>& atlas);
        void Clear() { atlases_.clear(); }
        std::size_t Size() const { return atlases_.size(); }

    private:
        using Key = std::tuple<std::u16string, int, unsigned, bool>;
        struct Entry {
            std::shared_ptr<GlyphAtlas> atlas;
            std::uint64_t lastUse = 0;
        };
        void Trim();

        std::map<Key, Entry> atlases_;
        std::uint64_t clock_ = 0;
    };

private:
    // kNoRoom: larger than a sheet, or a new sheet would pass the atlas's budget.
    enum class Placement { kPlaced, kNoRoom, kFailed };
    Placement Place(const win32::GlyphImage& image, Glyph& entry);

    IDirect3DDevice9* device_;
    std::unique_ptr<win32::FontFace> face_;
    UINT sheetSize_;
    std::map<std::pair<win32::FontFace*, unsigned>, Glyph> glyphs_;
    std::vector<IDirect3DTexture9*> sheets_;
    int penX_ = 0;
    int penY_ = 0;
    int rowHeight_ = 0;
    bool full_ = false; // the sheet budget is spent
};

} // namespace d3d9
