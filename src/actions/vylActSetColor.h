// The action "setcolor": tints an object of the current scene with a colour, alpha included
// ("color"), at once or, with "fade", blending over "time".
#pragma once

#include <string>

#include "actions/vylActManipulate.h"
#include "core/qrColor.h"

class vylActSetColor : public vylActManipulate {
public:
    static constexpr const char* kKey = "setcolor";
    static constexpr const char* kDisplayName = "Change object color";
    static constexpr const char* kDescription = "Change the color of an object";

    vylActSetColor();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "color" (opaque white when absent), "fade".
    bool Load(qrXML* cursor) override;
    // "fade" only when set.
    bool Save(qrXML* cursor) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

    const qrColor& GetColor() const { return color_; }

private:
    qrColor color_{1.0f, 1.0f, 1.0f, 1.0f};
    qrColor previewColor_{1.0f, 1.0f, 1.0f, 1.0f};
    bool fade_ = false;
};
