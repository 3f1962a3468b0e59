// The action "rotate": turns an object of the current scene to an angle ("to", radians
// even when written with a trailing "d"), at once or over "time" (eased with
// "smooth").
#pragma once

#include <string>

#include "actions/vylActTransformTo.h"

class vylActRotate : public vylActTransformTo {
public:
    static constexpr const char* kKey = "rotate";
    static constexpr const char* kDisplayName = "Rotate object";
    static constexpr const char* kDescription = "Rotate an object";

    vylActRotate() : vylActTransformTo(kRotation) {}

    void SetRotation(float angle) override { to_ = angle; }
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }

private:
    float Get(const qrObject* live) const override;
    void Put(qrObject* live, float value) const override;
    qrObjectModifier* NewModifier(float from) const override;
    void AddValueProperty(qrPropertySheet* sheet, void* user) override;
    const char* Verb() const override { return "Rotate"; }
};
