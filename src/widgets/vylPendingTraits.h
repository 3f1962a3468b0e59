// The traits this player cannot run yet: each stands in under its own class name, key,
// display name and attach-to type (vylTraitPending). A trait that can run replaces its line
// here with a class of its own.
#pragma once

#include "widgets/vylTraitPending.h"

struct vylTraitInfoSpin {
    static constexpr const char* kKey = "ConstantRotation";
    static constexpr const char* kDisplayName = "Constant rotation";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitSpin = vylTraitPendingAs<vylTraitInfoSpin>;

// Here the key follows the display name, not the alias: "AnimateScale" belongs to vylTraitScale.
struct vylTraitInfoScale {
    static constexpr const char* kKey = "AnimateScale";
    static constexpr const char* kDisplayName = "Animate scale";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitScale = vylTraitPendingAs<vylTraitInfoScale>;

struct vylTraitInfoOpacity {
    static constexpr const char* kKey = "AnimateOpacity";
    static constexpr const char* kDisplayName = "Animate opacity";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitOpacity = vylTraitPendingAs<vylTraitInfoOpacity>;

// Each axis is a trait with its own key, so one object can name x, y or both.
struct vylTraitInfoPositionX {
    static constexpr const char* kKey = "AnimateX";
    static constexpr const char* kDisplayName = "Animate position (x)";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitPositionX = vylTraitPendingAs<vylTraitInfoPositionX>;

struct vylTraitInfoPositionY {
    static constexpr const char* kKey = "AnimateY";
    static constexpr const char* kDisplayName = "Animate position (y)";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitPositionY = vylTraitPendingAs<vylTraitInfoPositionY>;

// Not the same trait as vylTraitSpin: this key is "AnimateRotation", the other "ConstantRotation",
// and the two must stay distinct.
struct vylTraitInfoRotate {
    static constexpr const char* kKey = "AnimateRotation";
    static constexpr const char* kDisplayName = "Animate rotation";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitRotate = vylTraitPendingAs<vylTraitInfoRotate>;

struct vylTraitInfoColor {
    static constexpr const char* kKey = "AnimateColor";
    static constexpr const char* kDisplayName = "Animate color";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitColor = vylTraitPendingAs<vylTraitInfoColor>;

// The alias and the display name say u where the key says X; the v trait below pairs with Y in the
// same way. Its attach-to type is "Image", narrower than the "Object" of the traits above.
struct vylTraitInfoTextureU {
    static constexpr const char* kKey = "AnimateTextureX";
    static constexpr const char* kDisplayName = "Scroll texture (u)";
    static constexpr const char* kAttachTo = "Image";
};
using vylTraitTextureU = vylTraitPendingAs<vylTraitInfoTextureU>;

struct vylTraitInfoTextureV {
    static constexpr const char* kKey = "AnimateTextureY";
    static constexpr const char* kDisplayName = "Scroll texture (v)";
    static constexpr const char* kAttachTo = "Image";
};
using vylTraitTextureV = vylTraitPendingAs<vylTraitInfoTextureV>;

// Attaches to "Image", while the saved game info trait below, which also concerns game states,
// attaches to "Object".
struct vylTraitInfoGameStateThumbnail {
    static constexpr const char* kKey = "GameStateThumbnail";
    static constexpr const char* kDisplayName = "Show game state thumbnail";
    static constexpr const char* kAttachTo = "Image";
};
using vylTraitGameStateThumbnail = vylTraitPendingAs<vylTraitInfoGameStateThumbnail>;

// The key ends in "Info" although the struct and alias end in "Caption"; a replacement class has
// to keep the key, not derive it from the alias.
struct vylTraitInfoGameStateCaption {
    static constexpr const char* kKey = "GameStateInfo";
    static constexpr const char* kDisplayName = "Show saved game info";
    static constexpr const char* kAttachTo = "Object";
};
using vylTraitGameStateCaption = vylTraitPendingAs<vylTraitInfoGameStateCaption>;
