// Markup, line breaking, placement and batching of glyph quads. Positions are whole pixels in
// layout space (before the renderer's scale); the scale is applied when drawing.
#include "text/qrFontRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/StringUtils.h"
#include "core/TextConversion.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/win32/CRuntime.h"

namespace {

int HexOf(const WString& text, std::size_t from, std::size_t count) {
    return HexToInt(WideToUtf8(text.substr(from, count)));
}

// Font numbers and size factors come from content: conversions saturate at the int range and
// sums of them are taken wide.
int Ceil(float value) {
    return TruncateToInt(std::ceil(value));
}

int Sum(double a, double b) {
    return TruncateToInt(a + b);
}

} // namespace

// The order matters: textures of the old text are released and forgotten before GetGlyph registers
// new ones, metrics must exist before Wrap and LayOut add up advances, and Regroup comes last
// because it needs the laid-out count. Until then the batches still point at the old glyph
// records.
void qrFontRenderer::SetText(const WString& text) {
    text_ = text;
    ReleaseTextures();
    glyphs_.clear();
    glyphs_.reserve(text.size());
    glyphCount_ = 0;
    glyphTextures_.clear();
    lineBreaks_.clear();

    ParseMarkup();
    LoadKerningPairs(glyphs_);
    WChar previous = 0;
    for (qrGlyph& glyph : glyphs_) {
        // The result is not needed here: a glyph the font cannot answer for keeps its default
        // metrics and its place, so glyph indexes stay in step.
        GetGlyph(glyph, previous);
        previous = glyph.character;
    }
    FreeKerningPairs(glyphs_);
    if (wrapWidth_ > 0) Wrap();
    LayOut();
    Regroup();
}

// Turns text_ into glyph records, keeping a stack of styles whose first entry is never popped. In
// "a[size=2]b[/]c" the tag at 1 closes at 8, so b gets factor 2; the "[/]" pops that, and c is
// back at 1.
void qrFontRenderer::ParseMarkup() {
    std::vector<qrTextStyle> styles(1);
    styles.front().color = qrColor(color_.r, color_.g, color_.b, 1.0f);
    std::size_t close = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const WChar c = text_[i];
        if (c == u'[' && ApplyTag(i, styles, close)) {
            i = close; // the markup goes on after the tag's "]"
            continue;
        }
        // Zero is kept free to mean "no previous character" when kerning is asked for.
        if (c == 0) continue;
        qrGlyph glyph;
        glyph.character = c;
        glyph.color = styles.back().color;
        glyph.sizeFactor = styles.back().sizeFactor;
        glyph.usesDefaultColor = !styles.back().explicitColor;
        glyphs_.push_back(glyph);
        ++glyphCount_;
    }
}

