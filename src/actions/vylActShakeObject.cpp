// Objects shaken by a page; the shake modifier does the work and puts the pivot back.
#include "actions/vylActShakeObject.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModShake.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

vylActShakeObject::vylActShakeObject() : vylActManipulate(1) {
    SetWait(true, true);
    time_ = 1.0f;
}

bool vylActShakeObject::Load(qrXML* cursor) {
    if (!vylActManipulate::Load(cursor) || !vylWaitAction::Load(cursor)) return false;
    magnitude_ = cursor->ReadFloat("magnitude", 0.0f);
    mode_ = cursor->ReadInt("mode", 0);
    return true;
}

bool vylActShakeObject::Save(qrXML* cursor) {
    if (!vylActManipulate::Save(cursor) || !vylWaitAction::Save(cursor)) return false;
    cursor->WriteFloat("magnitude", magnitude_);
    cursor->WriteInt("mode", mode_);
    return true;
}

void vylActShakeObject::Execute() {
    const vylObject* target = FindTarget();
    qrObject* live = target ? target->GetInstance() : nullptr;
    if (!live) {
        ReportError("Object not found");
        SetDone(true);
        return;
    }
    live->AddModifier(new qrObjectModShake(magnitude_, time_, mode_ < 2, mode_ != 1), false, true);
    StartTimer();
}

std::string vylActShakeObject::GetCaption() const {
    if (target_.empty()) return "Shake object ...";
    return "Shake #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActShakeObject::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "");
    sheet->AddFloat("Magnitude", &magnitude_, 0.0f, std::numeric_limits<float>::max());
    qrPropEnum* mode = sheet->AddEnum("Directions", &mode_);
    for (const char* choice : {"All", "Horizontal", "Vertical"})
        mode->AddChoice(choice);
    AddTimingProperties(sheet);
}
