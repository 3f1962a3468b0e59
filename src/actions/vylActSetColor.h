// The action "setcolor": tints an object of the current scene with a colour, alpha included
// ("color"), at once or, with "fade", blending over "time".
#pragma once

#include <string>

#include "actions/vylActManipulate.h"
#include "core/qrColor.h"
#include "story/vylActionTexts.h"

class vylActSetColor : public vylActionTexts<vylActSetColor, vylActManipulate> {
public:
    static constexpr const char* kKey = "setcolor";
    static constexpr const char* kDisplayName = "Change object color";
    static constexpr const char* kDescription = "Change the color of an object";

    vylActSetColor();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "color" (opaque white when absent), and "fade" only when set.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;

    const qrColor& GetColor() const { return color_; }

private:
    qrColor color_{1.0f, 1.0f, 1.0f, 1.0f};
    qrColor previewColor_{1.0f, 1.0f, 1.0f, 1.0f};
    bool fade_ = false;
};
