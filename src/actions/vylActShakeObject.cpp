// Objects shaken by a page; the shake modifier does the work and puts the pivot back.
#include "actions/vylActShakeObject.h"

#include <limits>

#include "scene/modifiers/qrObjectModShake.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/vylActionSerializer.h"
#include "story/vylObject.h"

// Sets up a shake that lasts 1 second by default, loads its strength and directions, and hands the
// motion to a qrObjectModShake on the live object. Execute gives up when no live object is found;
// otherwise it attaches the modifier and then starts the timer, so both run on the same time_.
vylActShakeObject::vylActShakeObject() : vylActionTexts(1) {
    SetWait(true, true);
    time_ = 1.0f;
}

void vylActShakeObject::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("magnitude", magnitude_, 0.0f);
    s.Sync("mode", mode_, 0);
}

void vylActShakeObject::Execute() {
    qrObject* live = FindLiveTargetOrReport();
    if (!live) {
        SetDone(true);
        return;
    }
    // The two flags allow horizontal and vertical motion: mode_ 0 gives true, true; 1 gives true,
    // false; 2 gives false, true. An out-of-range 7 acts like 2, and -1 like 0, so no value
    // switches both off.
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
