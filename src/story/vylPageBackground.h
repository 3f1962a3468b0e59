// What a page shows under its scene: a custom colour, optionally covered by a texture
// stretched over the whole stage, or (when the page defines none) a dark fill with a lighter
// band along the bottom. It has no element of its own: it reads and writes two attributes of
// its page's element. The texture is found by name only when asked (ResolveTexture), and each
// copy of a background holds its own use count on it. Leans on the asset manager, the
// primitive batch and the device; a fade from one picture to another on the story
// application's camera and the scene modifiers.
#pragma once

#include <string>

#include "core/qrColor.h"
#include "core/qrMath.h"
#include "render/qrMatrix.h"
#include "scene/properties/qrPropertyOwner.h"

class qrProperty;
class qrTexture;
class qrXML;

class vylPageBackground : public qrPropertyOwner {
public:
    vylPageBackground() = default;
    // Colour, custom flag and name; a reference of its own on the other's texture.
    vylPageBackground(const vylPageBackground& other);
    vylPageBackground& operator=(const vylPageBackground& other);
    ~vylPageBackground() override;

    void CopyFrom(const vylPageBackground& other) { *this = other; }
    void Assign(const vylPageBackground& other) { *this = other; }

    // The held texture's use is given back and the new one's taken; null is allowed.
    void SetTexture(qrTexture* texture);
    // An empty name or "null" means no texture (and the name becomes empty); otherwise the
    // "Texture" asset of that name, null when it cannot be had.
    void ResolveTexture();
    // Stores the name; without resolve the held texture is let go until the next resolve.
    void SetImage(const std::string& name, bool resolve);
    // SetImage with resolve, the picture held so far staying over the new one and fading out
    // over the seconds (see FadeOut).
    void FadeToImage(const std::string& name, float seconds);
    // A picture of the texture over the whole stage, behind every layer, fading out over the
    // seconds and then removed. Nothing without a texture, a positive time, or a stage camera.
    static void FadeOut(qrTexture* old, float seconds);

    // Reads "color" and "background" from the page element; either makes the background
    // custom. The texture is not resolved here.
    void Load(qrXML* cursor);
    // Writes nothing unless custom; then "color" always and "background" when named.
    void Save(qrXML* cursor) const;

    // The colour when custom, else the dark grey of the default fill.
    qrColor GetColor() const;
    const qrColor& GetCustomColor() const { return color_; }
    void SetColor(const qrColor& color) { color_ = color; }
    bool IsCustom() const { return custom_; }
    void SetCustom(bool custom) { custom_ = custom; }
    qrTexture* GetTexture() const { return texture_; }
    const std::string& GetTextureName() const { return textureName_; }

    // Draws over the stage (in stage coordinates, under the transform when one is given).
    void Draw(const qrVector2& stageSize, const qrMatrix* transform) const;

    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // Height of the default fill's lighter band along the bottom of the stage.
    static constexpr float kBandHeight = 150.0f;

private:
    static void OnCustomChanged(qrProperty* property, void* user);
    static void OnImageChanged(qrProperty* property, void* user);

    qrColor color_{0.0f, 0.0f, 0.0f, 1.0f};
    bool custom_ = false;
    // A counted use, taken through the asset manager.
    qrTexture* texture_ = nullptr;
    std::string textureName_;
};
