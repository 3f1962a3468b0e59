// "ShowOnWait": the object is shown only while the story waits for the reader (a paragraph
// fully shown, a wait the reader may pass); outside play it stays visible, so it can be edited.
#pragma once

#include <string>

#include "widgets/vylObjectTrait.h"

class vylTraitWaitIndicator : public vylObjectTrait {
public:
    static inline const std::string kKey = "ShowOnWait";
    static inline const std::string kDisplayName = "Waiting indicator";

    // Sets the object's visibility every frame; a null object finishes the trait.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
};
