// The engine application of the story layer, below the story application: it keeps the stage
// ("Scene root", sized to the project's canvas and scaled to fit the window) and the camera
// container under it that the current page's scene is built into, shifts the stage by a view
// offset, and turns window points into stage points. Its constructor registers the story's
// menu template type and the animated traits.
#pragma once

#include "app/qrApplication.h"
#include "core/qrMath.h"
#include "story/vylStage.h"

class qrObject;

class vylApplicationBase : public qrApplication, public virtual vylStage {
public:
    vylApplicationBase();
    // The scene root, and with it the camera.
    ~vylApplicationBase() override;

    // The current application when it is a story application; else null.
    static vylApplicationBase* GetCurrent();

    // Scene root and camera; true.
    bool OnInit() override;
    // Centres the stage in the window.
    void OnUpdate(float dt) override;
    // Background, the scene, overlay.
    void OnRender() override;
    void OnDeviceReset(IDirect3DDevice9* device) override;
    virtual void RenderBackground() {}
    virtual void RenderOverlay() {}

    // The scene root's scale (the fit factor), 1 without a root.
    float GetStageScale() const override;
    // A point relative to the window centre (as input events carry them) in stage pixels, (0, 0)
    // at the stage's top-left corner.
    qrVector2 WindowToScene(int x, int y) const override;
    // The camera without modifiers, at the stage centre, scale 1, no rotation.
    void ResetCamera() override;

    qrObject* GetSceneRoot() const override { return sceneRoot_; }
    qrObject* GetCamera() const override { return camera_; }
    const qrVector2& GetViewOffset() const override { return viewOffset_; }
    void SetViewOffset(const qrVector2& offset) override { viewOffset_ = offset; }
    float GetFitScale() const { return fitScale_; }

protected:
    void SetFitScale(float scale) { fitScale_ = scale; }

private:
    qrObject* sceneRoot_ = nullptr; // owned
    qrObject* camera_ = nullptr;    // owned by the scene root
    qrVector2 viewOffset_{0.0f, 0.0f};
    float fitScale_ = 1.0f;
};
