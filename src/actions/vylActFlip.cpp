// Images flipped by a page.
#include "actions/vylActFlip.h"

#include "scene/objects/qrFlipable.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylObject.h"

bool vylActFlip::Toggle() const {
    const vylObject* target = FindTarget();
    if (!target || !target->IsA("Flipable")) return false;
    auto* flipable = static_cast<qrFlipable*>(target->GetInstance());
    flipable->SetFlip(!flipable->GetFlip());
    return true;
}

void vylActFlip::Execute() {
    SetDone(true);
    if (!FindTarget()) {
        ReportError("Object not found");
        return;
    }
    if (!Toggle()) ReportError("Object is not an Image");
}

bool vylActFlip::ApplyPreview(bool) {
    if (!target_.empty()) Toggle();
    return true;
}

void vylActFlip::RevertPreview() {
    if (!target_.empty()) Toggle();
}

std::string vylActFlip::GetCaption() const {
    if (target_.empty()) return "Flip object ...";
    return "Flip #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActFlip::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "Flipable");
}
