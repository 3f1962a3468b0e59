// Transform actions.
#include "actions/vylActTransform.h"

vylActTransform::~vylActTransform() {
    SetEditing(false);
}

void vylActTransform::BuildPropertySheet(qrPropertySheet* sheet) {
    sheet_ = sheet;
}

void vylActTransform::SetPosition(qrVector2) {}

void vylActTransform::SetRotation(float) {}

void vylActTransform::SetScale(float) {}

void vylActTransform::SetSize(qrVector2, qrVector2) {}

void vylActTransform::SetEditing(bool on) {
    // Live editing needs the stage editor's handles; without one it does nothing.
    (void)on;
}
