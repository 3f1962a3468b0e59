// A screen on the stack of open screens, with the container that shows it and what stood in the
// layers it shares with the page as it opened.
#pragma once

#include <vector>

#include "core/qrWeakRef.h"

class qrObject;
class vylObject;
class vylScreenPage;

struct vylOpenScreen {
    qrObject* root = nullptr; // under the open-screens container
    vylScreenPage* screen = nullptr;
    // The objects of its shared layers as it opened: one that came later and that nothing on
    // stage draws once it closed stood on it alone.
    std::vector<qrWeakRef<vylObject>> sharedAtOpen;
};
