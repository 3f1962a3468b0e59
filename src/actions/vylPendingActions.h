// The actions this player cannot run yet: each stands in under its own class name, key,
// display name and description (vylActPending), so pages that hold them load, save and play
// on. An action that can run replaces its line here with a class of its own.
#pragma once

#include "actions/vylActPending.h"

struct vylActInfoActorEnter {
    static constexpr const char* kKey = "actor-enter";
    static constexpr const char* kDisplayName = "Enter actor";
    static constexpr const char* kDescription = "Add an actor to the scene";
};
using vylActActorEnter = vylActPendingAs<vylActInfoActorEnter>;

struct vylActInfoActorLeave {
    static constexpr const char* kKey = "actor-leave";
    static constexpr const char* kDisplayName = "Withdraw actor";
    static constexpr const char* kDescription = "Withdraw an actor from the scene";
};
using vylActActorLeave = vylActPendingAs<vylActInfoActorLeave>;

struct vylActInfoInteractiveMenu {
    static constexpr const char* kKey = "menu";
    static constexpr const char* kDisplayName = "Show menu";
    static constexpr const char* kDescription = "Show an interactive menu";
};
using vylActInteractiveMenu = vylActPendingAs<vylActInfoInteractiveMenu>;

struct vylActInfoActorRename {
    static constexpr const char* kKey = "actor-rename";
    static constexpr const char* kDisplayName = "Rename actor";
    static constexpr const char* kDescription = "Rename an actor";
};
using vylActActorRename = vylActPendingAs<vylActInfoActorRename>;
