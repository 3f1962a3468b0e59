// D3DX fonts and sprites. A font is a FreeType face (through win32::FontFace) with its glyph
// images in sheets, both held by a glyph atlas that the device shares between the fonts made
// with the same description (see GlyphAtlas). Its DrawText lays lines out the way GDI's does
// and draws the glyphs through a sprite. The sprite queues textured quads in target pixels
// and draws them with the device's own calls, saving and restoring the states it changes.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/StringUtils.h"
#include "core/TextConversion.h"
#include "platform/d3d9/GLCommon.h"
#include "platform/d3d9/GLDevice9.h"
#include "platform/d3d9/GlyphAtlas.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/win32/FontFace.h"

namespace d3d9 {

namespace {

// Creates fonts and sprites and turns text into textured quads. Font creation asks the device's
// registry for a matching atlas before it opens a face. DrawTextW then decodes, shapes, breaks and
// places the text in that order, each stage filling a member list that the next one reads, so a
// font can work on only one text at a time. Glyphs go to the caller's sprite or to one the font
// owns. A sprite accepts Draw only between Begin and End, and its quads reach the device when
// Flush runs, either directly or from End.
constexpr DWORD kSpriteFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// The code points of `count` UTF-16 units (count < 0: up to the terminator; a terminator ends
// the text either way) into `out`, which keeps its storage from one text to the next.
void DecodeUtf16(LPCWSTR text, INT count, std::u32string& out) {
    out.clear();
    for (INT i = 0; (count < 0 || i < count) && text[i]; ++i) {
        char32_t c = text[i];
        // The next unit is read only when it lies within count or, with a negative count, when it
        // can at worst be the terminator. A surrogate without its partner falls through and is
        // kept as it stands.
        if (c >= 0xD800 && c < 0xDC00 && (count < 0 || i + 1 < count) && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
}

// Characters between which a line may break without a space: ideographs, kana, hangul and the
// full-width forms.
bool IsCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// GDI keeps coordinates within 27 bits, and so does DrawText here: a rectangle from content
// may lie anywhere in the int range, and its sums with glyph offsets and line widths must not
// leave it. Nothing that far out is ever on a render target.
constexpr long long kCoordinateReach = 1 << 27;

// DrawTextW asks this before it narrows a 64-bit pen position to int.
bool InReach(long long coordinate) {
    return coordinate >= -kCoordinateReach && coordinate <= kCoordinateReach;
}

// Clamps each edge on its own to -134217728..134217728, so the difference of two edges is at most
// 268435456 and fits a 32-bit LONG.
RECT WithinReach(const RECT& rect) {
    const auto bound = [](LONG value) {
        return static_cast<LONG>(std::clamp<long long>(value, -kCoordinateReach, kCoordinateReach));
    };
    return RECT{bound(rect.left), bound(rect.top), bound(rect.right), bound(rect.bottom)};
}

// A font holds a reference on its device and a share of the atlas; the face is borrowed from that
// atlas. The decoded characters, items and lines are scratch data that the next text call
// overwrites.
class D3DXFontImpl final : public RefCounted<ID3DXFont> {
public:
    D3DXFontImpl(IDirect3DDevice9* device, std::shared_ptr<GlyphAtlas> atlas, const D3DXFONT_DESCW& desc)
        : device_(device), atlas_(std::move(atlas)), face_(&atlas_->Face()), desc_(desc) {
        device_->AddRef();
    }
    ~D3DXFontImpl() override {
        // The registry is reached through the device, so the atlas must go back before the device
        // reference is dropped, which may be the last one. The cast requires the device to be a
        // GLDevice9.
        static_cast<GLDevice9*>(device_)->GlyphAtlases().Return(atlas_);
        SafeRelease(sprite_);
        device_->Release();
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    HRESULT GetDescW(D3DXFONT_DESCW* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = desc_;
        return D3D_OK;
    }
    HDC GetDC() override { return face_->GetDC(); }

    // Caches the glyph if needed and reports where its image lies in the sheet. Each output may be
    // null. A returned texture carries a reference that the caller must release.
    HRESULT GetGlyphData(UINT glyph, IDirect3DTexture9** texture, RECT* blackBox, POINT* cellInc) override {
        const Glyph* cached = atlas_->Cache(face_, glyph);
        if (!cached) return D3DERR_INVALIDCALL;
        if (texture) {
            *texture = atlas_->SheetOf(*cached);
            if (*texture) (*texture)->AddRef();
        }
        if (blackBox) *blackBox = cached->box;
        if (cellInc) *cellInc = cached->offset;
        return D3D_OK;
    }

    HRESULT PreloadCharacters(UINT first, UINT last) override {
        // The second test ends the loop when c wraps: with first 5 and last 0xFFFFFFFF, c goes
        // from the largest UINT to 0, which is below first.
        for (UINT c = first; c <= last && c >= first; ++c)
            atlas_->Cache(face_, face_->GlyphIndex(c));
        return D3D_OK;
    }
    HRESULT PreloadGlyphs(UINT first, UINT last) override {
        for (UINT g = first; g <= last && g >= first; ++g)
            atlas_->Cache(face_, g);
        return D3D_OK;
    }
    HRESULT PreloadTextW(LPCWSTR text, INT count) override {
        if (!text) return D3DERR_INVALIDCALL;
        DecodeUtf16(text, count, characters_);
        for (char32_t c : characters_) {
            // Resolving as drawing does puts the image of a linked face in the atlas when this
            // face lacks the character.
            const Resolved resolved = Resolve(c);
            if (resolved.face) atlas_->Cache(resolved.face, resolved.glyph);
        }
        return D3D_OK;
    }

    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR color) override {
        if (!text || !rect) return 0;
        // Text is drawn every frame: the working lists keep their storage between calls.
        DecodeUtf16(text, count, characters_);
        Shape(format);
        // The clamp has to come before the subtractions below, which are done in LONG and could
        // overflow on a rectangle from the far ends of the range.
        const RECT area = WithinReach(*rect);
        BreakLines(items_, format, area.right - area.left, lines_);
        const std::vector<Item>& items = items_;
        const std::vector<Line>& lines = lines_;
        const int lineHeight = face_->Height();
        const long long height = static_cast<long long>(lines.size()) * lineHeight;
        // Measured after breaking, so with DT_WORDBREAK the reported width is that of the widest
        // wrapped line and not of the whole text.
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        // Measuring draws nothing and needs no sprite. Three lines of height 20 in a rectangle
        // with top 10 give bottom 70 and return 60; an empty text has no lines and gives a
        // rectangle without width or height.
        if (format & DT_CALCRECT) {
            *rect = RECT{area.left, area.top, TruncateToInt(static_cast<double>(area.left) + widest),
                         TruncateToInt(static_cast<double>(area.top) + static_cast<double>(height))};
            return TruncateToInt(static_cast<double>(height));
        }
        ID3DXSprite* drawer = sprite ? sprite : OwnSprite();
        if (!drawer) return 0;
        // The font's own sprite is begun and ended within this call, so the text is drawn before
        // it returns. A caller's sprite must already have been begun; its flags apply and the
        // glyphs wait for its flush.
        if (!sprite) drawer->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
        long long top = area.top;
        // DT_BOTTOM wins over DT_VCENTER. In an area from 100 to 200, text 40 high starts at 160
        // or at 130 respectively. Text taller than the area starts above it.
        if (format & DT_BOTTOM)
            top = area.bottom - height;
        else if (format & DT_VCENTER)
            top = area.top + (area.bottom - area.top - height) / 2;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const Line& line = lines[l];
            long long x = area.left;
            // DT_RIGHT wins over DT_CENTER. Both use the line's measured width, which leaves out
            // the trailing spaces of a wrapped line, so the last visible character meets the right
            // edge.
            if (format & DT_RIGHT)
                x = static_cast<long long>(area.right) - line.width;
            else if (format & DT_CENTER)
                x = area.left + (static_cast<long long>(area.right) - area.left - line.width) / 2;
            const long long y = top + static_cast<long long>(l) * lineHeight;
            // Skips the line instead of ending the loop: a tall block aligned to the bottom may
            // start out of reach and still have later lines within it.
            if (!InReach(y)) continue;
            for (std::size_t i = line.begin; i < line.end && InReach(x); ++i) {
                DrawGlyph(drawer, items[i], static_cast<int>(x), static_cast<int>(y), area,
                          !(format & DT_NOCLIP), color);
                // The pen moves on even when DrawGlyph drew nothing, so clipped glyphs and spaces
                // keep their room.
                x += items[i].advance;
            }
        }
        if (!sprite) drawer->End();
        return TruncateToInt(static_cast<double>(height));
    }

    // Glyph sheets are managed textures: they survive a reset.
    HRESULT OnLostDevice() override {
        if (sprite_) sprite_->OnLostDevice();
        return D3D_OK;
    }
    HRESULT OnResetDevice() override {
        if (sprite_) sprite_->OnResetDevice();
        return D3D_OK;
    }

private:
    using Glyph = GlyphAtlas::Glyph;
    // A glyph number means something only in its own face, so the two travel together. A null face
    // marks an item that draws nothing, such as a line break or a control character.
    struct Resolved {
        win32::FontFace* face = nullptr;
        unsigned glyph = 0;
    };
    // One character of a text to draw.
    struct Item {
        char32_t character = 0;
        Resolved resolved;
        int advance = 0;
        bool lineBreak = false; // CR, LF or CR LF (held by the first unit)
        bool space = false;
    };
    // A half-open range of items_. The width may leave out trailing spaces that the range still
    // holds.
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        int width = 0;
    };

    // The face and glyph that draw a character: this face's, else a linked face's, else this
    // face's missing-glyph image.
    Resolved Resolve(char32_t c) {
        // Index 0 counts as "not in this face", which is why it starts the search through the
        // linked faces.
        if (const unsigned glyph = face_->GlyphIndex(c)) return {face_, glyph};
        if (win32::FontFace* fallback = face_->FallbackFor(c)) return {fallback, fallback->GlyphIndex(c)};
        return {face_, 0};
    }

    // characters_ as items_.
    void Shape(DWORD format) {
        const std::u32string& characters = characters_;
        std::vector<Item>& items = items_;
        items.clear();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            Item item;
            item.character = characters[i];
            if (item.character == U'\r' || item.character == U'\n') {
                // Skipping the LF makes the pair one item, so CR LF ends one line and not two.
                if (item.character == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') ++i;
                // With DT_SINGLELINE the item stays in the list as an ordinary one without face or
                // advance, so the text runs on across it.
                item.lineBreak = !(format & DT_SINGLELINE);
                items.push_back(item);
                continue;
            }
            item.space = item.character == U' ';
            // Characters below 0x20, tabs included, keep the null face and zero advance: they take
            // no room and draw nothing.
            if (item.character >= 0x20) {
                item.resolved = Resolve(item.character);
                // The advance comes from the face that will draw the glyph, which may be a linked
                // one, so measuring and drawing agree.
                item.advance = item.resolved.face->Advance(item.resolved.glyph);
            }
            items.push_back(item);
        }
    }

    // Needs i of at least 1, since it looks at the item before. A break never falls in front of a
    // space, so spaces stay with the line they follow.
    static bool CanBreakBefore(const std::vector<Item>& items, std::size_t i) {
        const Item& before = items[i - 1];
        const Item& here = items[i];
        if (here.space) return false;
        return before.space || IsCJK(here.character) || IsCJK(before.character);
    }

    static int WidthOf(const std::vector<Item>& items, std::size_t begin, std::size_t end, bool trimSpaces) {
        if (trimSpaces)
            while (end > begin && items[end - 1].space)
                --end;
        long long width = 0;
        for (std::size_t i = begin; i < end; ++i)
            width += items[i].advance;
        return TruncateToInt(static_cast<double>(width));
    }

    static void BreakLines(const std::vector<Item>& items, DWORD format, int maxWidth,
                           std::vector<Line>& lines) {
        lines.clear();
        // An empty text gives no line at all, while an empty paragraph between two breaks gives a
        // line of width 0.
        if (items.empty()) return;
        const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        std::size_t paragraph = 0;
        // Runs one step past the last item so that the end of the text closes the last paragraph.
        // "a" followed by LF gives the ranges 0..1 and 2..2, so a trailing break adds an empty
        // line.
        for (std::size_t i = 0; i <= items.size(); ++i) {
            if (i < items.size() && !items[i].lineBreak) continue;
            if (wrap)
                WrapParagraph(items, paragraph, i, maxWidth, lines);
            else
                lines.push_back({paragraph, i, WidthOf(items, paragraph, i, false)});
            paragraph = i + 1;
        }
    }

    // Greedy filling: a line ends at the last break opportunity before the character that
    // would pass the edge; spaces hang past the edge and do not start the next line.
    static void WrapParagraph(const std::vector<Item>& items, std::size_t begin, std::size_t end,
                              int maxWidth, std::vector<Line>& lines) {
        std::size_t start = begin;
        // The body runs at least once, which gives an empty paragraph its one empty line and so
        // keeps blank lines in wrapped text.
        do {
            long long width = 0;
            // The value end means that no break opportunity has been found yet on this line.
            std::size_t breakAt = end;
            std::size_t i = start;
            for (; i < end; ++i) {
                // Only positions after start qualify, so breakAt lies beyond start and each pass
                // moves forward, however small maxWidth is.
                if (i > start && CanBreakBefore(items, i)) breakAt = i;
                // With advances of 10 and maxWidth 35, "ab cd" reaches 30 after the space; c may
                // start a line and would make 40, so the line ends before c. A word without a
                // break opportunity runs past the edge instead of being cut.
                if (!items[i].space && width + items[i].advance > maxWidth && breakAt != end) break;
                width += items[i].advance;
            }
            if (i == end) {
                // Trailing spaces count in a paragraph that fits on one line, but not in the last
                // line of a wrapped one.
                lines.push_back({start, end, WidthOf(items, start, end, start != begin)});
                return;
            }
            lines.push_back({start, breakAt, WidthOf(items, start, breakAt, true)});
            start = breakAt;
            // Spaces after the break are dropped here; if nothing else remains, the loop ends
            // without adding an empty line.
            while (start < end && items[start].space)
                ++start;
        } while (start < end);
    }

    // Places one glyph with the pen at the left of its cell, cuts it to the clip rectangle and
    // hands it to the sprite. Items without a face, a cached glyph or a sheet are passed over
    // quietly.
    void DrawGlyph(ID3DXSprite* sprite, const Item& item, int penX, int lineTop, const RECT& clip,
                   bool clipped, D3DCOLOR color) {
        if (!item.resolved.face) return;
        const Glyph* glyph = atlas_->Cache(item.resolved.face, item.resolved.glyph);
        if (!glyph) return;
        IDirect3DTexture9* sheet = atlas_->SheetOf(*glyph);
        if (!sheet) return;
        RECT source = glyph->box;
        LONG x = penX + glyph->offset.x;
        // Every face of a line shares the line's baseline, which lies at this face's ascent.
        LONG y = lineTop + glyph->offset.y + (face_->Ascent() - item.resolved.face->Ascent());
        if (clipped) {
            const LONG width = source.right - source.left;
            const LONG height = source.bottom - source.top;
            // left, top, right and bottom are measured from the glyph's own corner. A glyph 10
            // wide at x 95 with the clip edge at 100 keeps its columns 0 to 5; one at x -3 with
            // the clip edge at 0 loses its first 3.
            const LONG left = std::max<LONG>(0, clip.left - x);
            const LONG top = std::max<LONG>(0, clip.top - y);
            const LONG right = std::min<LONG>(width, clip.right - x);
            const LONG bottom = std::min<LONG>(height, clip.bottom - y);
            if (left >= right || top >= bottom) return;
            source = RECT{source.left + left, source.top + top, source.left + right, source.top + bottom};
            // The position moves by as much as was cut from the source, so the remaining pixels
            // stay where they were and are not scaled.
            x += left;
            y += top;
        }
        const D3DXVECTOR3 position(static_cast<float>(x), static_cast<float>(y), 0.0f);
        sprite->Draw(sheet, &source, nullptr, &position, color);
    }

    // Made on first use and then kept until the font is destroyed. A failure leaves the pointer
    // null, so the next DrawTextW tries again.
    ID3DXSprite* OwnSprite() {
        if (!sprite_ && FAILED(D3DXCreateSprite(device_, &sprite_))) sprite_ = nullptr;
        return sprite_;
    }

    IDirect3DDevice9* device_;
    // Must stay declared before face_: members are initialised in this order, and the constructor
    // takes the face from atlas_ after the parameter has been moved into it.
    std::shared_ptr<GlyphAtlas> atlas_;
    win32::FontFace* face_; // the atlas's
    D3DXFONT_DESCW desc_;
    ID3DXSprite* sprite_ = nullptr;
    std::u32string characters_;
    std::vector<Item> items_;
    std::vector<Line> lines_;
};

// Collects quads and draws them in batches. Begin only records the flags; device states are
// changed while the queue is drawn and put back straight after, so the caller's states hold
// between Begin and End.
class D3DXSpriteImpl final : public RefCounted<ID3DXSprite> {
public:
    explicit D3DXSpriteImpl(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
    ~D3DXSpriteImpl() override {
        SafeRelease(buffer_);
        // Quads queued but never flushed still hold their texture references.
        for (Quad& quad : queue_)
            SafeRelease(quad.texture);
        device_->Release();
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT Begin(DWORD flags) override {
        // A second Begin before End is refused and leaves the first one's flags in force.
        if (begun_) return D3DERR_INVALIDCALL;
        begun_ = true;
        flags_ = flags;
        return D3D_OK;
    }

    // Queues a copy of the request without drawing. The added reference keeps the texture alive
    // until the flush, even if the caller releases it at once. A null source means the whole top
    // level.
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override {
        if (!begun_ || !texture) return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        Quad quad;
        quad.source =
            source ? *source : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        quad.textureWidth = static_cast<float>(desc.Width);
        quad.textureHeight = static_cast<float>(desc.Height);
        // The centre is subtracted from the position: position 100 with centre 8 puts the left
        // edge at 92.
        quad.x = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
        quad.y = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
        quad.z = (position ? position->z : 0.0f) - (center ? center->z : 0.0f);
        quad.color = color;
        quad.texture = texture;
        texture->AddRef();
        queue_.push_back(quad);
        return D3D_OK;
    }

    HRESULT Flush() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        if (queue_.empty()) return D3D_OK;
        if (flags_ & D3DXSPRITE_SORT_TEXTURE) {
            // The stable sort keeps quads with the same texture in the order they were queued. The
            // order between textures follows their addresses, so overlapping quads with different
            // textures may change places.
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const Quad& a, const Quad& b) { return a.texture < b.texture; });
        }
        const HRESULT hr = DrawQueue();
        // The queue is emptied even when drawing failed, so a failed batch is lost and not
        // repeated by the next flush.
        for (Quad& quad : queue_)
            SafeRelease(quad.texture);
        queue_.clear();
        return hr;
    }

