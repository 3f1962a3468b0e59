// The story's rich text ("Text"): the engine's glyph-quad text with game-variable references
// replaced by their values, refreshed in the frame after a referenced variable changes.
#pragma once

#include "text/qrSmartText.h"
#include "widgets/vylDynamicTextBase.h"

class vylText : public qrSmartText, public vylDynamicTextBase {
public:
    vylText();

    bool IsA(std::string_view type) const override { return type == "Text" || qrSmartText::IsA(type); }
    const char* GetTypeName() const override { return "Text"; }
    // A due refresh first, then the text's frame.
    void Update(float dt) override;
    void ExpandText(std::string& displayText) override { SubstituteVariables(displayText); }
    void OnTextTaken() override { FollowVariables(*this); }
    void ApplyText() override { SetText(source_, true); }
    // "Name", "Text", "Font" (with the installed font's size and style), "Animation", then the
    // transform and appearance sections.
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The object's exposed attributes, then the text's own: "font", "font-size" (installed
    // fonts only), "bold", "italic", "ideal", "text", "align-x", "align-y", "wrap", "trim".
    bool BuildExposedProperties(qrPropertySheet* sheet) override;
};
