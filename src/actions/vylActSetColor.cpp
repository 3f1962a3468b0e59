// Objects tinted by a page; a fading tint is the colour modifier's work.
#include "actions/vylActSetColor.h"

#include "scene/modifiers/qrObjectModColor.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// Tints a live object, either directly or through a colour modifier that blends from its present
// colour. Execute needs a target name and a live object, and marks the action done when either is
// missing. The preview saves the object's colour before tinting it, and RevertPreview writes that
// colour back.
vylActSetColor::vylActSetColor() : vylActionTexts(1) {
    SetWait(true, false);
    time_ = 1.0f;
}

void vylActSetColor::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("color", color_, qrColor(1.0f, 1.0f, 1.0f, 1.0f));
    s.Sync("fade", fade_, false, fade_);
}

void vylActSetColor::Execute() {
    // An empty name is caught before the lookup, so it gets its own message.
    if (target_.empty()) {
        ReportError("Object is undefined");
        SetDone(true);
        return;
    }
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        SetDone(true);
        return;
    }
    // The blend needs both the flag and a positive time; with fade_ set and a time of 0 the colour
    // is written directly.
    if (fade_ && time_ > 0.0f)
        live->AddModifier(new qrObjectModColor(live->GetColor(), color_, time_), false, true);
    else
        live->SetColor(color_);
    StartTimer();
}

bool vylActSetColor::ApplyPreview(bool) {
    // White is the fallback, so no colour from an earlier preview survives when no object is
    // found.
    previewColor_ = qrColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (qrObject* live = FindLiveTarget()) {
        previewColor_ = live->GetColor();
        live->SetColor(color_);
    }
    return true;
}

void vylActSetColor::RevertPreview() {
    if (qrObject* live = FindLiveTarget()) live->SetColor(previewColor_);
}

std::string vylActSetColor::GetCaption() const {
    if (target_.empty()) return "Change color of object ...";
    return "Change color of #ICON:Object##LINE[" + target_ + "]#END to #LINE[" + color_.AsString() + "]#END";
}

void vylActSetColor::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    // Until the name matches an object, the sheet offers nothing but the object choice.
    if (!FindTarget()) return;
    sheet->AddColor("Color", &color_, &vylAction::OnPropertyChangedPreview, this);
    // The slider edits the alpha of the same color_ as the field above, so both controls change
    // one value.
    sheet->AddSlider("Opacity", &color_.a, 0.0f, 1.0f, &vylAction::OnPropertyChangedPreview, this);
    // Uses the refreshing callback because the timing fields below exist only while fade_ is on.
    sheet->AddBool("Fade", &fade_, &vylAction::OnPropertyChangedRefresh, this);
    if (fade_) AddTimingProperties(sheet);
}
