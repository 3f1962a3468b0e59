// "AnimateColor": the object's tint runs through a list of colours once per interval, each
// blending into the next and the last back into the first (forward and back with reverse).
// One colour is simply held; a trait without colours removes itself. The list is written as
// "Stop" children; an older form gives two colours as "from" and "to".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/qrColor.h"
#include "widgets/vylTraitTransformBase.h"

class qrProperty;

class vylTraitColor : public vylTraitTransformBase {
public:
    static inline const std::string kKey = "AnimateColor";
    static inline const std::string kDisplayName = "Animate color";

    // Two opaque white colours, run there and back.
    vylTraitColor();
    ~vylTraitColor() override;

    // Finished when the list is empty.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    const std::vector<qrColor>& GetColors() const { return colors_; }
    void SetColors(std::vector<qrColor> colors) { colors_ = std::move(colors); }

private:
    static void OnColorCountChanged(qrProperty* property, void* user);

    std::vector<qrColor> colors_;
    std::int32_t countChoice_ = 0; // the number of colours minus 2, as the editor shows it
};
