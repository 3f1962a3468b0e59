// The actions this player cannot run yet: each stands in under its own class name, key,
// display name and description (vylActPending), so pages that hold them load, save and play
// on. An action that can run replaces its line here with a class of its own.
#pragma once

#include "actions/vylActPending.h"

struct vylActInfoInteractiveMenu {
    static constexpr const char* kKey = "menu";
    static constexpr const char* kDisplayName = "Show menu";
    static constexpr const char* kDescription = "Show an interactive menu";
};
using vylActInteractiveMenu = vylActPendingAs<vylActInfoInteractiveMenu>;

