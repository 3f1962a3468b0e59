// The textured quad ("Image"): a texture asset, a rectangle of it, or a frame animation (an
// animation asset or one defined inline), optionally tiled, mirrored, flipped, masked through a
// second texture, or drawn on a shape's mesh. The base of canvases, borders, gradients and
// video images, which replace its texture or geometry.
#pragma once

#include <memory>
#include <string>

#include "scene/objects/qrAnimationState.h"
#include "scene/objects/qrFlipable.h"
#include "scene/objects/qrImageMask.h"

class qrAnimation;

class qrImage : public qrFlipable {
public:
    explicit qrImage(qrObject* parent = nullptr, std::string name = {});
    ~qrImage() override;

    bool IsA(std::string_view type) const override { return type == "Image" || qrFlipable::IsA(type); }
    const char* GetTypeName() const override { return "Image"; }
    bool SupportsShape() const override { return true; }

    // Fails (after logging and reporting an asset error) when the image has no texture and no
    // animation that supplies one, unless the texture is not required.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    // The object's update, then the animation advanced by dt times the animation speed.
    void Update(float dt) override;
    void DrawSelf() override;
    void UpdateGeometry() override;
    void RecreateDeviceResources() override;
    // The image's own section, then the transform and appearance sections.
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "Name", the colour, mirror and flip, "Pixelate" and the animation's choices.
    void BuildImageProperties(qrPropertySheet* sheet);
    // The texture (unless generated), the animation, the mask texture, the textures of an
    // inline animation's sequences, then the shape and the children.
    void CollectAssets(qrAssetDependencies& assets) override;
    void OnFlipChanged() override { Invalidate(); }
    void OnMirrorChanged() override { Invalidate(); }

    // The texture-coordinate rectangle before mirroring and tiling (left/right are U values).
    virtual void GetUVRect(qrRectF& out) const;

    // Shows that rectangle of the texture (texels) at its own size, with repeat addressing.
    void SetSourceRect(const qrRect& rect);
    // The source rectangle, else the current animation frame's, else the object's extent.
    void GetSourceRect(qrRect& out) const;
    bool HasSourceRect() const { return hasSourceRect_; }
    // Repeat factors; repeat addressing is on unless both are exactly 1.
    void SetTile(const qrVector2& tile);
    const qrVector2& GetTile() const { return tile_; }
    bool IsWrapped() const { return wrap_; }
    // Repeat addressing on or off, the tile factors kept (scrolling textures wrap at 1 x 1).
    void SetWrapped(bool wrap);
    // The playback takes the animation (null allowed); with `play` it starts.
    void SetAnimation(qrAnimation* animation, bool play);
    void SetAnimationSequence(const std::string& name);
    qrAnimationState& GetAnimationState() { return animation_; }
    const qrAnimationState& GetAnimationState() const { return animation_; }
    qrAnimation* GetInlineAnimation() const { return inlineAnimation_.get(); }
    float GetAnimationSpeed() const { return animationSpeed_; }
    void SetAnimationSpeed(float speed) { animationSpeed_ = speed; }
    const std::string& GetSequenceName() const { return sequenceName_; }
    const std::string& GetAnimationName() const { return animationName_; }
    const std::string& GetTextureName() const { return textureName_; }
    // The name a texture set from outside goes by (SetTexture takes the texture itself).
    void SetTextureName(const std::string& name) { textureName_ = name; }
    qrImageMask& GetMask() { return mask_; }
    const qrImageMask& GetMask() const { return mask_; }
    void SetShowMeshOutline(bool show) { showMeshOutline_ = show; }
    void SetTextureRequired(bool required) { textureRequired_ = required; }

    static void OnSequencePropertyChanged(qrProperty* property, void* user);

protected:
    void DeleteInlineAnimation();
    // The sequence name selects a sequence of the playback's animation, or takes the default's.
    void SelectNamedSequence();
    // Reads "tile" into the tile factors (factors not above 0 become 1) and sets wrap.
    void ReadTile(qrXML* cursor);
    // Maps the UV rectangle (mirrored, flipped, tiled) and the mask onto the geometry.
    void MapCoordinates(qrRectF uv);
    void DrawMeshOutline();

    std::unique_ptr<qrAnimation> inlineAnimation_;
    float animationSpeed_ = 1.0f;
    qrAnimationState animation_;
    std::string sequenceName_;
    std::string animationName_;
    std::string textureName_;
    qrImageMask mask_;
    qrVector2 tile_{1.0f, 1.0f};
    bool wrap_ = false;
    bool hasSourceRect_ = false;
    qrRectF sourceRect_; // x, y, width, height in texels
    bool showMeshOutline_ = false;
    bool textureRequired_ = true;
};