// The "]" a tag ends at is looked for once for every tag before it, and a tag is copied only as
// far as any the markup knows reads it: a text of many "[" costs what its length does, where
// looking for the "]" and copying up to it at each one took minutes for a few hundred thousand.
bool qrFontRenderer::ApplyTag(std::size_t at, std::vector<qrTextStyle>& styles, std::size_t& close) const {
    // The search is repeated only once the known "]" lies behind this tag. In "[[#ff0000]" the
    // first "[" finds the "]" at 9 and is text; the second reuses that 9 and sets red.
    if (close != WString::npos && close <= at) close = text_.find(u']', at + 1);
    if (close == WString::npos || close == at + 1) return false;
    const std::size_t length = close - at - 1;
    // Longer ones than this are closing tags, of which only the "/" counts, and sizes, whose
    // number is read from its start.
    constexpr std::size_t kLongestRead = 64;
    WString tag = text_.substr(at + 1, std::min(length, kLongestRead));
    ToLowerW(tag);
    // A new style starts as a copy of the current one, so a size tag inside a colour tag keeps the
    // colour.
    qrTextStyle style = styles.back();
    if (length == 7 && tag[0] == u'#') {
        // Six digits carry no alpha, so the colour is made opaque.
        style.color = qrColor(0xFF000000u | static_cast<std::uint32_t>(HexOf(tag, 1, 6)));
        style.explicitColor = true;
    } else if (length == 12 && tag.starts_with(u"color=")) {
        style.color = qrColor(0xFF000000u | static_cast<std::uint32_t>(HexOf(tag, 6, 6)));
        style.explicitColor = true;
    } else if (length == 9 && tag[0] == u'#') {
        style.color = qrColor(static_cast<std::uint32_t>(HexOf(tag, 1, 8)));
        style.explicitColor = true;
    } else if (length == 14 && tag.starts_with(u"color=")) {
        style.color = qrColor(static_cast<std::uint32_t>(HexOf(tag, 6, 8)));
        style.explicitColor = true;
    } else if (length > 5 && tag.starts_with(u"size=")) {
        const float factor = static_cast<float>(win32::atof(WideToUtf8(tag.substr(5)).c_str()));
        // The factor is kept above zero, so a size of 0 or less shrinks the glyphs to almost
        // nothing instead of flipping them.
        style.sizeFactor = factor <= 0.0f ? 0.001f : factor;
    } else if (tag[0] == u'/' && styles.size() > 1) {
        // The name after the "/" is not compared, so "[/size]" also ends a colour if that was
        // pushed last. With nothing pushed, the tag fails and is shown as text.
        styles.pop_back();
        return true;
    } else {
        return false;
    }
    styles.push_back(style);
    return true;
}

// Reuses the metrics GetGlyph stored and does not ask the font again. Batches point at the glyph
// records, so moved quads need no regrouping, and membership changes only with the number of
// glyphs laid out. The new positions reach the vertex buffers at the next BuildVertices.
void qrFontRenderer::Reflow() {
    const unsigned before = laidOutCount_;
    lineBreaks_.clear();
    if (wrapWidth_ > 0) Wrap();
    LayOut();
    if (laidOutCount_ != before) Regroup();
}

// Words break at spaces and tabs (the space stays at the end of its line); only the first
// word of a line, when it alone is wider than the line, is broken between characters.
void qrFontRenderer::Wrap() {
    // The wrap width is given after scaling and advances before it: 300 at scale 2 leaves 150 for
    // a line.
    const int width = Ceil(static_cast<float>(wrapWidth_) / scale_);
    lineBreaks_.clear();
    // A wide sum, as many large advances could pass the int range.
    long long line = 0;
    bool afterSpace = false;
    const auto isBlank = [](WChar c) { return c == u' ' || c == u'\t'; };
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        const qrGlyph& glyph = glyphs_[i];
        if (glyph.character == u'\n') {
            line = 0;
            afterSpace = false;
            continue;
        }
        line += glyph.advance;
        // With a width of 35 and advances of 10, "abcdef" reaches 40 at d, so the break is stored
        // at index 2, the last glyph of the line, and d starts the next line with 10. The test on
        // i keeps i - 1 from wrapping around, and a single glyph wider than the line still gets a
        // place.
        if (!afterSpace && line > width && i > 0) {
            lineBreaks_.insert(static_cast<unsigned>(i - 1));
            line = glyph.advance;
            afterSpace = false;
        } else if (isBlank(glyph.character)) {
            afterSpace = true;
            long long word = 0;
            // Looks ahead over the next word to decide at the blank whether it fits. In "ab cd",
            // with width 35 and advances of 10, the line stands at 30 and the word adds 20, so the
            // line ends at the blank.
            for (std::size_t j = i + 1;
                 j < glyphs_.size() && !isBlank(glyphs_[j].character) && glyphs_[j].character != u'\n'; ++j)
                word += glyphs_[j].advance;
            if (line + word > width) {
                lineBreaks_.insert(static_cast<unsigned>(i));
                line = 0;
                afterSpace = false;
            }
        }
    }
}

