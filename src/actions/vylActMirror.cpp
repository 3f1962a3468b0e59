// Images mirrored by a page.
#include "actions/vylActMirror.h"

#include "scene/objects/qrFlipable.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylObject.h"

bool vylActMirror::Toggle() const {
    const vylObject* target = FindTarget();
    if (!target || !target->IsA("Flipable")) return false;
    auto* flipable = static_cast<qrFlipable*>(target->GetInstance());
    flipable->SetMirror(!flipable->GetMirror());
    return true;
}

void vylActMirror::Execute() {
    SetDone(true);
    if (!FindTarget()) {
        ReportError("Object not found");
        return;
    }
    if (!Toggle()) ReportError("Object is not an Image");
}

bool vylActMirror::ApplyPreview(bool) {
    if (!target_.empty()) Toggle();
    return true;
}

void vylActMirror::RevertPreview() {
    if (!target_.empty()) Toggle();
}

std::string vylActMirror::GetCaption() const {
    if (target_.empty()) return "Mirror object ...";
    return "Mirror #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActMirror::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "Flipable");
}