    HRESULT End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        const HRESULT hr = Flush();
        // Cleared only after Flush, which refuses to work on a sprite that has not begun.
        begun_ = false;
        return hr;
    }

    HRESULT OnLostDevice() override {
        // A buffer in the default pool must be released before the device can be reset.
        // EnsureBuffer makes the next one when there is something to draw.
        SafeRelease(buffer_);
        return D3D_OK;
    }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // Holds one texture reference but has no destructor: Flush and the sprite's destructor release
    // it by hand, and copies made while sorting do not add any.
    struct Quad {
        RECT source;
        float textureWidth = 1.0f;
        float textureHeight = 1.0f;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        D3DCOLOR color = 0;
        IDirect3DTexture9* texture = nullptr;
    };
    // The layout must match kSpriteFVF: position, colour, then two pairs of texture coordinates,
    // 32 bytes in all.
    struct Vertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v, mu, mv;
    };

    bool EnsureBuffer(UINT quads) {
        if (buffer_ && capacity_ >= quads) return true;
        SafeRelease(buffer_);
        // Room for at least 64 quads avoids making a new buffer for each slightly longer text.
        // With 6 vertices of 32 bytes per quad, that is 12288 bytes.
        capacity_ = std::max<UINT>(quads, 64);
        return SUCCEEDED(device_->CreateVertexBuffer(capacity_ * 6 * sizeof(Vertex),
                                                     D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kSpriteFVF,
                                                     D3DPOOL_DEFAULT, &buffer_, nullptr));
    }

    // Fills the vertex buffer first and touches device states only afterwards, so the early
    // failure returns have nothing to put back.
    HRESULT DrawQueue() {
        const UINT count = static_cast<UINT>(queue_.size());
        if (!EnsureBuffer(count)) return D3DERR_OUTOFVIDEOMEMORY;
        Vertex* vertices = nullptr;
        // Discarding lets the driver hand out fresh storage while the previous batch may still be
        // in use. The old contents are gone, so all vertices of this batch are written anew.
        if (FAILED(buffer_->Lock(0, count * 6 * sizeof(Vertex), reinterpret_cast<void**>(&vertices),
                                 D3DLOCK_DISCARD)))
            return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < count; ++i) {
            const Quad& q = queue_[i];
            // Pixel corners sit half a pixel before pixel centres.
            const float left = q.x - 0.5f;
            const float top = q.y - 0.5f;
            // The quad is as large as its source, one texel per pixel. A source 10 wide at x 20
            // spans 19.5 to 29.5 and covers the pixel centres 20 to 29.
            const float right = left + static_cast<float>(q.source.right - q.source.left);
            const float bottom = top + static_cast<float>(q.source.bottom - q.source.top);
            // Texels become fractions of the texture: columns 32 to 64 of a sheet 256 wide give
            // 0.125 to 0.25.
            const float u0 = q.source.left / q.textureWidth;
            const float v0 = q.source.top / q.textureHeight;
            const float u1 = q.source.right / q.textureWidth;
            const float v1 = q.source.bottom / q.textureHeight;
            const Vertex corners[6] = {
                {left, top, q.z, q.color, u0, v0, 0, 0},     {right, top, q.z, q.color, u1, v0, 0, 0},
                {left, bottom, q.z, q.color, u0, v1, 0, 0},  {right, top, q.z, q.color, u1, v0, 0, 0},
                {right, bottom, q.z, q.color, u1, v1, 0, 0}, {left, bottom, q.z, q.color, u0, v1, 0, 0}};
            std::copy(std::begin(corners), std::end(corners), vertices + i * 6);
        }
        buffer_->Unlock();

        // Must be constructed before the first state is set below; its destructor puts the states
        // back on return.
        SavedState saved(device_);
        D3DVIEWPORT9 viewport;
        device_->GetViewport(&viewport);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXMATRIX projection;
        // Passing the height as bottom and 0 as top makes y grow downwards from the viewport's
        // upper left corner, one unit per pixel. Depths outside 0 to 1 are clipped.
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(viewport.Width),
                                   static_cast<float>(viewport.Height), 0.0f, 0.0f, 1.0f);
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        if (flags_ & D3DXSPRITE_ALPHABLEND) {
            device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            // The test drops pixels whose alpha is 0, so they write neither colour nor depth.
            device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            device_->SetRenderState(D3DRS_ALPHAREF, 0);
        }
        // A source rectangle with swapped edges reverses the winding of its triangles, which
        // culling could then drop.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // Ends the texture cascade after stage 0, so a second texture left bound by the caller
        // does not show in the quads.
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device_->SetFVF(kSpriteFVF);
        device_->SetStreamSource(0, buffer_, 0, sizeof(Vertex));
        UINT start = 0;
        while (start < count) {
            UINT end = start + 1;
            // Neighbours with the same texture share one draw call. Textures A, A, B give two
            // calls, from vertex 0 with 4 triangles and from vertex 12 with 2. Without the sort
            // flag, A, B, A takes three.
            while (end < count && queue_[end].texture == queue_[start].texture)
                ++end;
            device_->SetTexture(0, queue_[start].texture);
            device_->DrawPrimitive(D3DPT_TRIANGLELIST, start * 6, (end - start) * 2);
            start = end;
        }
        return D3D_OK;
    }

    // The states the sprite changes, put back when it has drawn.
    class SavedState {
    public:
        // Reads the current values. GetTexture and GetStreamSource also add references, which the
        // destructor must release.
        explicit SavedState(IDirect3DDevice9* device) : device_(device) {
            for (auto& [state, value] : renderStates_)
                device_->GetRenderState(state, &value);
            device_->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp0_);
            device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp0_);
            device_->GetTextureStageState(1, D3DTSS_COLOROP, &colorOp1_);
            device_->GetTransform(D3DTS_WORLD, &world_);
            device_->GetTransform(D3DTS_VIEW, &view_);
            device_->GetTransform(D3DTS_PROJECTION, &projection_);
            device_->GetTexture(0, &texture_);
            device_->GetFVF(&fvf_);
            device_->GetStreamSource(0, &stream_, &offset_, &stride_);
        }
        ~SavedState() {
            for (auto& [state, value] : renderStates_)
                device_->SetRenderState(state, value);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, colorOp0_);
            device_->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp0_);
            device_->SetTextureStageState(1, D3DTSS_COLOROP, colorOp1_);
            device_->SetTransform(D3DTS_WORLD, &world_);
            device_->SetTransform(D3DTS_VIEW, &view_);
            device_->SetTransform(D3DTS_PROJECTION, &projection_);
            device_->SetTexture(0, texture_);
            // Released only after SetTexture has bound it again, so the texture cannot vanish in
            // between.
            SafeRelease(texture_);
            device_->SetFVF(fvf_);
            device_->SetStreamSource(0, stream_, offset_, stride_);
            SafeRelease(stream_);
        }
        SavedState(const SavedState&) = delete;
        SavedState& operator=(const SavedState&) = delete;

    private:
        IDirect3DDevice9* device_;
        // Each render state that DrawQueue sets needs an entry here, or the change leaks into the
        // caller's drawing. Depth and sampler states are neither set nor saved, so the caller's
        // own apply to the quads.
        std::pair<D3DRENDERSTATETYPE, DWORD> renderStates_[7] = {
            {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, 0},  {D3DRS_DESTBLEND, 0},
            {D3DRS_ALPHATESTENABLE, 0},  {D3DRS_ALPHAFUNC, 0}, {D3DRS_ALPHAREF, 0},
            {D3DRS_CULLMODE, 0}};
        DWORD colorOp0_ = 0;
        DWORD alphaOp0_ = 0;
        DWORD colorOp1_ = 0;
        D3DMATRIX world_;
        D3DMATRIX view_;
        D3DMATRIX projection_;
        IDirect3DBaseTexture9* texture_ = nullptr;
        DWORD fvf_ = 0;
        IDirect3DVertexBuffer9* stream_ = nullptr;
        UINT offset_ = 0;
        UINT stride_ = 0;
    };

    IDirect3DDevice9* device_;
    IDirect3DVertexBuffer9* buffer_ = nullptr;
    UINT capacity_ = 0;
    bool begun_ = false;
    DWORD flags_ = 0;
    std::vector<Quad> queue_;
};

} // namespace

} // namespace d3d9

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font) {
    if (!device || !font || !faceName) return D3DERR_INVALIDCALL;
    *font = nullptr;
    // An injected failure is returned before any atlas is looked up or face opened, with the
    // caller's font pointer already null.
    if (const HRESULT injected = d3d9::faults::TakeFontCreationResult(); FAILED(injected)) return injected;
    const WString face(faceName);
    // A font description holds at most LF_FACESIZE - 1 characters of face name.
    if (face.size() >= static_cast<std::size_t>(LF_FACESIZE)) return D3DERR_INVALIDCALL;
    d3d9::GlyphAtlas::Registry& atlases = static_cast<d3d9::GLDevice9*>(device)->GlyphAtlases();
    // Only face name, height, weight and italic select the atlas. Fonts that differ just in
    // quality or character set share one, and the remaining parameters are only recorded in the
    // description.
    std::shared_ptr<d3d9::GlyphAtlas> atlas = atlases.Find(face, height, weight, italic != FALSE);
    if (!atlas) {
        auto opened = win32::FontFace::Open(WideToUtf8(face), static_cast<int>(weight), italic != FALSE,
                                            height, nullptr);
        // A face that cannot be opened leaves the registry as it was, so a later call tries to
        // open it again.
        if (!opened) return D3DXERR_INVALIDDATA;
        atlas = std::make_shared<d3d9::GlyphAtlas>(device, std::move(opened));
        atlases.Add(face, height, weight, italic != FALSE, atlas);
    }
    D3DXFONT_DESCW desc;
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<BYTE>(charSet);
    desc.OutputPrecision = static_cast<BYTE>(outputPrecision);
    desc.Quality = static_cast<BYTE>(quality);
    desc.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    std::copy(face.begin(), face.end(), desc.FaceName);
    *font = new d3d9::D3DXFontImpl(device, std::move(atlas), desc);
    return D3D_OK;
}

// Makes no device buffer yet; that waits for the first flush with something queued.
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    if (!device || !sprite) return D3DERR_INVALIDCALL;
    *sprite = new d3d9::D3DXSpriteImpl(device);
    return D3D_OK;
}
