// The smart canvas ("SmartCanvas"): a group clipped to its own rectangle through the stencil
// clip stack, whose mirror and flip act on its children. When it is dynamic and tinted,
// translucent or blended it draws its children into an internal canvas instead and draws that
// with its own colour, opacity and blending, so the group fades or tints as one picture. The
// internal canvas follows the scale the smart canvas is shown at (qrContainerImage::FitToScale).
//
// The children stay the smart canvas's own (it updates, saves and finds them, and they keep it
// as their parent); the internal canvas's root only lists them while it draws them. Button
// appearances are smart canvases; the scene turns clipping off for its layer containers.
#pragma once

#include <string>

#include "platform/d3d9/d3d9.h"
#include "scene/objects/qrFlipable.h"

class qrContainerImage;

class qrActiveContainer : public qrFlipable {
public:
    explicit qrActiveContainer(qrObject* parent = nullptr, std::string name = {})
        : qrFlipable(parent, std::move(name)) {}
    ~qrActiveContainer() override;

    bool IsA(std::string_view type) const override { return type == "SmartCanvas" || qrFlipable::IsA(type); }
    const char* GetTypeName() const override { return "SmartCanvas"; }

    void Render() override;
    // With clipping: the rectangle pushed on the clip stack, then mirror and flip applied.
    void PreRender() override;
    void PostRender() override;
    // The ordinary pass over the children that are not drawn behind.
    void DrawSelf() override { RenderChildren(); }
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void Invalidate() override;
    void OnBlendingChanged() override;
    void OnMirrorChanged() override;
    void OnFlipChanged() override;
    void OnResized(const qrVector2& size) override;
    void RecreateDeviceResources() override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // Called once the internal canvas is ready for a frame; the scroll canvas scrolls here.
    virtual void ApplyContentOffset() {}
    // Lists the objects to draw in the canvas's root (for one draw).
    virtual void MoveChildrenToCanvas(qrContainerImage* canvas);

    // Creates the internal canvas when dynamic and of positive size, then ApplyContentOffset.
    void EnsureCanvas();
    // Empties the canvas's root (nothing deleted) and deletes the canvas when asked.
    void ReleaseCanvas(bool deleteCanvas);
    // Dynamic and tinted, translucent or not normally blended.
    bool NeedsCanvas() const;

    bool IsDynamic() const { return dynamic_; }
    void SetDynamic(bool dynamic) { dynamic_ = dynamic; }
    bool IsClipping() const { return clipping_; }
    void SetClipping(bool clipping) { clipping_ = clipping; }
    qrContainerImage* GetCanvas() const { return canvas_; }

protected:
    // The canvas takes this container's size and follows the scale it is shown at, from the
    // world scale now: a surface of the size times that scale, its root scaled by it, so the
    // content fills the surface (see qrContainerImage::FitToScale).
    void FitCanvas();

    bool dynamic_ = true;
    bool clipping_ = true;
    qrContainerImage* canvas_ = nullptr;
    DWORD savedSeparateAlpha_ = FALSE;
};
