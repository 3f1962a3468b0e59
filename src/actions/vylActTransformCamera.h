// The action "camera": moves the view over the scene, at once or over "time" (eased with
// "smooth"): the scene point at the canvas centre + "pan" comes to the centre, magnified
// "zoom" times (at least 0.001; a missing zoom is that smallest one) and turned by "rotation"
// radians. It moves the application's camera container, or with "layer" only that layer of
// the current scene (the whole camera when the scene has no such layer).
//
// In the editor its preview is a frame showing the part of the scene the camera will show;
// moving, turning or scaling the frame writes pan, rotation and zoom back.
#pragma once

#include <memory>
#include <string>

#include "actions/vylActTransform.h"
#include "core/qrMath.h"
#include "story/vylActionTexts.h"

class qrObject;
class vylObject;

class vylActTransformCamera : public vylActionTexts<vylActTransformCamera, vylActTransform> {
public:
    static constexpr const char* kKey = "camera";
    static constexpr const char* kDisplayName = "Move camera";
    static constexpr const char* kDescription = "Move the camera";

    // Where the camera container ends for a view.
    struct EndState {
        qrVector2 position;
        float scale;
        float rotation;
    };
    static EndState ComputeEndState(const qrVector2& canvas, const qrVector2& pan, float zoom,
                                    float rotation);
    // The container of the named layer of the current scene, else the application's camera
    // container (null without an application).
    static qrObject* FindCameraTarget(const std::string& layer);
    // The project's canvas size; 0, 0 without a project.
    static qrVector2 ProjectCanvas();

    vylActTransformCamera();
    ~vylActTransformCamera() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object" (read, kept, never used, never written), "pan", "rotation" (radians), "zoom"
    // (0 when absent), "smooth", "layer" (only when set), then "wait" and "time".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    // The exact end state, whatever the modifiers reached.
    void Finish() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    // The preview frame's story object, which live editing drags; null without a preview
    // ("object" is never used).
    vylObject* FindTarget() const override { return preview_.get(); }
    void SetPosition(qrVector2 position) override;
    void SetRotation(float angle) override;
    void SetScale(float scale) override;

    const qrVector2& GetPan() const { return pan_; }
    float GetZoom() const { return zoom_; }
    float GetRotationAngle() const { return rotation_; }

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kLast; }
    bool WritesTarget() const override { return false; }

    void PutEndState(qrObject& target) const;
    void DropPreview();
    static void OnPanChanged(qrProperty* property, void* user);
    static void OnRotationChanged(qrProperty* property, void* user);
    static void OnZoomChanged(qrProperty* property, void* user);

    bool smooth_ = true;
    qrVector2 pan_{0.0f, 0.0f};
    float zoom_ = 1.0f;
    float rotation_ = 0.0f;
    std::unique_ptr<vylObject> preview_;
    qrVector2 canvas_;
    std::string layer_;
};
