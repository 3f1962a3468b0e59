// Reading and writing the bitmap font tables.
#include "assets/qrBitmapFont.h"

#include "assets/qrAssetSceneHooks.h"
#include "core/qrXML.h"

// Moves a font's tables between its XML definition and ordered maps, and answers glyph and kerning
// lookups from those maps. Load reads the name and line metrics itself, then passes the same
// cursor to one loader per table; each loader leaves whatever child it entered, so the next one
// starts from the font element again. Save writes the tables back in key order.
bool qrBitmapFont::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    // Shorthand for page 0. LoadPages runs later, so a "page" with id 0 and a texture name
    // replaces this one.
    if (cursor->HasAttribute("texture")) pages_[0] = cursor->ReadString("texture", "");
    if (cursor->EnterChild("common")) {
        lineHeight_ = cursor->ReadInt("lineHeight", 0);
        base_ = cursor->ReadInt("base", 0);
        scaleWidth_ = cursor->ReadInt("scaleW", 0);
        scaleHeight_ = cursor->ReadInt("scaleH", 0);
        cursor->LeaveChild();
    }
    LoadPages(*cursor);
    LoadGlyphs(*cursor);
    LoadKernings(*cursor);
    return true;
}

void qrBitmapFont::LoadPages(qrXML& cursor) {
    if (!cursor.EnterChild("pages")) return;
    if (cursor.EnterChild("page")) {
        do {
            // Narrowed to 16 bits exactly as a glyph's page is, so the two still match: 65537
            // becomes 1 in both.
            const auto id = static_cast<std::uint16_t>(cursor.ReadInt("id", 0));
            const std::string texture = cursor.ReadString("texture", "");
            // A page without a texture name is skipped, so it cannot blank the one taken from the
            // font's own attribute.
            if (!texture.empty()) pages_[id] = texture;
        } while (cursor.NextSibling("page"));
        cursor.LeaveChild();
    }
    cursor.LeaveChild();
}

void qrBitmapFont::LoadGlyphs(qrXML& cursor) {
    if (!cursor.EnterChild("chars")) return;
    if (cursor.EnterChild("char")) {
        do {
            qrBitmapGlyph glyph;
            glyph.id = cursor.ReadInt("id", 0);
            glyph.x = cursor.ReadInt("x", 0);
            glyph.y = cursor.ReadInt("y", 0);
            glyph.width = cursor.ReadInt("width", 0);
            glyph.height = cursor.ReadInt("height", 0);
            glyph.xoffset = cursor.ReadInt("xoffset", 0);
            glyph.yoffset = cursor.ReadInt("yoffset", 0);
            glyph.xadvance = cursor.ReadInt("xadvance", 0);
            glyph.page = static_cast<std::uint16_t>(cursor.ReadInt("page", 0));
            // When an id is repeated, the last "char" read wins.
            glyphs_[glyph.id] = glyph;
        } while (cursor.NextSibling("char"));
        cursor.LeaveChild();
    }
    cursor.LeaveChild();
}

void qrBitmapFont::LoadKernings(qrXML& cursor) {
    // Reset before the lookup, so reloading from a definition without "kernings" leaves no old
    // pairs behind.
    kernings_.clear();
    hasKerning_ = false;
    if (!cursor.EnterChild("kernings")) return;
    // Set by the element itself, even one without pairs, so Save writes an empty "kernings" back.
    hasKerning_ = true;
    if (cursor.EnterChild("kerning")) {
        do {
            const int first = cursor.ReadInt("first", 0);
            const int second = cursor.ReadInt("second", 0);
            // Order matters in a pair: first 65, second 86, amount -2 makes GetKerning(65, 86)
            // return -2, while (86, 65) gives 0 unless listed separately.
            kernings_[first][second] = cursor.ReadInt("amount", 0);
        } while (cursor.NextSibling("kerning"));
        cursor.LeaveChild();
    }
    cursor.LeaveChild();
}

bool qrBitmapFont::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->AddChild("common");
    cursor->WriteInt("lineHeight", lineHeight_);
    cursor->WriteInt("base", base_);
    cursor->WriteInt("scaleW", scaleWidth_);
    cursor->WriteInt("scaleH", scaleHeight_);
    cursor->LeaveChild();

    cursor->AddChild("pages");
    // A page that came from the font's "texture" attribute is written here as an ordinary "page";
    // the attribute itself is not written.
    for (const auto& [id, texture] : pages_) {
        cursor->AddChild("page");
        cursor->WriteInt("id", id);
        cursor->WriteString("texture", texture);
        cursor->LeaveChild();
    }
    cursor->LeaveChild();

    cursor->AddChild("chars");
    for (const auto& [id, glyph] : glyphs_) {
        cursor->AddChild("char");
        cursor->WriteInt("id", glyph.id);
        cursor->WriteInt("xoffset", glyph.xoffset);
        cursor->WriteInt("yoffset", glyph.yoffset);
        cursor->WriteInt("x", glyph.x);
        cursor->WriteInt("y", glyph.y);
        cursor->WriteInt("width", glyph.width);
        cursor->WriteInt("height", glyph.height);
        cursor->WriteInt("xadvance", glyph.xadvance);
        cursor->WriteInt("page", glyph.page);
        cursor->LeaveChild();
    }
    cursor->LeaveChild();

    if (hasKerning_) {
        cursor->AddChild("kernings");
        for (const auto& [first, pairs] : kernings_) {
            for (const auto& [second, amount] : pairs) {
                cursor->AddChild("kerning");
                cursor->WriteInt("first", first);
                cursor->WriteInt("second", second);
                cursor->WriteInt("amount", amount);
                cursor->LeaveChild();
            }
        }
        cursor->LeaveChild();
    }
    return true;
}

qrObject* qrBitmapFont::CreatePreview() {
    const auto& create = AssetSceneHooks().createFontPreview;
    return create ? create(this) : nullptr;
}

const qrBitmapGlyph* qrBitmapFont::GetGlyph(int id) const {
    // The result points into the map, so it must not outlive the font, and a reload that reads the
    // same id changes the glyph behind it.
    const auto found = glyphs_.find(id);
    return found == glyphs_.end() ? nullptr : &found->second;
}

int qrBitmapFont::GetKerning(int first, int second) const {
    if (!hasKerning_) return 0;
    // Looked up with find at both levels, so asking about an unknown pair adds no empty rows to
    // the table.
    const auto pairs = kernings_.find(first);
    if (pairs == kernings_.end()) return 0;
    const auto amount = pairs->second.find(second);
    return amount == pairs->second.end() ? 0 : amount->second;
}
