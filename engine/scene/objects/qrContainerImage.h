// The canvas ("Canvas"): an image whose texture is a render surface into which it draws the
// objects of its root every frame, so they appear clipped to the canvas and are tinted, faded
// and blended as one picture. Smart canvases draw through one, canvas sets derive from it and
// the host freezes one to keep the last frame while a saved game loads.
//
// A canvas made to follow the scale it is shown at (a smart canvas's, a set's fading copy)
// holds a surface of its size times that scale (its world scale: the stage's fit to the window
// and the camera's zoom), its root scaled by it, so its content is drawn at the resolution it
// shows. When that scale changes the surface is made again by one rule (ScaleRefits): at once
// when the content would be magnified by more than a quarter; when the scale has held for two
// draws running; and, while a zoom moves out in small steps, at every halving. A zoom in motion
// thus makes a few surfaces, not one a frame, and ends with one at its final scale. A single
// draw at a smaller scale (the stage drawn for a save's picture) uses the surface as it is and
// leaves it so; a picture drawn first makes a small surface, which the screen's next draw,
// magnifying it past the limit, makes again at once.
//
// The root's objects are the canvas's children for every child query; they keep the canvas as
// their parent pointer although they sit in the root's list.
#pragma once

#include <string>

#include "render/qrHardwareResource.h"
#include "scene/objects/qrImage.h"

class qrDXRenderSurface;

class qrContainerImage : public qrImage, public qrObserver<qrHardwareResource> {
public:
    explicit qrContainerImage(qrObject* parent = nullptr, std::string name = {});
    ~qrContainerImage() override;

    bool IsA(std::string_view type) const override { return type == "Canvas" || qrImage::IsA(type); }
    const char* GetTypeName() const override { return "Canvas"; }
    bool HasTexture() const override { return true; }

    // Invisible: nothing. Otherwise, unless frozen, the root into the surface; then the quad.
    void Render() override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    // The root, then the image; removals queued at the canvas for objects of the root happen
    // in the same frame.
    void Update(float dt) override;
    void OnDeviceReset() override;
    void BindTexture() override;
    void GetUVRect(qrRectF& out) const override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The root's assets, then the shape and the own children (not a texture or animation).
    void CollectAssets(qrAssetDependencies& assets) override;

    const std::vector<qrObject*>& GetChildren() const override;
    void CollectAttributeNames(std::vector<std::string>& names) const override;
    qrAttributeSocket* FindSocket(const std::string& name) override;
    void Inspect(qrXML* cursor) override;

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

    // A new surface of that size (none for a size not positive in both axes); the root takes
    // the size (a followed canvas's root keeps the canvas's unscaled size). A failure is logged
    // and leaves the canvas without content.
    void CreateRenderSurface(const int size[2]);
    // Stores the size; an object of unset size takes it.
    void SetCanvasSize(const int size[2]);
    // From now on follows the scale it is shown at: a surface of the size times `scale` (its
    // absolute value) now, made again by the rule as it is drawn. The root takes the scale and
    // the canvas's unscaled size. `remake` makes the surface even when its size stays (after a
    // resize, as every resize did); otherwise a surface of the same size is kept.
    void FitToScale(float scale, bool remake = true);
    // The scale the surface was made for (followed canvases).
    float GetContentScale() const { return contentScale_; }
    // Whether a canvas whose surface was made for `madeFor`, last drawn at `lastDrawn`, makes its
    // surface again to be drawn at `shown`. Not for a scale that is not a positive finite number.
    static bool ScaleRefits(float madeFor, float lastDrawn, float shown);
    // Deletes the current root and takes `root` (null ignored), whose parent becomes the canvas;
    // a followed canvas gives it its scale and unscaled size.
    void SetRootContainer(qrObject* root);
    qrObject* GetRoot() const { return root_; }
    qrDXRenderSurface* GetRenderSurface() const { return surface_; }
    int GetCanvasWidth() const { return canvasSize_[0]; }
    int GetCanvasHeight() const { return canvasSize_[1]; }
    float GetSurfaceWidth() const { return surfaceWidth_; }
    float GetSurfaceHeight() const { return surfaceHeight_; }

    // position + (size - pivot) x scale; rotation ignored.
    static qrVector2 FarCorner(const qrObject& object);
    // The largest far corner over the objects, starting from 0, 0.
    static qrVector2 ContentExtent(const std::vector<qrObject*>& objects);

    // While set the canvas keeps showing its last picture.
    bool frozen = false;

protected:
    // "canvas-size" (or the object's size) into the canvas size; negative parts become 0 and a
    // height of 0 takes the width. An object of unset size takes it.
    void ReadCanvasSize(qrXML* cursor);
    void DeleteSurface();
    // Writes the object part with the own children list (the root's objects are written apart).
    bool SaveObjectPart(qrXML* cursor, int flags);
    // Deletes the root's objects queued for removal at the canvas.
    void RemoveQueuedRootObjects();
    // Before a draw of a followed canvas: the surface made again when the rule says so.
    void FollowShownScale();

    qrObject* root_ = nullptr;
    qrDXRenderSurface* surface_ = nullptr;
    int canvasSize_[2] = {0, 0};
    float surfaceWidth_ = 0.0f;
    float surfaceHeight_ = 0.0f;
    float usableWidth_ = 0.0f;
    float usableHeight_ = 0.0f;
    // Set while the object part is written or read, so child queries answer from the own list.
    bool ownChildren_ = false;
    // Following the scale shown: the scale the surface was made for, the surface size asked for
    // then, and the scale of the last draw.
    bool followsScale_ = false;
    float contentScale_ = 0.0f;
    int fittedSize_[2] = {0, 0};
    float lastDrawnScale_ = 0.0f;
};
