// Glyph atlases: shelf packing into sheets that keep no CPU copy, and the device's registry of
// atlases by font description.
#include "platform/d3d9/GlyphAtlas.h"

#include <algorithm>

#include "platform/d3d9/GLTexture9.h"
#include "platform/win32/FontFace.h"

namespace d3d9 {

namespace {

constexpr UINT kMinSheetSize = 256;
constexpr UINT kMaxSheetSize = 4096;
constexpr int kGlyphPadding = 1;
// The sheets of one atlas take at most this much: one sheet of the largest size. A story that
// scales a text far past the screen would otherwise make a sheet for every few glyphs of a
// face thousands of pixels tall, gigabytes of texture; glyphs past the budget are not drawn.
constexpr std::uint64_t kMaxSheetBytes = 64ull << 20;

UINT SheetSizeFor(int lineHeight) {
    UINT size = kMinSheetSize;
    while (size < kMaxSheetSize && size < static_cast<UINT>(2 * std::max(lineHeight, 0)))
        size *= 2;
    return size;
}

} // namespace

GlyphAtlas::GlyphAtlas(IDirect3DDevice9* device, std::unique_ptr<win32::FontFace> face)
    : device_(device), face_(std::move(face)), sheetSize_(SheetSizeFor(face_->Height())) {}

GlyphAtlas::~GlyphAtlas() {
    for (IDirect3DTexture9* sheet : sheets_)
        sheet->Release();
}

std::uint64_t GlyphAtlas::SheetBytes() const {
    return static_cast<std::uint64_t>(sheets_.size()) * sheetSize_ * sheetSize_ * 4;
}

const GlyphAtlas::Glyph* GlyphAtlas::Cache(win32::FontFace* face, unsigned glyph) {
    const auto key = std::make_pair(face, glyph);
    const auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;
    // A glyph with no room is kept without a sheet, drawn as nothing and never rendered again;
    // once the budget is spent, the glyphs not yet rendered are not rendered at all (a face
    // that tall renders each glyph into megabytes).
    Glyph entry;
    if (full_) return &glyphs_.emplace(key, entry).first->second;
    win32::GlyphImage image;
    if (!face->RenderGlyph(glyph, image)) return nullptr;
    entry.offset = POINT{image.left, face->Ascent() - image.top};
    if (image.width > 0 && image.height > 0 && Place(image, entry) == Placement::kFailed) return nullptr;
    return &glyphs_.emplace(key, entry).first->second;
}

// Shelf packing: glyphs go left to right in rows as tall as the tallest glyph in them.
GlyphAtlas::Placement GlyphAtlas::Place(const win32::GlyphImage& image, Glyph& entry) {
    const int size = static_cast<int>(sheetSize_);
    const int w = image.width + kGlyphPadding;
    const int h = image.height + kGlyphPadding;
    if (w > size || h > size) return Placement::kNoRoom;
    const bool newRow = sheets_.empty() || penX_ + w > size;
    const bool newSheet = sheets_.empty() || (newRow ? penY_ + rowHeight_ : penY_) + h > size;
    if (newSheet && SheetBytes() + static_cast<std::uint64_t>(sheetSize_) * sheetSize_ * 4 > kMaxSheetBytes) {
        full_ = true;
        return Placement::kNoRoom;
    }
    if (newRow) {
        penX_ = 0;
        penY_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (newSheet) {
        IDirect3DTexture9* sheet = nullptr;
        if (FAILED(device_->CreateTexture(sheetSize_, sheetSize_, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          &sheet, nullptr)))
            return Placement::kFailed;
        sheets_.push_back(sheet);
        penX_ = penY_ = rowHeight_ = 0;
    }
    // The glyph goes up with its padding, clear, so that filtering beside it reads nothing;
    // straight into the sheet, which keeps no CPU copy.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0u);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] =
                (std::uint32_t(image.coverage[static_cast<std::size_t>(y) * image.width + x]) << 24) |
                0x00FFFFFFu;
    }
    static_cast<GLTexture9*>(sheets_.back())
        ->FillRect(RECT{penX_, penY_, penX_ + w, penY_ + h}, pixels.data());
    entry.sheet = sheets_.size() - 1;
    entry.box = RECT{penX_, penY_, penX_ + image.width, penY_ + image.height};
    penX_ += w;
    rowHeight_ = std::max(rowHeight_, h);
    return Placement::kPlaced;
}

// ---------------------------------------------------------------- registry

std::shared_ptr<GlyphAtlas> GlyphAtlas::Registry::Find(const std::u16string& faceName, int height,
                                                       unsigned weight, bool italic) {
    const auto found = atlases_.find(Key{faceName, height, weight, italic});
    if (found == atlases_.end()) return nullptr;
    found->second.lastUse = ++clock_;
    return found->second.atlas;
}

void GlyphAtlas::Registry::Add(const std::u16string& faceName, int height, unsigned weight, bool italic,
                               std::shared_ptr<GlyphAtlas> atlas) {
    atlases_[Key{faceName, height, weight, italic}] = Entry{std::move(atlas), ++clock_};
}

void GlyphAtlas::Registry::Return(std::shared_ptr<GlyphAtlas>& atlas) {
    const GlyphAtlas* returned = atlas.get();
    atlas.reset();
    for (auto& [key, entry] : atlases_)
        if (entry.atlas.get() == returned) entry.lastUse = ++clock_;
    Trim();
}

// Only the registry holds an unused atlas.
void GlyphAtlas::Registry::Trim() {
    std::vector<std::map<Key, Entry>::iterator> unused;
    std::uint64_t bytes = 0;
    for (auto it = atlases_.begin(); it != atlases_.end(); ++it) {
        if (it->second.atlas.use_count() != 1) continue;
        unused.push_back(it);
        bytes += it->second.atlas->SheetBytes();
    }
    std::sort(unused.begin(), unused.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (std::size_t i = 0; i < unused.size() && (unused.size() - i > kKeptAtlases || bytes > kKeptBytes);
         ++i) {
        bytes -= unused[i]->second.atlas->SheetBytes();
        atlases_.erase(unused[i]);
    }
}

} // namespace d3d9
