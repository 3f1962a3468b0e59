// The "Font" asset: a font drawn from pictures, in the layout of the common bitmap-font
// description (line metrics, one texture asset per page, a rectangle and placement per glyph,
// kerning pairs) written in the catalog's XML. It holds only the tables; the bitmap text
// renderer asks the asset manager for the page textures by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "assets/qrResource.h"

struct qrBitmapGlyph {
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
    std::uint16_t page = 0;
};

class qrBitmapFont : public qrResource {
public:
    static qrResource* Create() { return new qrBitmapFont(); }

    std::string GetTypeName() const override { return "Font"; }
    // Fails only for a null cursor; missing parts leave their tables empty.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    qrObject* CreatePreview() override;

    // Null when the font has no glyph of that id.
    const qrBitmapGlyph* GetGlyph(int id) const;
    // 0 without kerning or without that pair.
    int GetKerning(int first, int second) const;

    bool HasKerning() const { return hasKerning_; }
    int GetLineHeight() const { return lineHeight_; }
    int GetBase() const { return base_; }
    int GetScaleWidth() const { return scaleWidth_; }
    int GetScaleHeight() const { return scaleHeight_; }
    const std::map<std::uint16_t, std::string>& GetPages() const { return pages_; }
    const std::map<int, qrBitmapGlyph>& GetGlyphs() const { return glyphs_; }

private:
    void LoadPages(qrXML& cursor);
    void LoadGlyphs(qrXML& cursor);
    void LoadKernings(qrXML& cursor);

    bool hasKerning_ = false;
    int lineHeight_ = 0;
    int base_ = 0;
    int scaleWidth_ = 0;
    int scaleHeight_ = 0;
    std::map<int, qrBitmapGlyph> glyphs_;
    std::map<std::uint16_t, std::string> pages_;
    std::map<int, std::map<int, int>> kernings_;
};
