// Trait registration and the trait catalogue.
#include "widgets/vylTraitRegistry.h"

#include "widgets/vylTraitColor.h"
#include "widgets/vylTraitDialogueAgent.h"
#include "widgets/vylTraitGameStateCaption.h"
#include "widgets/vylTraitGameStateThumbnail.h"
#include "widgets/vylTraitNameAgent.h"
#include "widgets/vylTraitOpacity.h"
#include "widgets/vylTraitPortraitAgent.h"
#include "widgets/vylTraitPositionX.h"
#include "widgets/vylTraitPositionY.h"
#include "widgets/vylTraitRotate.h"
#include "widgets/vylTraitScale.h"
#include "widgets/vylTraitSpin.h"
#include "widgets/vylTraitStoryLog.h"
#include "widgets/vylTraitTextureU.h"
#include "widgets/vylTraitTextureV.h"
#include "widgets/vylTraitWaitIndicator.h"

namespace {

template <class T>
qrObjectModifier* Create() {
    return new T();
}

} // namespace

std::map<std::string, vylTraitInfo>& vylTraitRegistry::Traits() {
    static std::map<std::string, vylTraitInfo> traits;
    return traits;
}

std::map<std::string, std::map<std::string, std::string>>& vylTraitRegistry::Categories() {
    static std::map<std::string, std::map<std::string, std::string>> categories;
    return categories;
}

bool vylTraitRegistry::RegisterTrait(const std::string& displayName, const std::string& typeKey,
                                     const std::string& category, const std::string& attachToType,
                                     Creator creator) {
    qrObjectModifierFactory* factory = qrObjectModifierFactory::Instance();
    if (typeKey.empty() || factory->IsRegistered(typeKey)) return false;
    factory->Register(typeKey, creator, false);
    Traits()[displayName] = vylTraitInfo{typeKey, attachToType};
    if (!category.empty()) Categories()[category][typeKey] = displayName;
    return true;
}

void RegisterTransformTraits() {
    // The short keys are older names of the same traits, which save under their full keys;
    // "scale" and "rotate" stay with the built-in timed modifiers, which hold them already.
    vylTraitRegistry::RegisterTrait("Constant rotation", "spin", "", "Object", &Create<vylTraitSpin>);
    vylTraitRegistry::RegisterTrait("Animate scale", "scale", "", "Object", &Create<vylTraitScale>);
    vylTraitRegistry::RegisterTrait("Animate opacity", "opacity", "", "Object", &Create<vylTraitOpacity>);
    vylTraitRegistry::RegisterTrait("Animate position (x)", "position-x", "", "Object",
                                    &Create<vylTraitPositionX>);
    vylTraitRegistry::RegisterTrait("Animate position (y)", "position-y", "", "Object",
                                    &Create<vylTraitPositionY>);
    vylTraitRegistry::RegisterTrait("Animate rotation", "rotate", "", "Object", &Create<vylTraitRotate>);
    vylTraitRegistry::RegisterTrait("Constant rotation", "ConstantRotation", "Transform", "Object",
                                    &Create<vylTraitSpin>);
    vylTraitRegistry::RegisterTrait("Animate scale", "AnimateScale", "Transform", "Object",
                                    &Create<vylTraitScale>);
    vylTraitRegistry::RegisterTrait("Animate opacity", "AnimateOpacity", "Transform", "Object",
                                    &Create<vylTraitOpacity>);
    vylTraitRegistry::RegisterTrait("Animate position (x)", "AnimateX", "Transform", "Object",
                                    &Create<vylTraitPositionX>);
    vylTraitRegistry::RegisterTrait("Animate position (y)", "AnimateY", "Transform", "Object",
                                    &Create<vylTraitPositionY>);
    vylTraitRegistry::RegisterTrait("Animate rotation", "AnimateRotation", "Transform", "Object",
                                    &Create<vylTraitRotate>);
    vylTraitRegistry::RegisterTrait("Animate color", "AnimateColor", "Transform", "Object",
                                    &Create<vylTraitColor>);
    vylTraitRegistry::RegisterTrait("Scroll texture (u)", "AnimateTextureX", "Transform", "Image",
                                    &Create<vylTraitTextureU>);
    vylTraitRegistry::RegisterTrait("Scroll texture (v)", "AnimateTextureY", "Transform", "Image",
                                    &Create<vylTraitTextureV>);
}

void RegisterStoryTraits() {
    vylTraitRegistry::RegisterTrait("Waiting indicator", "ShowOnWait", "Story", "Object",
                                    &Create<vylTraitWaitIndicator>);
    vylTraitRegistry::RegisterTrait("Show dialogue/paragraph", "ShowDialogue", "Story", "Object",
                                    &Create<vylTraitDialogueAgent>);
    vylTraitRegistry::RegisterTrait("Show paragraph name", "ShowName", "Story", "Object",
                                    &Create<vylTraitNameAgent>);
    vylTraitRegistry::RegisterTrait("Portrait", "Portrait", "Story", "StateObject",
                                    &Create<vylTraitPortraitAgent>);
    vylTraitRegistry::RegisterTrait("Show story log", "ShowLog", "Story", "Object",
                                    &Create<vylTraitStoryLog>);
    vylTraitRegistry::RegisterTrait("Show game state thumbnail", "GameStateThumbnail", "Game state", "Image",
                                    &Create<vylTraitGameStateThumbnail>);
    vylTraitRegistry::RegisterTrait("Show saved game info", "GameStateInfo", "Game state", "Object",
                                    &Create<vylTraitGameStateCaption>);
}
