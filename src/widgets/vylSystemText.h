// The story's system-font text ("SystemText"): the engine's installed-font text with
// game-variable references replaced by their values, refreshed in the frame after a referenced
// variable changes. It receives the same characters as the rich text, highlight markup
// included.
#pragma once

#include "text/qrSystemText.h"
#include "widgets/vylDynamicTextBase.h"

class vylSystemText : public qrSystemText, public vylDynamicTextBase {
public:
    vylSystemText();

    bool IsA(std::string_view type) const override { return type == "SystemText" || qrSystemText::IsA(type); }
    const char* GetTypeName() const override { return "SystemText"; }
    // A due refresh first, then the text's frame.
    void Update(float dt) override;
    void ExpandText(std::string& displayText) override { SubstituteVariables(displayText); }
    void OnTextTaken() override { FollowVariables(*this); }
    void ApplyText() override { SetText(source_, true); }
};
