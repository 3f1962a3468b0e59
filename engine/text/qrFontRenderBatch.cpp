// Vertex buffers of glyph batches: two triangles a glyph, colour by the glyph's markup and
// reveal alpha, the second texture coordinates unused.
#include "text/qrFontRenderBatch.h"

#include <cstring>

#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"

// The batch owns its buffer. It stops observing before the delete, so no notice from the buffer
// reaches a batch that is being destroyed.
qrFontRenderBatch::~qrFontRenderBatch() {
    if (vertexBuffer) {
        vertexBuffer->RemoveObserver(this);
        delete vertexBuffer;
    }
}

// Dropping the pointer here keeps the destructor and EnsureVertexBuffer from deleting a buffer
// that is already gone. Capacity falls to 0 with it, so the next dirty check with any glyphs makes
// a new one.
void qrFontRenderBatch::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource == vertexBuffer) {
        vertexBuffer = nullptr;
        vertexCapacity = 0;
    }
}

void qrFontRenderBatch::OnResourceRestored(qrHardwareResource* resource) {
    if (resource == vertexBuffer) dirty = true;
}

// Leaves the buffer and its capacity alone, so a regrouped batch can reuse them.
void qrFontRenderBatch::Clear() {
    glyphs.clear();
    glyphCount = 0;
}

void qrFontRenderBatch::EnsureVertexBuffer() {
    if (!dirty) return;
    dirty = false;
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    const unsigned needed = kVerticesPerGlyph * glyphCount;
    // Capacity is counted in vertices: 10 glyphs need 60, and a buffer made for 80 serves them
    // unchanged.
    if (!device->GetDevice() || vertexCapacity >= needed) return;
    if (vertexBuffer) {
        vertexBuffer->RemoveObserver(this);
        delete vertexBuffer;
        vertexBuffer = nullptr;
    }
    vertexBuffer = device->CreateVertexBuffer(needed);
    if (!vertexBuffer) {
        vertexCapacity = 0;
        return;
    }
    vertexBuffer->AddObserver(this);
    vertexCapacity = needed;
    // A new buffer leaves the flag set; the next call finds the capacity sufficient and only
    // clears it.
    dirty = true;
}

void qrFontRenderBatch::FillVertices(const qrColor& color) {
    if (!vertexBuffer) return;
    qrDeviceVertex* vertices = nullptr;
    const unsigned count = vertexBuffer->Lock(&vertices);
    if (count == 0 || !vertices) return;
    // Zeroing fills the vertex fields that the corners below do not set, and any vertices past the
    // last glyph.
    std::memset(static_cast<void*>(vertices), 0, sizeof(qrDeviceVertex) * count);
    const D3DCOLOR plain = color.ToARGB();
    unsigned at = 0;
    for (const qrGlyph* glyph : glyphs) {
        if (at + kVerticesPerGlyph > count) break;
        D3DCOLOR argb = plain;
        // A glyph takes its own colour when a tag chose one or its reveal alpha is below 1. The
        // renderer's alpha still fades it: an own alpha byte of 128 under a tint alpha of 0.5
        // comes to 64.
        if (!glyph->usesDefaultColor || glyph->color.a < 1.0f) {
            const std::uint32_t own = glyph->color.ToARGB();
            // The tint's alpha comes from content and may lie anywhere: packed as ToARGB packs.
            const std::uint32_t alpha = qrColor::SaturatedByte(static_cast<float>(own >> 24) * color.a);
            argb = (own & 0x00FFFFFFu) | (alpha << 24);
        }
        const auto corner = [&](float x, float y, float u, float v) {
            qrDeviceVertex& vertex = vertices[at++];
            vertex.x = x;
            vertex.y = y;
            vertex.color = argb;
            vertex.u = u;
            vertex.v = v;
        };
        // The two triangles share the diagonal from bottom left to top right, whose corners are
        // written twice.
        corner(glyph->left, glyph->top, glyph->textureLeft, glyph->textureTop);
        corner(glyph->left, glyph->bottom, glyph->textureLeft, glyph->textureBottom);
        corner(glyph->right, glyph->top, glyph->textureRight, glyph->textureTop);
        corner(glyph->right, glyph->top, glyph->textureRight, glyph->textureTop);
        corner(glyph->left, glyph->bottom, glyph->textureLeft, glyph->textureBottom);
        corner(glyph->right, glyph->bottom, glyph->textureRight, glyph->textureBottom);
    }
    vertexBuffer->Unlock();
}

void qrFontRenderBatch::Draw(IDirect3DDevice9* device) {
    // A batch whose texture is missing would draw solid boxes: it is left out.
    if (!vertexBuffer || glyphCount == 0 || !texture) return;
    device->SetTexture(0, texture);
    if (!vertexBuffer->Bind(device)) return;
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2 * glyphCount);
}
