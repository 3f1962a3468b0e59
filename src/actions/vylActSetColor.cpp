// Objects tinted by a page; a fading tint is the colour modifier's work.
#include "actions/vylActSetColor.h"

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModColor.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

namespace {

qrObject* LiveOf(const vylObject* target) {
    return target ? target->GetInstance() : nullptr;
}

} // namespace

vylActSetColor::vylActSetColor() : vylActManipulate(1) {
    SetWait(true, false);
    time_ = 1.0f;
}

bool vylActSetColor::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor) || !vylWaitAction::Load(cursor)) return false;
    color_ = cursor->ReadColor("color", qrColor(1.0f, 1.0f, 1.0f, 1.0f));
    fade_ = cursor->ReadBool("fade", false);
    return true;
}

bool vylActSetColor::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor) || !vylWaitAction::Save(cursor)) return false;
    cursor->WriteColor("color", color_);
    cursor->WriteBoolIfTrue("fade", fade_);
    return true;
}

void vylActSetColor::Execute() {
    if (target_.empty()) {
        ReportError("Object is undefined");
        SetDone(true);
        return;
    }
    qrObject* live = LiveOf(FindTarget());
    if (!live) {
        ReportError("Object not found");
        SetDone(true);
        return;
    }
    if (fade_ && time_ > 0.0f)
        live->AddModifier(new qrObjectModColor(live->GetColor(), color_, time_), false, true);
    else
        live->SetColor(color_);
    StartTimer();
}

bool vylActSetColor::ApplyPreview(bool) {
    previewColor_ = qrColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (qrObject* live = LiveOf(FindTarget())) {
        previewColor_ = live->GetColor();
        live->SetColor(color_);
    }
    return true;
}

void vylActSetColor::RevertPreview() {
    if (qrObject* live = LiveOf(FindTarget())) live->SetColor(previewColor_);
}

std::string vylActSetColor::GetCaption() const {
    if (target_.empty()) return "Change color of object ...";
    return "Change color of #ICON:Object##LINE[" + target_ + "]#END to #LINE[" + color_.AsString() + "]#END";
}

void vylActSetColor::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    if (!FindTarget()) return;
    sheet->AddColor("Color", &color_, &vylAction::OnPropertyChangedPreview, this);
    sheet->AddSlider("Opacity", &color_.a, 0.0f, 1.0f, &vylAction::OnPropertyChangedPreview, this);
    sheet->AddBool("Fade", &fade_, &vylAction::OnPropertyChangedRefresh, this);
    if (fade_) AddTimingProperties(sheet);
}
