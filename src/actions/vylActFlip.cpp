// Images flipped by a page.
#include "actions/vylActFlip.h"

#include "scene/objects/qrFlipable.h"

void vylActFlip::ToggleFlag(qrFlipable* flipable) const {
    flipable->SetFlip(!flipable->GetFlip());
}
