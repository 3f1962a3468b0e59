// The action "transform": moves, resizes, scales and turns an object of the current scene
// together, at once or over "time" (eased with "smooth"). Its values are absolute: a missing
// "scale" scales the object to nothing.
#pragma once

#include <string>

#include "actions/vylActTransform.h"
#include "story/vylActionTexts.h"

class vylActMultiTransform : public vylActionTexts<vylActMultiTransform, vylActTransform> {
public:
    static constexpr const char* kKey = "transform";
    static constexpr const char* kDisplayName = "Transform object";
    static constexpr const char* kDescription = "Move, resize, rotate and/or scale an object";

    vylActMultiTransform();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "position", "rotation" (radians), "size", "scale", "smooth".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    // A chosen object's transform becomes the action's.
    void CaptureTargetState(vylObject* target) override;
    void SetPosition(qrVector2 position) override;
    void SetRotation(float angle) override;
    void SetScale(float scale) override;
    void SetSize(qrVector2 size, qrVector2 position) override;
    std::string GetCaption() const override;

private:
    static void OnEdited(qrProperty* property, void* user);

    bool smooth_ = false;
    qrVector2 position_;
    qrVector2 previewPosition_;
    qrVector2 size_;
    qrVector2 previewSize_;
    float scale_ = 0.0f;
    float previewScale_ = 0.0f;
    float rotation_ = 0.0f;
    float previewRotation_ = 0.0f;
};
