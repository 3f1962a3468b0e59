// The optional mask of an image: a texture (or a rectangle of one) whose colour and alpha
// modulate the image through the second texture stage, mirrored, flipped and tiled on its own.
// Read from and written to the image's "Mask" child element. Holds one use of its texture.
#pragma once

#include <string>

#include "core/qrMath.h"

class qrTexture;
class qrXML;

class qrImageMask {
public:
    qrImageMask() = default;
    virtual ~qrImageMask();
    qrImageMask(const qrImageMask&) = delete;
    qrImageMask& operator=(const qrImageMask&) = delete;

    // The "Mask" child of the element under the cursor; the cursor comes back to the element.
    void Load(qrXML* cursor);
    // A "Mask" child when a texture name is set.
    void Save(qrXML* cursor) const;
    // Takes the other mask's settings and a use of its texture.
    void CopyFrom(const qrImageMask& other);

    bool InUse() const { return texture && !noMask; }
    // The "Texture" asset of that name, or none (and an empty name) when there is no such
    // asset; then the texture coordinates again.
    void ChangeTexture(const std::string& name);
    // The texture coordinates from the texel rectangle, mirror, flip and tiling; without a
    // texture the mask is not in use. Texel edges divide by the size plus one, as masks always
    // have.
    void UpdateTexCoords();

    qrTexture* texture = nullptr;
    std::string textureName;
    qrRectF uvRect;   // the mask's texture coordinates for the object's unit square
    qrRect pixelRect; // texels; right and bottom exclusive
    bool mirror = false;
    bool flip = false;
    bool noMask = true;
    qrVector2 tile{1.0f, 1.0f};

private:
    void SetTexture(qrTexture* newTexture);
};
