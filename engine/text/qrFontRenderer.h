// The common part of the two font renderers: turns one text (UTF-16, with colour and size
// markup in square brackets) into glyph records, asks the font for each glyph's image and
// metrics, breaks lines at the wrap width, aligns them, limits them to the wrap height, and
// builds and draws the quads in one batch per glyph texture. The bitmap renderer takes glyphs
// from a bitmap font asset, the native renderer from an installed font.
//
// Markup: [#rrggbb], [#aarrggbb], [color=rrggbb] and [color=aarrggbb] push a colour, [size=f]
// pushes a size factor, a tag beginning with "/" pops the last push; anything else in brackets
// is text. One glyph per UTF-16 code unit.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/qrColor.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/WideString.h"
#include "text/qrFontRenderBatch.h"
#include "text/qrGlyph.h"

class qrFontRenderer {
public:
    qrFontRenderer() = default;
    virtual ~qrFontRenderer() = default;
    qrFontRenderer(const qrFontRenderer&) = delete;
    qrFontRenderer& operator=(const qrFontRenderer&) = delete;

    // Lays out a new text (NUL code units are skipped).
    void SetText(const WString& text);
    // Wraps and lays out the existing glyph records again (after a size change); the batches
    // are regrouped only when the number of laid-out glyphs changed.
    void Reflow();
    // The largest scale x right and scale x bottom over the laid-out glyphs (0, 0 when none).
    void GetExtent(float& width, float& height) const;

    void SetWrapWidth(int width) { wrapWidth_ = width < 0 ? 0u : static_cast<unsigned>(width); }
    void SetWrapHeight(int height) { wrapHeight_ = height < 0 ? 0u : static_cast<unsigned>(height); }
    unsigned GetWrapWidth() const { return wrapWidth_; }
    unsigned GetWrapHeight() const { return wrapHeight_; }
    void SetHorizontalAlignment(int alignment) { horizontalAlignment_ = alignment; }
    void SetVerticalAlignment(int alignment) { verticalAlignment_ = alignment; }
    // Values not above 0.001 are stored as 0.001.
    void SetScale(float scale) { scale_ = scale > 0.001f ? scale : 0.001f; }
    float GetScale() const { return scale_; }
    void SetColor(const qrColor& color) { color_ = color; }
    const qrColor& GetColor() const { return color_; }

    // Writes the vertices of every batch (buffers made or grown first).
    void BuildVertices();
    // Draws every batch under the device's world transform scaled by the renderer's scale.
    void Draw(IDirect3DDevice9* device);
    void RegisterTexture(std::uintptr_t key, IDirect3DTexture9* texture);

    // Lays the stored text out again with what the font gives now (after a device reset).
    virtual void Rebuild() {}

    const WString& GetText() const { return text_; }
    std::vector<qrGlyph>& GetGlyphs() { return glyphs_; }
    const std::vector<qrGlyph>& GetGlyphs() const { return glyphs_; }
    unsigned GetGlyphCount() const { return glyphCount_; }
    unsigned GetLaidOutCount() const { return laidOutCount_; }
    const std::set<unsigned>& GetLineBreaks() const { return lineBreaks_; }
    const std::map<std::uintptr_t, qrFontRenderBatch>& GetBatches() const { return batches_; }

protected:
    virtual void LoadKerningPairs(std::vector<qrGlyph>& glyphs) { (void)glyphs; }
    // Fills the record's image and metrics; false when the font cannot answer.
    virtual bool GetGlyph(qrGlyph& glyph, WChar previous) = 0;
    virtual void FreeKerningPairs(std::vector<qrGlyph>& glyphs) { (void)glyphs; }
    // The glyph textures are about to be forgotten (a new text, or the font went away).
    virtual void ReleaseTextures() {}
    // Forgets the glyph records, batches and textures (the text stays): nothing is drawn
    // until the text is laid out again. Used when the font the records point into goes away.
    void ClearLayout();

    WString text_;

private:
    void ParseMarkup();
    // Applies the tag starting at the "[" at `at`; false when it is no tag.
    // `close` is the first "]" after the last tag looked at (npos once none is left); it moves on
    // as the tags do, so a tag that applies ends at it.
    bool ApplyTag(std::size_t at, std::vector<qrTextStyle>& styles, std::size_t& close) const;
    void Wrap();
    void LayOut();
    void Regroup();

    std::vector<qrGlyph> glyphs_;
    unsigned glyphCount_ = 0;
    std::map<std::uintptr_t, qrFontRenderBatch> batches_;
    std::map<std::uintptr_t, IDirect3DTexture9*> glyphTextures_;
    unsigned wrapWidth_ = 0;
    unsigned wrapHeight_ = 0;
    int horizontalAlignment_ = 0;
    int verticalAlignment_ = 0;
    unsigned laidOutCount_ = 0;
    std::set<unsigned> lineBreaks_;
    qrColor color_{1.0f, 1.0f, 1.0f, 1.0f};
    float scale_ = 1.0f;
};
