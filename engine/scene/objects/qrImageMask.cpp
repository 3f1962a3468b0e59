// The image mask's XML and its texture coordinates.
#include "scene/objects/qrImageMask.h"

#include <cmath>
#include <utility>

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/StringUtils.h"
#include "core/qrXML.h"

// Resolves a mask's texture and works out the coordinates that lay it over the image. Load and
// ChangeTexture both replace the texture through SetTexture, so one use is held at a time, and
// this destructor gives it back if the asset manager still exists. The coordinates are kept in
// uvRect, and noMask can put the mask out of use even while a texture is held.
qrImageMask::~qrImageMask() {
    if (texture && qrAssetManager::Exists()) qrAssetManager::Instance()->ReleaseRef(texture);
}

void qrImageMask::SetTexture(qrTexture* newTexture) {
    qrAssetManager* assets = qrAssetManager::Instance();
    // The new use is added before the old one is released, so setting the texture already held
    // can't drop its last use in between.
    assets->AddRef(newTexture);
    assets->ReleaseRef(texture);
    texture = newTexture;
}

void qrImageMask::ChangeTexture(const std::string& name) {
    auto* found = qrAssetManager::Exists()
                      ? dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", name))
                      : nullptr;
    SetTexture(found);
    textureName = found ? name : std::string();
    UpdateTexCoords();
}

void qrImageMask::UpdateTexCoords() {
    if (!texture) {
        noMask = true;
        return;
    }
    noMask = false;
    const float w = static_cast<float>(texture->GetActualWidth());
    const float h = static_cast<float>(texture->GetActualHeight());
    if (pixelRect.left == 0 && pixelRect.top == 0 && pixelRect.right == 0 && pixelRect.bottom == 0) {
        uvRect = {0.5f / w, 0.5f / h, (1.0f - 0.5f / w) + 0.5f / w, (1.0f - 0.5f / h) + 0.5f / h};
    } else {
        uvRect = {pixelRect.left / (w + 1.0f), pixelRect.top / (h + 1.0f), pixelRect.right / (w + 1.0f),
                  pixelRect.bottom / (h + 1.0f)};
    }
    if (mirror) std::swap(uvRect.left, uvRect.right);
    if (flip) std::swap(uvRect.top, uvRect.bottom);
    // Tiling stretches the span from its left edge, after the swap, so the direction is kept: 0 to
    // 1 mirrored is 1 to 0, and with tile.x at 2 the right edge becomes 1 + (0 - 1) * 2 = -1.
    uvRect.right = uvRect.left + (uvRect.right - uvRect.left) * tile.x;
    uvRect.bottom = uvRect.top + (uvRect.bottom - uvRect.top) * tile.y;
}

void qrImageMask::Load(qrXML* cursor) {
    if (!cursor) return;
    noMask = true;
    // Without the child the cleared name makes Save write nothing, and noMask keeps a texture held
    // from before out of use.
    if (!cursor->EnterChild("Mask")) {
        textureName.clear();
        return;
    }
    textureName = cursor->ReadString("texture", "");
    mirror = cursor->ReadBool("mirror", false);
    flip = cursor->ReadBool("flip", false);
    tile = cursor->ReadVector2("tile", qrVector2{1.0f, 1.0f});
    // Written as a negated test so that NaN becomes 1 as well as zero and negative factors.
    if (!(tile.x > 0.0f)) tile.x = 1.0f;
    if (!(tile.y > 0.0f)) tile.y = 1.0f;

    // When no texture is found the name stays, so Save still writes the element, while noMask
    // remains true.
    SetTexture(dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", textureName)));
    if (texture) {
        noMask = false;
        if (cursor->HasAttribute("rect")) {
            pixelRect = Vector4ToRect(cursor->ReadVector4("rect", qrVector4{}));
            const float w = static_cast<float>(texture->GetActualWidth());
            const float h = static_cast<float>(texture->GetActualHeight());
            uvRect = {pixelRect.left / w, pixelRect.top / h, pixelRect.right / w, pixelRect.bottom / h};
        } else {
            // The empty rectangle stands for the whole texture and makes Save leave out "rect".
            pixelRect = qrRect();
            const qrVector2 scale = texture->GetUVScale();
            uvRect = {0.0f, 0.0f, scale.x, scale.y};
        }
        if (mirror) std::swap(uvRect.left, uvRect.right);
        if (flip) std::swap(uvRect.top, uvRect.bottom);
        uvRect.right = uvRect.left + (uvRect.right - uvRect.left) * tile.x;
        uvRect.bottom = uvRect.top + (uvRect.bottom - uvRect.top) * tile.y;
    }
    cursor->LeaveChild();
}

void qrImageMask::Save(qrXML* cursor) const {
    if (!cursor || textureName.empty()) return;
    cursor->AddChild("Mask");
    cursor->WriteString("texture", textureName);
    if (std::abs(pixelRect.right - pixelRect.left) > 0 && std::abs(pixelRect.bottom - pixelRect.top) > 0)
        cursor->WriteVector4("rect", RectToVector4(pixelRect));
    cursor->WriteBoolIfTrue("mirror", mirror);
    cursor->WriteBoolIfTrue("flip", flip);
    if (tile.x != 1.0f || tile.y != 1.0f) cursor->WriteVector2("tile", tile);
    cursor->LeaveChild();
}

void qrImageMask::CopyFrom(const qrImageMask& other) {
    SetTexture(other.texture);
    textureName = other.textureName;
    uvRect = other.uvRect;
    pixelRect = other.pixelRect;
    mirror = other.mirror;
    flip = other.flip;
    noMask = other.noMask;
    tile = other.tile;
}
