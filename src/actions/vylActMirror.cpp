// Images mirrored by a page.
#include "actions/vylActMirror.h"

#include "scene/objects/qrFlipable.h"

void vylActMirror::ToggleFlag(qrFlipable* flipable) const {
    flipable->SetMirror(!flipable->GetMirror());
}
