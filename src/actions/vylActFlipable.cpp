// Images flipped or mirrored by a page.
#include "actions/vylActFlipable.h"

#include "scene/objects/qrFlipable.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylObject.h"

// Toggles one flag of the target image, for the running page and the editor's preview alike.
// Toggle checks the target's type before the cast, then leaves the change to the derived
// ToggleFlag. Since toggling twice cancels out, a preview is reverted by toggling again.
bool vylActFlipable::Toggle() const {
    const vylObject* target = FindTarget();
    if (!target || !target->IsA("Flipable")) return false;
    ToggleFlag(static_cast<qrFlipable*>(target->GetInstance()));
    return true;
}

void vylActFlipable::Execute() {
    // Done whatever the outcome, so a missing or unsuitable target does not hold up the page.
    SetDone(true);
    if (!FindTargetOrReport()) return;
    if (!Toggle()) ReportError("Object is not an Image");
}

bool vylActFlipable::ApplyPreview(bool) {
    if (!target_.empty()) Toggle();
    return true;
}

// No earlier value is stored, so each revert must pair with one applied preview.
void vylActFlipable::RevertPreview() {
    if (!target_.empty()) Toggle();
}

std::string vylActFlipable::GetCaption() const {
    const std::string verb = Verb();
    if (target_.empty()) return verb + " object ...";
    return verb + " #ICON:Object##LINE[" + target_ + "]#END";
}

void vylActFlipable::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "Flipable");
}
