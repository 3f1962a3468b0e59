// Trait registration and the trait catalogue.
#include "widgets/vylTraitRegistry.h"

#include "scene/modifiers/qrObjectModifierFactory.h"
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

// Makes traits creatable by key and lists them for lookup by display name and by category.
// RegisterTrait enters a trait in the engine's modifier factory first and then in the registry's
// own tables. The two functions at the end feed it the transform and the story traits, with this
// template supplying a creator for each class. Their calls ignore the result, so a refused key is
// passed over silently.
template <class T>
qrObjectModifier* Create() {
    // The raw pointer leaves ownership with whoever calls the creator.
    return new T();
}

} // namespace

// An empty key, or one the factory already holds, returns false before any table changes. The test
// asks the factory and not this registry, so a fresh factory is filled again even when the
// registry already knows the key.
bool vylTraitRegistry::RegisterTrait(const std::string& displayName, const std::string& typeKey,
                                     const std::string& category, const std::string& attachToType,
                                     Creator creator) {
    qrObjectModifierFactory* factory = qrObjectModifierFactory::Instance();
    if (typeKey.empty() || factory->IsRegistered(typeKey)) return false;
    factory->Register(typeKey, creator, false);
    // A key registered again for a new engine keeps its first creator here.
    Register(typeKey, creator, false);
    // Keyed by display name, so a later call with the same name replaces the entry: "Constant
    // rotation" leads first to "spin" and then to "ConstantRotation".
    traits_[displayName] = vylTraitInfo{typeKey, attachToType};
    // A trait without a category can still be created by its key but is not listed under any
    // category.
    if (!category.empty()) categories_[category][typeKey] = displayName;
    return true;
}

// The short keys must come first. Both forms share a display name, and the last one registered is
// what that name leads to, so the reverse order would make the catalogue hand out the short keys.
void RegisterTransformTraits() {
    vylTraitRegistry* traits = vylTraitRegistry::Instance();
    // The short keys are older names of the same traits, which save under their full keys;
    // "scale" and "rotate" stay with the built-in timed modifiers, which hold them already.
    traits->RegisterTrait("Constant rotation", "spin", "", "Object", &Create<vylTraitSpin>);
    traits->RegisterTrait("Animate scale", "scale", "", "Object", &Create<vylTraitScale>);
    traits->RegisterTrait("Animate opacity", "opacity", "", "Object", &Create<vylTraitOpacity>);
    traits->RegisterTrait("Animate position (x)", "position-x", "", "Object", &Create<vylTraitPositionX>);
    traits->RegisterTrait("Animate position (y)", "position-y", "", "Object", &Create<vylTraitPositionY>);
    traits->RegisterTrait("Animate rotation", "rotate", "", "Object", &Create<vylTraitRotate>);
    traits->RegisterTrait("Constant rotation", "ConstantRotation", "Transform", "Object",
                          &Create<vylTraitSpin>);
    traits->RegisterTrait("Animate scale", "AnimateScale", "Transform", "Object", &Create<vylTraitScale>);
    traits->RegisterTrait("Animate opacity", "AnimateOpacity", "Transform", "Object",
                          &Create<vylTraitOpacity>);
    traits->RegisterTrait("Animate position (x)", "AnimateX", "Transform", "Object",
                          &Create<vylTraitPositionX>);
    traits->RegisterTrait("Animate position (y)", "AnimateY", "Transform", "Object",
                          &Create<vylTraitPositionY>);
    traits->RegisterTrait("Animate rotation", "AnimateRotation", "Transform", "Object",
                          &Create<vylTraitRotate>);
    // The attach type given here only goes into the catalogue. The class makes its own check in
    // CanAttachTo, so the two have to be changed together.
    traits->RegisterTrait("Animate color", "AnimateColor", "Transform", "Object", &Create<vylTraitColor>);
    traits->RegisterTrait("Scroll texture (u)", "AnimateTextureX", "Transform", "Image",
                          &Create<vylTraitTextureU>);
    traits->RegisterTrait("Scroll texture (v)", "AnimateTextureY", "Transform", "Image",
                          &Create<vylTraitTextureV>);
}

// The keys and names repeat the constants of the trait classes as literals. "ShowDialogue", for
// one, must stay equal to vylTraitDialogueAgent::kKey, or the key a trait reports would not lead
// back to its creator.
void RegisterStoryTraits() {
    vylTraitRegistry* traits = vylTraitRegistry::Instance();
    traits->RegisterTrait("Waiting indicator", "ShowOnWait", "Story", "Object",
                          &Create<vylTraitWaitIndicator>);
    traits->RegisterTrait("Show dialogue/paragraph", "ShowDialogue", "Story", "Object",
                          &Create<vylTraitDialogueAgent>);
    traits->RegisterTrait("Show paragraph name", "ShowName", "Story", "Object", &Create<vylTraitNameAgent>);
    traits->RegisterTrait("Portrait", "Portrait", "Story", "StateObject", &Create<vylTraitPortraitAgent>);
    traits->RegisterTrait("Show story log", "ShowLog", "Story", "Object", &Create<vylTraitStoryLog>);
    // The thumbnail trait is limited to images because it sets a texture; the info trait below
    // accepts any object, since it can show or hide one that has no text.
    traits->RegisterTrait("Show game state thumbnail", "GameStateThumbnail", "Game state", "Image",
                          &Create<vylTraitGameStateThumbnail>);
    traits->RegisterTrait("Show saved game info", "GameStateInfo", "Game state", "Object",
                          &Create<vylTraitGameStateCaption>);
}
