// What the story layer sees of the stage its scenes are shown on: the scene root sized to the
// canvas and scaled to fit the window, the camera container under it, the view's offset and
// the conversion of window points to stage points. The story application, above this floor,
// provides it; story code finds the running one with GetCurrent.
#pragma once

#include "core/qrMath.h"

class qrObject;

class vylStage {
public:
    // The running application's stage; null when the application shows no story stage.
    static vylStage* GetCurrent();

    virtual qrObject* GetSceneRoot() const = 0;
    virtual qrObject* GetCamera() const = 0;
    // The scene root's scale (the fit factor), 1 without a root.
    virtual float GetStageScale() const = 0;
    // A point relative to the window centre (as input events carry them) in stage pixels, (0, 0)
    // at the stage's top-left corner.
    virtual qrVector2 WindowToScene(int x, int y) const = 0;
    // The same in whole stage pixels (toward zero): the pointer as scripts are told it.
    qrVector2 WindowToScenePixel(int x, int y) const;
    // The camera without modifiers, at the stage centre, scale 1, no rotation.
    virtual void ResetCamera() = 0;
    virtual const qrVector2& GetViewOffset() const = 0;
    virtual void SetViewOffset(const qrVector2& offset) = 0;

protected:
    ~vylStage() = default;
};
