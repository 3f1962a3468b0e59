// The action "scale": scales an object of the current scene to a factor ("to"; a factor of 0
// is the smallest one a scale takes), at once or over "time" (eased with
// "smooth").
#pragma once

#include <string>

#include "actions/vylActTransformTo.h"
#include "story/vylActionTexts.h"

class vylActScale : public vylActionTexts<vylActScale, vylActTransformTo> {
public:
    static constexpr const char* kKey = "scale";
    static constexpr const char* kDisplayName = "Scale object";
    static constexpr const char* kDescription = "Scale an object";

    vylActScale() : vylActionTexts(kScale) {}

    void SetScale(float scale) override { to_ = scale; }

private:
    float Get(const qrObject* live) const override;
    void Put(qrObject* live, float value) const override;
    qrObjectModifier* NewModifier(float from) const override;
    void AddValueProperty(qrPropertySheet* sheet, void* user) override;
    const char* Verb() const override { return "Scale"; }
};