// Places glyphs from a pen position and finishes each line when its last glyph is reached, since
// alignment and baseline need the whole line. It stops at the wrap height; laidOutCount_ then
// tells Regroup, GetExtent and the vertical alignment how many leading glyphs count.
void qrFontRenderer::LayOut() {
    const float width = static_cast<float>(wrapWidth_) / scale_;
    const float height = static_cast<float>(wrapHeight_) / scale_;
    int penX = 0;
    int penY = 0;
    std::size_t lineStart = 0;
    laidOutCount_ = 0;
    unsigned lineHeight = 0;
    float lowest = -std::numeric_limits<float>::infinity(); // for the vertical alignment
    const std::size_t count = glyphs_.size();
    for (std::size_t i = 0; i < count; ++i) {
        qrGlyph& glyph = glyphs_[i];
        const float factor = glyph.sizeFactor > 0.0f ? glyph.sizeFactor : 0.0f;
        const int scaledHeight = TruncateToInt(static_cast<float>(glyph.lineHeight) * factor);
        // A line feed takes part too, so an empty line gets the height of its own feed.
        lineHeight = std::max(lineHeight, static_cast<unsigned>(std::max(scaledHeight, 0)));
        const int left = Sum(Ceil(static_cast<float>(glyph.offsetX) * factor), penX);
        const int top = Sum(Ceil(static_cast<float>(glyph.offsetY) * factor), penY);
        const int right = Ceil(static_cast<float>(glyph.width) * factor + static_cast<float>(left));
        const int bottom = Ceil(static_cast<float>(glyph.height) * factor + static_cast<float>(top));
        const int kerning = Ceil(static_cast<float>(glyph.kerning) * factor);
        // Kerning moves both edges, so the quad keeps its width.
        glyph.left = static_cast<float>(Sum(left, kerning));
        glyph.right = static_cast<float>(Sum(right, kerning));
        glyph.top = static_cast<float>(top);
        glyph.bottom = static_cast<float>(bottom);
        penX = Sum(penX, glyph.advance);

        const bool lineFeed = glyph.character == u'\n';
        const bool lineEnd = lineFeed || lineBreaks_.count(static_cast<unsigned>(i)) || i + 1 == count;
        if (!lineEnd) {
            lowest = std::max(lowest, glyph.bottom);
            ++laidOutCount_;
            continue;
        }
        // The end is exclusive and leaves out a line feed, which is therefore neither aligned nor
        // shifted.
        const std::size_t end = lineFeed ? i : i + 1;
        if ((horizontalAlignment_ == 1 || horizontalAlignment_ == 2)) {
            long long used = 0;
            for (std::size_t j = lineStart; j < end; ++j)
                used += glyphs_[j].advance;
            // A line wider than the wrap width stays at the left edge. With width 150 and 101
            // used, the room is 49: centring moves the line by 24, right alignment by 49.
            if (width > static_cast<float>(used)) {
                const float room = width - static_cast<float>(used);
                const float dx = std::floor(horizontalAlignment_ == 1 ? room * 0.5f : room);
                for (std::size_t j = lineStart; j < end; ++j) {
                    glyphs_[j].left += dx;
                    glyphs_[j].right += dx;
                }
            }
        }
        // Smaller glyphs sit lower, towards the baseline of the line's tallest ones.
        const int lastHeight = glyph.lineHeight;
        // For a line height of 40 and a last glyph whose unscaled height is 20, size 1 glyphs move
        // down by (40 - 20) * 0.8 = 16 and size 2 glyphs by 0.
        for (std::size_t j = lineStart; j < end; ++j) {
            const float dy = std::floor(
                (static_cast<float>(lineHeight) - glyphs_[j].sizeFactor * static_cast<float>(lastHeight)) *
                0.8f);
            glyphs_[j].top += dy;
            glyphs_[j].bottom += dy;
        }
        lowest = std::max(lowest, glyph.bottom);
        penX = 0;
        lineStart = end + (lineFeed ? 1 : 0);
        penY = Sum(penY, lineHeight);
        // Tests whether another line like this one would still fit. At height 50 with lines of 20,
        // the first ends at 20 and 40 fits; after the second, 60 does not, so two are kept. The
        // first line is laid out whatever the height.
        if (height > 0.0f &&
            static_cast<float>(Sum(penY, TruncateToInt(static_cast<float>(lastHeight) * factor))) > height) {
            laidOutCount_ = static_cast<unsigned>(i + 1);
            break;
        }
        lineHeight = 0;
        ++laidOutCount_;
    }
    if (height <= 0.0f || laidOutCount_ == 0 || (verticalAlignment_ != 1 && verticalAlignment_ != 2)) return;
    // With height 50 and the lowest edge at 38, centring moves the text down by 6 and bottom
    // alignment by 12. Text taller than the height gets a negative shift.
    const float dy = std::floor(verticalAlignment_ == 1 ? height * 0.5f - lowest * 0.5f : height - lowest);
    for (unsigned i = 0; i < laidOutCount_; ++i) {
        glyphs_[i].top += dy;
        glyphs_[i].bottom += dy;
    }
}

