// The transition registry singleton and its 23 transitions.
#include "story/vylTransitionRegistry.h"

#include "story/vylPTColorFade.h"
#include "story/vylPTCrossFade.h"
#include "story/vylPTFlash.h"
#include "story/vylPTFlipPageBase.h"
#include "story/vylPTGradientColorBase.h"
#include "story/vylPTGradientCrossBase.h"
#include "story/vylPTTurnPageBase.h"

namespace {
// Keeps one heap-allocated registry of page transitions, built on the first request and filled by
// its constructor, so callers get it with its transitions already added. Adding one stores its
// creator under a key and its label in the display-name map.
vylTransitionRegistry* gRegistry = nullptr;
}

vylTransitionRegistry* vylTransitionRegistry::Instance() {
    if (!gRegistry) gRegistry = new vylTransitionRegistry();
    return gRegistry;
}

// Asks without building the registry, which Instance would do.
bool vylTransitionRegistry::Exists() {
    return gRegistry != nullptr;
}

// Resetting the pointer lets a later Instance build a new registry; pointers handed out earlier
// are dead after this call.
void vylTransitionRegistry::Destroy() {
    delete gRegistry;
    gRegistry = nullptr;
}

// The order is the registry's key list, which stored projects and editors see.
vylTransitionRegistry::vylTransitionRegistry() {
    Add<vylPTColorFade>();
    Add<vylPTCrossFade>();
    Add<vylPTFlash>();
    Add<vylPTGradientCrossN>();
    Add<vylPTGradientCrossS>();
    Add<vylPTGradientCrossE>();
    Add<vylPTGradientCrossW>();
    Add<vylPTGradientCrossSE>();
    Add<vylPTGradientCrossNE>();
    Add<vylPTGradientCrossSW>();
    Add<vylPTGradientCrossNW>();
    Add<vylPTGradientColorN>();
    Add<vylPTGradientColorS>();
    Add<vylPTGradientColorE>();
    Add<vylPTGradientColorW>();
    Add<vylPTGradientColorSE>();
    Add<vylPTGradientColorNE>();
    Add<vylPTGradientColorSW>();
    Add<vylPTGradientColorNW>();
    Add<vylPTFlipPageLeft>();
    Add<vylPTFlipPageRight>();
    Add<vylPTTurnPageLeft>();
    Add<vylPTTurnPageRight>();
}

void vylTransitionRegistry::Add(const std::string& key, const std::string& displayName, Creator creator) {
    Register(key, creator, false);
    // Assignment means a repeated label keeps the later key.
    displayNames_[displayName] = key;
}
