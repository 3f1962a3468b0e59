// "ConstantRotation": the object turns at a constant speed (radians per second) for as long as
// it exists, while a story plays or while the editor previews it. Taking the trait off puts
// the object upright again.
#pragma once

#include <string>

#include "widgets/vylObjectTrait.h"

class vylTraitSpin : public vylObjectTrait {
public:
    static inline const std::string kKey = "ConstantRotation";
    static inline const std::string kDisplayName = "Constant rotation";

    // A null object finishes the trait.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    // The rotation back to 0.
    void OnDetach(qrObject* target) override;
    // "speed" (an angle, degrees with a trailing "d"; 1 radian when absent) and "preview".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    float GetSpeed() const { return speed_; }
    void SetSpeed(float radiansPerSecond) { speed_ = radiansPerSecond; }
    bool IsPreview() const { return preview_; }
    void SetPreview(bool preview) { preview_ = preview; }

private:
    float speed_ = 1.0f;
    bool preview_ = false;
};
