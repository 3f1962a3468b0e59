// The glyphs of one text that share a glyph texture, with the vertex buffer that draws them
// (six vertices a glyph). The buffer is only grown, and kept while the batch lives; a reset
// marks the batch dirty so its buffer is checked and refilled.
#pragma once

#include <vector>

#include "core/qrColor.h"
#include "platform/d3d9/d3d9.h"
#include "render/qrHardwareResource.h"
#include "text/qrGlyph.h"

class qrDXVertexBuffer;

class qrFontRenderBatch : public qrObserver<qrHardwareResource> {
public:
    // A glyph is drawn as two triangles of its own.
    static constexpr unsigned kVerticesPerGlyph = 6;

    qrFontRenderBatch() = default;
    ~qrFontRenderBatch() override;
    qrFontRenderBatch(const qrFontRenderBatch&) = delete;
    qrFontRenderBatch& operator=(const qrFontRenderBatch&) = delete;

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

    // When dirty: a buffer for every glyph (made anew when the one held is too small).
    void EnsureVertexBuffer();
    // Writes the glyphs' quads; `color` is the renderer's colour.
    void FillVertices(const qrColor& color);
    // Draws the glyphs with the texture; nothing without a buffer, glyphs or texture.
    void Draw(IDirect3DDevice9* device);
    void Clear();

    std::vector<qrGlyph*> glyphs; // into the renderer's glyph vector, in glyph order
    IDirect3DTexture9* texture = nullptr;
    qrDXVertexBuffer* vertexBuffer = nullptr;
    unsigned glyphCount = 0;
    bool dirty = true;
    unsigned vertexCapacity = 0;
};
