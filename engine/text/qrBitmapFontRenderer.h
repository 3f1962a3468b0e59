// The font renderer of bitmap font assets: glyph rectangles on the font's page textures, the
// font's kerning added to the advance. It holds a use of every page texture its glyphs are
// drawn from, so a purge of unused assets cannot free a page while it is shown; the owner
// holds the font asset's use.
#pragma once

#include <cstdint>
#include <map>

#include "text/qrFontRenderer.h"

class qrBitmapFont;
class qrTexture;

class qrBitmapFontRenderer : public qrFontRenderer {
public:
    qrBitmapFontRenderer() = default;
    ~qrBitmapFontRenderer() override;

    // Stores the font (no layout). Null forgets the font and the glyphs laid out with it.
    void SetFont(qrBitmapFont* font);
    qrBitmapFont* GetFont() const { return font_; }
    // Lays the stored text out again, looking the page textures up anew.
    void Rebuild() override;

protected:
    bool GetGlyph(qrGlyph& glyph, WChar previous) override;
    void ReleaseTextures() override;

private:
    // Takes a use of the page's texture and registers it, once per page and text.
    void HoldPage(std::uint16_t page);

    qrBitmapFont* font_ = nullptr;
    std::map<std::uint16_t, qrTexture*> pages_; // held uses (null: the asset cannot be had)
};
