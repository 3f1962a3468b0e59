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

struct vylActInfoChangeState {
    static constexpr const char* kKey = "change_state";
    static constexpr const char* kDisplayName = "Change state";
    static constexpr const char* kDescription = "Change the state of a set object";
};
using vylActChangeState = vylActPendingAs<vylActInfoChangeState>;

struct vylActInfoChangeAnimation {
    static constexpr const char* kKey = "change_anim";
    static constexpr const char* kDisplayName = "Change animation";
    static constexpr const char* kDescription = "Change animation sequence of an animated image";
};
using vylActChangeAnimation = vylActPendingAs<vylActInfoChangeAnimation>;

struct vylActInfoSetText {
    static constexpr const char* kKey = "settext";
    static constexpr const char* kDisplayName = "Set text";
    static constexpr const char* kDescription = "Change the value of a text object";
};
using vylActSetText = vylActPendingAs<vylActInfoSetText>;

struct vylActInfoShowAt {
    static constexpr const char* kKey = "showat";
    static constexpr const char* kDisplayName = "Show object at ...";
    static constexpr const char* kDescription = "Show and position an object";
};
using vylActShowAt = vylActPendingAs<vylActInfoShowAt>;

struct vylActInfoFade {
    static constexpr const char* kKey = "fade";
    static constexpr const char* kDisplayName = "Fade object";
    static constexpr const char* kDescription = "Fade an object in or out";
};
using vylActFade = vylActPendingAs<vylActInfoFade>;

struct vylActInfoSetColor {
    static constexpr const char* kKey = "setcolor";
    static constexpr const char* kDisplayName = "Change object color";
    static constexpr const char* kDescription = "Change the color of an object";
};
using vylActSetColor = vylActPendingAs<vylActInfoSetColor>;

struct vylActInfoShakeObject {
    static constexpr const char* kKey = "shake";
    static constexpr const char* kDisplayName = "Shake object";
    static constexpr const char* kDescription = "Shake an object";
};
using vylActShakeObject = vylActPendingAs<vylActInfoShakeObject>;

struct vylActInfoShowHide {
    static constexpr const char* kKey = "showhide";
    static constexpr const char* kDisplayName = "Change object visibility";
    static constexpr const char* kDescription = "Show or hide an object";
};
using vylActShowHide = vylActPendingAs<vylActInfoShowHide>;

struct vylActInfoShowHideLayer {
    static constexpr const char* kKey = "showhidelayer";
    static constexpr const char* kDisplayName = "Change layer visibility";
    static constexpr const char* kDescription = "Show or hide a layer";
};
using vylActShowHideLayer = vylActPendingAs<vylActInfoShowHideLayer>;

struct vylActInfoTransformCamera {
    static constexpr const char* kKey = "camera";
    static constexpr const char* kDisplayName = "Move camera";
    static constexpr const char* kDescription = "Move the camera";
};
using vylActTransformCamera = vylActPendingAs<vylActInfoTransformCamera>;

struct vylActInfoResetCamera {
    static constexpr const char* kKey = "reset-camera";
    static constexpr const char* kDisplayName = "Reset camera";
    static constexpr const char* kDescription = "Reset the camera to its default position";
};
using vylActResetCamera = vylActPendingAs<vylActInfoResetCamera>;

struct vylActInfoShakeScene {
    static constexpr const char* kKey = "shake-scene";
    static constexpr const char* kDisplayName = "Shake camera";
    static constexpr const char* kDescription = "Shake the camera";
};
using vylActShakeScene = vylActPendingAs<vylActInfoShakeScene>;

struct vylActInfoMultiTransform {
    static constexpr const char* kKey = "transform";
    static constexpr const char* kDisplayName = "Transform object";
    static constexpr const char* kDescription = "Move, resize, rotate and/or scale an object";
};
using vylActMultiTransform = vylActPendingAs<vylActInfoMultiTransform>;

struct vylActInfoMove {
    static constexpr const char* kKey = "move";
    static constexpr const char* kDisplayName = "Move object";
    static constexpr const char* kDescription = "Move an object";
};
using vylActMove = vylActPendingAs<vylActInfoMove>;

struct vylActInfoRotate {
    static constexpr const char* kKey = "rotate";
    static constexpr const char* kDisplayName = "Rotate object";
    static constexpr const char* kDescription = "Rotate an object";
};
using vylActRotate = vylActPendingAs<vylActInfoRotate>;

struct vylActInfoScale {
    static constexpr const char* kKey = "scale";
    static constexpr const char* kDisplayName = "Scale object";
    static constexpr const char* kDescription = "Scale an object";
};
using vylActScale = vylActPendingAs<vylActInfoScale>;

struct vylActInfoResize {
    static constexpr const char* kKey = "resize";
    static constexpr const char* kDisplayName = "Resize object";
    static constexpr const char* kDescription = "Resize an object";
};
using vylActResize = vylActPendingAs<vylActInfoResize>;

struct vylActInfoMirror {
    static constexpr const char* kKey = "mirror";
    static constexpr const char* kDisplayName = "Mirror object";
    static constexpr const char* kDescription = "Mirror an object (horizontally)";
};
using vylActMirror = vylActPendingAs<vylActInfoMirror>;

struct vylActInfoFlip {
    static constexpr const char* kKey = "flip";
    static constexpr const char* kDisplayName = "Flip object";
    static constexpr const char* kDescription = "Flip an object (vertically)";
};
using vylActFlip = vylActPendingAs<vylActInfoFlip>;

struct vylActInfoSetVariable {
    static constexpr const char* kKey = "setvar";
    static constexpr const char* kDisplayName = "Set game variable";
    static constexpr const char* kDescription = "Set or modify the value of a game variable";
};
using vylActSetVariable = vylActPendingAs<vylActInfoSetVariable>;

struct vylActInfoSetSwitch {
    static constexpr const char* kKey = "setswitch";
    static constexpr const char* kDisplayName = "Set switch";
    static constexpr const char* kDescription = "Change the value of a game switch";
};
using vylActSetSwitch = vylActPendingAs<vylActInfoSetSwitch>;

struct vylActInfoTextEntry {
    static constexpr const char* kKey = "input";
    static constexpr const char* kDisplayName = "Get user input";
    static constexpr const char* kDescription = "Show a dialog that asks the player to enter some text";
};
using vylActTextEntry = vylActPendingAs<vylActInfoTextEntry>;

struct vylActInfoExecuteScript {
    static constexpr const char* kKey = "script";
    static constexpr const char* kDisplayName = "Run script";
    static constexpr const char* kDescription = "Run script (code)";
};
using vylActExecuteScript = vylActPendingAs<vylActInfoExecuteScript>;
