// The action "rotate": turns an object of the current scene to an angle ("to", radians
// even when written with a trailing "d"), at once or over "time" (eased with
// "smooth").
#pragma once

#include <string>

#include "actions/vylActTransformTo.h"
#include "story/vylActionTexts.h"

class vylActRotate : public vylActionTexts<vylActRotate, vylActTransformTo> {
public:
    static constexpr const char* kKey = "rotate";
    static constexpr const char* kDisplayName = "Rotate object";
    static constexpr const char* kDescription = "Rotate an object";

    vylActRotate() : vylActionTexts(kRotation) {}

    void SetRotation(float angle) override { to_ = angle; }

private:
    float Get(const qrObject* live) const override;
    void Put(qrObject* live, float value) const override;
    qrObjectModifier* NewModifier(float from) const override;
    void AddValueProperty(qrPropertySheet* sheet, void* user) override;
    const char* Verb() const override { return "Rotate"; }
};
