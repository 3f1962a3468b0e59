// The transition registry singleton and its 23 transitions.
#include "story/transitions/vylTransitionRegistry.h"

#include "story/transitions/vylPTColorFade.h"
#include "story/transitions/vylPTCrossFade.h"
#include "story/transitions/vylPTFlash.h"
#include "story/transitions/vylPTFlipPageBase.h"
#include "story/transitions/vylPTGradientColorBase.h"
#include "story/transitions/vylPTGradientCrossBase.h"
#include "story/transitions/vylPTTurnPageBase.h"

// Fills two tables when the registry is constructed: creators by key, from which the renderer
// makes the transition a page's settings name, and keys by display name for choice lists. Each
// transition class supplies its own key and name, so adding one here feeds both.
const std::map<std::string, std::string>& vylTransitionRegistry::InstanceDisplayNames() {
    return Instance()->GetDisplayNames();
}

// The order is the registry's key list, which stored projects and editors see.
vylTransitionRegistry::vylTransitionRegistry() {
    // The call without arguments picks the template, which reads kTypeKey and kDisplayName from
    // the class and passes them on with a creator.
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

vylTransitionRegistry::~vylTransitionRegistry() = default;

void vylTransitionRegistry::Add(const std::string& key, const std::string& displayName, Creator creator) {
    Register(key, creator, false);
    // Assignment overwrites: of two transitions sharing a display name, only the key added last
    // could be found by it.
    displayNames_[displayName] = key;
}
