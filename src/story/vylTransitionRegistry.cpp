// The transition registry singleton.
#include "story/vylTransitionRegistry.h"

namespace {
vylTransitionRegistry* gRegistry = nullptr;
}

vylTransitionRegistry* vylTransitionRegistry::Instance() {
    if (!gRegistry) gRegistry = new vylTransitionRegistry();
    return gRegistry;
}

void vylTransitionRegistry::Destroy() {
    delete gRegistry;
    gRegistry = nullptr;
}