// Batches keep their vertex buffers across texts while their texture key stays in use.
void qrFontRenderer::Regroup() {
    for (auto& [key, batch] : batches_)
        batch.Clear();
    for (unsigned i = 0; i < laidOutCount_ && i < glyphs_.size(); ++i) {
        qrGlyph& glyph = glyphs_[i];
        // Glyphs without an image, such as characters the font lacks, take up room in the line but
        // draw nothing.
        if (!glyph.hasImage) continue;
        qrFontRenderBatch& batch = batches_[glyph.textureKey];
        batch.glyphs.push_back(&glyph);
        ++batch.glyphCount;
    }
    for (auto it = batches_.begin(); it != batches_.end();) {
        // Erasing a batch also deletes its vertex buffer.
        if (it->second.glyphCount == 0) {
            it = batches_.erase(it);
            continue;
        }
        const auto texture = glyphTextures_.find(it->first);
        // A null texture keeps the batch but makes its Draw do nothing.
        it->second.texture = texture == glyphTextures_.end() ? nullptr : texture->second;
        it->second.dirty = true;
        ++it;
    }
}

// Batches point into glyphs_ and at textures whose uses are given back here, so all of them are
// dropped together.
void qrFontRenderer::ClearLayout() {
    ReleaseTextures();
    batches_.clear();
    glyphTextures_.clear();
    glyphs_.clear();
    glyphCount_ = 0;
    laidOutCount_ = 0;
    lineBreaks_.clear();
}

// Measures from the layout origin, not from the leftmost glyph, so a shift from alignment counts:
// a right edge at 24 with scale 2 gives 48.
void qrFontRenderer::GetExtent(float& width, float& height) const {
    width = 0.0f;
    height = 0.0f;
    if (laidOutCount_ == 0) return;
    float right = -std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();
    for (unsigned i = 0; i < laidOutCount_ && i < glyphs_.size(); ++i) {
        right = std::max(right, scale_ * glyphs_[i].right);
        bottom = std::max(bottom, scale_ * glyphs_[i].bottom);
    }
    width = right;
    height = bottom;
}

// Regroup copies the pointer into the batch, so a texture registered later is seen only at the
// next Regroup.
void qrFontRenderer::RegisterTexture(std::uintptr_t key, IDirect3DTexture9* texture) {
    glyphTextures_[key] = texture;
}

// Colour and positions are baked into the vertices, so a change of either shows only after this
// runs again. Buffers come first because filling needs one to write to.
void qrFontRenderer::BuildVertices() {
    for (auto& [key, batch] : batches_) {
        batch.EnsureVertexBuffer();
        batch.FillVertices(color_);
    }
}

void qrFontRenderer::Draw(IDirect3DDevice9* device) {
    if (!device) return;
    D3DXMATRIX saved;
    device->GetTransform(D3DTS_WORLD, &saved);
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, scale_, scale_, 1.0f);
    // The scale stands on the left, so it applies to layout space before the world transform and
    // leaves the text's own position unscaled.
    const D3DXMATRIX world = scaling * saved;
    device->SetTransform(D3DTS_WORLD, &world);
    for (auto& [key, batch] : batches_)
        batch.Draw(device);
    // The caller's transform is put back, so later drawing is not scaled.
    device->SetTransform(D3DTS_WORLD, &saved);
}
