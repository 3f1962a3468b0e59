// The actions this player cannot run yet: each stands in under its own class name, key,
// display name and description (vylActPending), so pages that hold them load, save and play
// on. An action that can run replaces its line here with a class of its own.
#pragma once

#include "actions/vylActPending.h"

struct vylActInfoPlayMusic {
    static constexpr const char* kKey = "playbgm";
    static constexpr const char* kDisplayName = "Play BGM";
    static constexpr const char* kDescription = "Play background music";
};
using vylActPlayMusic = vylActPendingAs<vylActInfoPlayMusic>;

struct vylActInfoPlayVocal {
    static constexpr const char* kKey = "playvocal";
    static constexpr const char* kDisplayName = "Play vocal";
    static constexpr const char* kDescription = "Play a vocal sound";
};
using vylActPlayVocal = vylActPendingAs<vylActInfoPlayVocal>;

struct vylActInfoPlaySound {
    static constexpr const char* kKey = "playsnd";
    static constexpr const char* kDisplayName = "Play sound effect";
    static constexpr const char* kDescription = "Play a sound effect";
};
using vylActPlaySound = vylActPendingAs<vylActInfoPlaySound>;

struct vylActInfoStopMusic {
    static constexpr const char* kKey = "stopbgm";
    static constexpr const char* kDisplayName = "Stop BGM";
    static constexpr const char* kDescription = "Stop background music";
};
using vylActStopMusic = vylActPendingAs<vylActInfoStopMusic>;

struct vylActInfoStopVocal {
    static constexpr const char* kKey = "stopvocal";
    static constexpr const char* kDisplayName = "Stop vocal";
    static constexpr const char* kDescription = "Stop any playing vocal sound";
};
using vylActStopVocal = vylActPendingAs<vylActInfoStopVocal>;

struct vylActInfoStopSound {
    static constexpr const char* kKey = "stopsnd";
    static constexpr const char* kDisplayName = "Stop all sound effects";
    static constexpr const char* kDescription = "Stop any playing sound effect";
};
using vylActStopSound = vylActPendingAs<vylActInfoStopSound>;

struct vylActInfoPlayVideo {
    static constexpr const char* kKey = "playvideo";
    static constexpr const char* kDisplayName = "Play video";
    static constexpr const char* kDescription = "Play a video file";
};
using vylActPlayVideo = vylActPendingAs<vylActInfoPlayVideo>;

struct vylActInfoStopVideo {
    static constexpr const char* kKey = "stopvideo";
    static constexpr const char* kDisplayName = "Stop video";
    static constexpr const char* kDescription = "Stop a playing video";
};
using vylActStopVideo = vylActPendingAs<vylActInfoStopVideo>;

struct vylActInfoSeekVideo {
    static constexpr const char* kKey = "seekvideo";
    static constexpr const char* kDisplayName = "Seek video";
    static constexpr const char* kDescription = "Seek a playing video";
};
using vylActSeekVideo = vylActPendingAs<vylActInfoSeekVideo>;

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

struct vylActInfoChangeBackground {
    static constexpr const char* kKey = "background";
    static constexpr const char* kDisplayName = "Change background";
    static constexpr const char* kDescription = "Change the page background";
};
using vylActChangeBackground = vylActPendingAs<vylActInfoChangeBackground>;

struct vylActInfoConditional {
    static constexpr const char* kKey = "if";
    static constexpr const char* kDisplayName = "Branch";
    static constexpr const char* kDescription = "Conditional branch (if/else)";
};
using vylActConditional = vylActPendingAs<vylActInfoConditional>;

struct vylActInfoActorRename {
    static constexpr const char* kKey = "actor-rename";
    static constexpr const char* kDisplayName = "Rename actor";
    static constexpr const char* kDescription = "Rename an actor";
};
using vylActActorRename = vylActPendingAs<vylActInfoActorRename>;
