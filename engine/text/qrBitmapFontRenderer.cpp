// Glyphs of a bitmap font: the glyph's rectangle on its page, placed by the font's offsets.
// Page textures come from the asset manager by name, looked up anew for every text.
#include "text/qrBitmapFontRenderer.h"

#include "assets/qrAssetManager.h"
#include "assets/qrBitmapFont.h"
#include "assets/qrTexture.h"
#include "core/StringUtils.h"

qrBitmapFontRenderer::~qrBitmapFontRenderer() {
    ReleaseTextures();
}

void qrBitmapFontRenderer::SetFont(qrBitmapFont* font) {
    font_ = font;
    if (!font) ClearLayout();
}

void qrBitmapFontRenderer::Rebuild() {
    SetText(text_);
}

void qrBitmapFontRenderer::ReleaseTextures() {
    if (qrAssetManager::Exists())
        for (auto& [page, texture] : pages_)
            if (texture) qrAssetManager::Instance()->ReleaseRef(texture);
    pages_.clear();
}

// The first glyph of a page takes the use of its texture and registers it for the batches; the
// glyphs after it find the page held and need nothing more.
void qrBitmapFontRenderer::HoldPage(std::uint16_t page) {
    if (pages_.count(page)) return;
    const auto& names = font_->GetPages();
    const auto name = names.find(page);
    qrTexture* texture = nullptr;
    if (name != names.end()) {
        texture = dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", name->second));
        if (texture) qrAssetManager::Instance()->AddRef(texture);
        RegisterTexture(page, texture ? texture->GetD3DTexture() : nullptr);
    }
    pages_.emplace(page, texture);
}

bool qrBitmapFontRenderer::GetGlyph(qrGlyph& glyph, WChar previous) {
    if (!font_) return false;
    const qrBitmapGlyph* image = font_->GetGlyph(glyph.character);
    glyph.lineHeight = font_->GetLineHeight();
    if (!image) return true;
    glyph.hasImage = true;
    glyph.offsetX = image->xoffset;
    glyph.offsetY = image->yoffset;
    glyph.textureKey = image->page;
    const float pageWidth = static_cast<float>(font_->GetScaleWidth());
    const float pageHeight = static_cast<float>(font_->GetScaleHeight());
    if (pageWidth > 0.0f && pageHeight > 0.0f) {
        glyph.textureLeft = static_cast<float>(image->x) / pageWidth;
        glyph.textureTop = static_cast<float>(image->y) / pageHeight;
        // Sums of the font's numbers are taken wide: a font file may hold any int.
        glyph.textureRight = static_cast<float>(static_cast<double>(image->x) + image->width) / pageWidth;
        glyph.textureBottom = static_cast<float>(static_cast<double>(image->y) + image->height) / pageHeight;
    }
    if (previous != 0) glyph.kerning = font_->GetKerning(previous, glyph.character);
    glyph.advance = TruncateToInt(static_cast<float>(static_cast<double>(image->xadvance) + glyph.kerning) *
                                  glyph.sizeFactor);
    glyph.width = image->width;
    glyph.height = image->height;
    HoldPage(image->page);
    return true;
}
