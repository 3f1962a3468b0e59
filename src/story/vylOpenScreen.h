// A screen on the stack of open screens, with the container that shows it, and the objects of
// shared layers it took from what was drawn below it.
#pragma once

#include <vector>

#include "core/qrWeakRef.h"

class qrObject;
class vylObject;
class vylScreenPage;

// A story object of a layer that the screen's scene shares with the scene below, and the live
// object the scene below drew it with when the screen opened: a story object has one live
// object, so the screen takes it for its own while it is open and gives it back as it closes.
struct vylLentObject {
    qrWeakRef<vylObject> object;
    qrWeakRef<qrObject> live;
};

struct vylOpenScreen {
    qrObject* root = nullptr; // under the open-screens container
    vylScreenPage* screen = nullptr;
    std::vector<vylLentObject> lent;
};
