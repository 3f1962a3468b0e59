// Glyphs of installed fonts through the Direct3D font and the system font calls on its device
// context. Glyph images live in the font's own textures, so every remake of a font (or its
// loss with the device) drops the glyph records that point into them.
#include "text/qrNativeFontRenderer.h"

#include <algorithm>

#include "core/StringUtils.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/win32/FontCatalog.h"
#include "render/qrDXFont.h"
#include "render/qrDirectXDevice.h"

namespace {

// Supplies the base class's layout code with glyph records (texture rectangle, offsets, advance,
// kerning) and owns the Direct3D fonts behind them. RecreateFont sets up the primary font;
// GetGlyph then asks it for one character at a time and goes through FindFallbackFont when the
// face lacks it. Fallback fonts are made on demand and kept until DeleteFallbackFonts. The
// renderer observes the fonts it keeps, so the loss or destruction of one clears the glyphs that
// refer to its textures.
const char* const kDefaultLinkedFace = "microsoft sans serif";

} // namespace

qrNativeFontRenderer::~qrNativeFontRenderer() {
    kerningPairs_ = nullptr;
    ClearLayout();
    if (primary_) {
        primary_->RemoveObserver(this);
        delete primary_;
        primary_ = nullptr;
    }
    DeleteFallbackFonts();
}

// The comparison looks at the stored description, not at the font: after a call with makeNow
// false, a second call with the same values returns false although RecreateFont has not run yet.
bool qrNativeFontRenderer::SetFont(const std::string& face, int height, bool bold, bool italic,
                                   bool makeNow) {
    if (face == face_ && height == height_ && bold == bold_ && italic == italic_) return false;
    face_ = face;
    height_ = height;
    bold_ = bold;
    italic_ = italic;
    return makeNow ? RecreateFont() : true;
}

void qrNativeFontRenderer::DeleteFallbackFonts() {
    for (auto& [face, font] : fallbacks_) {
        // Unregistering comes before the delete because OnResourceDestroyed erases from
        // fallbacks_, which would invalidate the iterator of this loop.
        font->RemoveObserver(this);
        delete font;
    }
    fallbacks_.clear();
    missing_.clear();
}

bool qrNativeFontRenderer::RecreateFont() {
    ClearLayout();
    DeleteFallbackFonts();
    lineHeight_ = 0;
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    // An existing font object is remade in place and keeps its observer registration. When Remake
    // fails the object is given up, so HasFont reports false afterwards.
    if (primary_) {
        if (!primary_->Remake(device->GetDevice(), face_, height_, bold_, italic_)) {
            primary_->RemoveObserver(this);
            delete primary_;
            primary_ = nullptr;
            return false;
        }
    } else {
        primary_ = device->CreateFont(face_, height_, bold_, italic_);
        if (!primary_) return false;
        primary_->AddObserver(this);
    }
    SIZE extent;
    if (primary_->GetFont() && GetTextExtentPoint32W(primary_->GetFont()->GetDC(), u" ", 1, &extent))
        lineHeight_ = extent.cy;
    return true;
}

void qrNativeFontRenderer::PreloadText(const WString& text) {
    if (primary_ && primary_->GetFont())
        primary_->GetFont()->PreloadTextW(text.c_str(), static_cast<INT>(text.size()));
}

void qrNativeFontRenderer::Rebuild() {
    RecreateFont();
    SetText(text_);
}

bool qrNativeFontRenderer::IsOwnFont(qrHardwareResource* resource) const {
    if (resource == primary_) return true;
    return std::any_of(fallbacks_.begin(), fallbacks_.end(),
                       [resource](const auto& entry) { return entry.second == resource; });
}

// The resource is already being destroyed, so its pointer is forgotten and not deleted. A fallback
// erased here is made again when a character next needs it.
void qrNativeFontRenderer::OnResourceDestroyed(qrHardwareResource* resource) {
    if (!IsOwnFont(resource)) return;
    ClearLayout();
    if (resource == primary_) primary_ = nullptr;
    for (auto it = fallbacks_.begin(); it != fallbacks_.end();)
        it = it->second == resource ? fallbacks_.erase(it) : std::next(it);
}

void qrNativeFontRenderer::OnResourceReleased(qrHardwareResource* resource) {
    if (IsOwnFont(resource)) ClearLayout();
}

