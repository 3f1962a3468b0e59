// Borders: the nine-part geometry and its XML.
#include "scene/objects/qrBorder.h"

#include <algorithm>

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"

// Draws a texture as a frame that keeps its corners undistorted at any object size. UpdateGeometry
// takes one corner size, then has BuildRow fill the top, middle and bottom strips of the shared
// vertex buffer, and DrawSelf issues those strips from the same offsets 0, 8 and 16, so both must
// change together. Loading and resizing only invalidate, since the vertices hold the object's size
// in pixels.
qrBorder::qrBorder(qrObject* parent, std::string name) : qrImage(parent, std::move(name)) {
    SetEditingFlags(kEditEdgeHandles);
}

// A 64x32 texture on a 200x40 object gives min(32, 100) = 32 and min(16, 20) = 16, so the corner
// is 16. The cap at half the object keeps opposite corners from overlapping; without a texture the
// corner is 0.
float qrBorder::GetCornerSize() const {
    float cornerX = texture_ ? texture_->GetWidth() / 2.0f : 0.0f;
    float cornerY = texture_ ? texture_->GetHeight() / 2.0f : 0.0f;
    cornerX = std::min(cornerX, size_.x / 2.0f);
    cornerY = std::min(cornerY, size_.y / 2.0f);
    return std::min(cornerX, cornerY);
}

void qrBorder::BuildRow(unsigned first, float top, float height, float vTop, float vBottom, const qrRectF& uv,
                        float corner) {
    const float um = (uv.left + uv.right) / 2.0f;
    // With width 200 and corner 16 the columns stand at 0, 16, 184 and 200; the two inner ones
    // share um, so one texel column is stretched between them.
    const float xs[4] = {0.0f, corner, size_.x - corner, size_.x};
    const float us[4] = {uv.left, um, um, uv.right};
    for (unsigned column = 0; column < 4; ++column) {
        for (unsigned edge = 0; edge < 2; ++edge) {
            qrGeometryVertex* vertex = geometry_.GetVertex(first + 2 * column + edge);
            if (!vertex) return;
            vertex->x = xs[column];
            vertex->y = edge == 0 ? top : top + height;
            vertex->u = us[column];
            vertex->v = edge == 0 ? vTop : vBottom;
            vertex->autoUV = false;
        }
    }
}

void qrBorder::UpdateGeometry() {
    const float corner = GetCornerSize();
    qrRectF uv;
    GetUVRect(uv);
    geometry_.Create(24, true);
    geometry_.SetColor(color_);
    const float vm = (uv.top + uv.bottom) / 2.0f;
    BuildRow(0, 0.0f, corner, uv.top, vm, uv, corner);
    BuildRow(8, corner, size_.y - 2.0f * corner, vm, vm, uv, corner);
    BuildRow(16, size_.y - corner, corner, vm, uv.bottom, uv, corner);
    geometry_.MarkDirty();
}

void qrBorder::DrawSelf() {
    if (!geometry_.Bind()) return;
    // Eight vertices in a strip make six triangles, two for each of the three cells in a row.
    for (unsigned first : {0u, 8u, 16u})
        geometry_.DrawPrimitives(D3DPT_TRIANGLESTRIP, first, 6);
}

void qrBorder::OnResized(const qrVector2& size) {
    qrImage::OnResized(size);
    Invalidate();
}

bool qrBorder::Load(qrXML* cursor) {
    if (!cursor) return false;
    qrFlipable::Load(cursor);
    textureName_ = cursor->ReadString("texture", "");
    auto* texture = dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", textureName_));
    if (!texture) {
        qrDebug::Instance()->Error("Failed to load texture resource: %s", textureName_.c_str());
        return false;
    }
    SetTexture(texture);
    if (sizeUnset_)
        SetSizeXY(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    Invalidate();
    return true;
}

bool qrBorder::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    if (texture_) cursor->WriteString("texture", texture_->GetName());
    qrFlipable::Save(cursor, flags);
    return true;
}
