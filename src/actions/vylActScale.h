// The action "scale": scales an object of the current scene to a factor ("to"; a factor of 0
// is the smallest one a scale takes), at once or over "time" (eased with
// "smooth").
#pragma once

#include <string>

#include "actions/vylActTransform.h"

class qrObject;

class vylActScale : public vylActTransform {
public:
    static constexpr const char* kKey = "scale";
    static constexpr const char* kDisplayName = "Scale object";
    static constexpr const char* kDescription = "Scale an object";

    vylActScale();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "to", "smooth".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    void SetScale(float scale) override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

    float GetTo() const { return to_; }

private:
    static void Put(qrObject* live, float value);
    static void OnEdited(qrProperty* property, void* user);

    bool smooth_ = false;
    float to_ = 0.0f;
    float preview_ = 0.0f;
};