void qrNativeFontRenderer::OnResourceLost(qrHardwareResource* resource) {
    if (IsOwnFont(resource)) ClearLayout();
}

// Acting on the primary font is enough: Rebuild drops the fallbacks, and the new layout makes them
// again as it needs them.
void qrNativeFontRenderer::OnResourceRestored(qrHardwareResource* resource) {
    if (resource == primary_) Rebuild();
}

void qrNativeFontRenderer::LoadKerningPairs(std::vector<qrGlyph>& glyphs) {
    (void)glyphs;
    kerningPairs_ = nullptr;
    if (!primary_ || !primary_->GetFont()) return;
    if (const win32::FontFace* face = win32::FontFace::FromDC(primary_->GetFont()->GetDC()))
        kerningPairs_ = &face->KerningPairs();
}

void qrNativeFontRenderer::FreeKerningPairs(std::vector<qrGlyph>& glyphs) {
    (void)glyphs;
    kerningPairs_ = nullptr;
}

bool qrNativeFontRenderer::GetGlyph(qrGlyph& glyph, WChar previous) {
    if (!primary_ || !primary_->GetFont()) return false;
    ID3DXFont* font = primary_->GetFont();
    HDC dc = font->GetDC();
    const WChar c = glyph.character;
    IDirect3DTexture9* texture = nullptr;
    RECT box;
    POINT cell;
    // Space, newline, tab and carriage return skip the image lookup, so their texture stays null
    // and their key is 0. They are still measured below for their advance.
    if (c != u' ' && c != u'\n' && c != u'\t' && c != u'\r') {
        WORD index = 0;
        if (GetGlyphIndicesW(dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return false;
        // With GGI_MARK_NONEXISTING_GLYPHS a character the face lacks comes back as 0xFFFF. The
        // fallback replaces both font and dc, so the image and the extent below come from the same
        // face.
        if (index == 0xFFFF) {
            if (qrDXFont* fallback = FindFallbackFont(face_, c); fallback && fallback->GetFont()) {
                font = fallback->GetFont();
                dc = font->GetDC();
                if (GetGlyphIndicesW(dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
                    return false;
            }
        }
        if (FAILED(font->GetGlyphData(index, &texture, &box, &cell))) return false;
        if (texture) {
            texture->Release(); // the font keeps its glyph textures
            glyph.hasImage = true;
            D3DSURFACE_DESC desc;
            if (SUCCEEDED(texture->GetLevelDesc(0, &desc)) && desc.Width > 0 && desc.Height > 0) {
                // The box is in texels and the record wants fractions of the texture: a left edge
                // of 64 in a texture 256 wide gives 0.25.
                glyph.textureLeft = static_cast<float>(box.left) / static_cast<float>(desc.Width);
                glyph.textureTop = static_cast<float>(box.top) / static_cast<float>(desc.Height);
                glyph.textureRight = static_cast<float>(box.right) / static_cast<float>(desc.Width);
                glyph.textureBottom = static_cast<float>(box.bottom) / static_cast<float>(desc.Height);
            }
        } else {
            glyph.hasImage = false;
        }
    }
    glyph.width = box.right - box.left;
    glyph.height = box.bottom - box.top;
    glyph.offsetX = cell.x;
    glyph.offsetY = cell.y;
    glyph.textureKey = reinterpret_cast<std::uintptr_t>(texture);
    glyph.lineHeight = lineHeight_;
    glyph.kerning = 0;
    RegisterTexture(glyph.textureKey, texture);
    // When a fallback was used, dc is the fallback's, and its line height replaces the primary
    // font's value set above. If measuring fails, the image size stands in for the extent.
    SIZE extent;
    if (GetTextExtentPoint32W(dc, &c, 1, &extent))
        glyph.lineHeight = extent.cy;
    else
        extent = SIZE{glyph.width, glyph.height};
    // The binary search relies on the table's order by first, then second character. lower_bound
    // may stop at the next larger pair, hence the equality check before the amount is used.
    if (previous != 0 && c != 0 && kerningPairs_) {
        const auto pair =
            std::lower_bound(kerningPairs_->begin(), kerningPairs_->end(), std::make_pair(previous, c),
                             [](const win32::FaceKerningPair& entry, const std::pair<WChar, WChar>& key) {
                                 return std::make_pair(entry.first, entry.second) < key;
                             });
        if (pair != kerningPairs_->end() && pair->first == previous && pair->second == c)
            glyph.kerning = pair->amount;
    }
    // The fraction is cut off: a width of 9 at a size factor of 1.5 advances by 13.
    glyph.advance = TruncateToInt(glyph.sizeFactor * static_cast<float>(extent.cx));
    return true;
}

// Both the glyph index and the face's Unicode ranges must have the character. The index is the
// cheap question and rules out most candidates of a fallback walk, so the range table (built
// and copied on every call) is only asked for a character the index already found.
bool qrNativeFontRenderer::HasGlyph(qrDXFont* font, WChar character) {
    if (!font || !font->GetFont()) return false;
    HDC dc = font->GetFont()->GetDC();
    WORD index = 0;
    const DWORD result = GetGlyphIndicesW(dc, &character, 1, &index, GGI_MARK_NONEXISTING_GLYPHS);
    if (result == GDI_ERROR || index == 0xFFFF) return false;
    const DWORD bytes = GetFontUnicodeRanges(dc, nullptr);
    if (bytes < sizeof(GLYPHSET)) return false;
    std::vector<unsigned char> storage(bytes);
    auto* set = reinterpret_cast<GLYPHSET*>(storage.data());
    GetFontUnicodeRanges(dc, set);
    for (DWORD i = 0; i < set->cRanges; ++i) {
        // Widened to 32 bits so that low plus count cannot wrap near 0xFFFF. A range starting at
        // 0x41 with 26 glyphs covers 0x41 to 0x5A.
        const std::uint32_t low = set->ranges[i].wcLow;
        if (low <= character && character < low + set->ranges[i].cGlyphs) return true;
    }
    return false;
}

qrDXFont* qrNativeFontRenderer::FindFallbackFont(const std::string& face, WChar character) {
    const auto key = std::make_pair(face, character);
    if (missing_.count(key)) return nullptr;
    qrDXFont* found = WalkFallbackFonts(face, character);
    if (!found) missing_.insert(key);
    return found;
}

qrDXFont* qrNativeFontRenderer::WalkFallbackFonts(const std::string& face, WChar character) {
    // The face that served the last missing character is tried ahead of the link order. Its name
    // outlives DeleteFallbackFonts, so it has to be looked up in the map and may be absent.
    if (!lastFallbackFace_.empty()) {
        const auto last = fallbacks_.find(lastFallbackFace_);
        if (last != fallbacks_.end() && HasGlyph(last->second, character)) return last->second;
    }
    // The face's own links, then the default face's unless the face already links to it; both
    // lists are kept by the catalog, so they are walked in place.
    const std::vector<std::string>& links = win32::LinkedFamilies(face);
    const auto tryAll = [&](const std::vector<std::string>& candidates) -> qrDXFont* {
        for (const std::string& candidate : candidates) {
            if (qrDXFont* font = GetFontForFace(candidate, character)) {
                lastFallbackFace_ = candidate;
                return font;
            }
        }
        return nullptr;
    };
    if (qrDXFont* font = tryAll(links)) return font;
    // The comparison is exact, which is why the constant is spelled in lower case like the
    // catalog's names.
    if (std::find(links.begin(), links.end(), kDefaultLinkedFace) != links.end()) return nullptr;
    return tryAll(win32::LinkedFamilies(kDefaultLinkedFace));
}

// `face` is one of the catalog's link names, which are lower case already.
qrDXFont* qrNativeFontRenderer::GetFontForFace(const std::string& face, WChar character) {
    const auto found = fallbacks_.find(face);
    if (found != fallbacks_.end()) return HasGlyph(found->second, character) ? found->second : nullptr;
    qrDXFont* font = qrDirectXDevice::Instance()->CreateFont(face, height_, bold_, italic_);
    if (!font) return nullptr;
    // Coverage can be asked only of a font that exists, so the font is made first. A rejected one
    // is deleted before it is registered, and the same face is made again if a later character
    // leads here.
    if (!HasGlyph(font, character)) {
        delete font;
        return nullptr;
    }
    font->AddObserver(this);
    fallbacks_[face] = font;
    return font;
}
