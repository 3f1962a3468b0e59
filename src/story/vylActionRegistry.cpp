// The action registry singleton; it starts empty and the story application registers the
// story's actions into it.
#include "story/vylActionRegistry.h"

namespace {
vylActionRegistry* gRegistry = nullptr;
}

vylActionRegistry* vylActionRegistry::Instance() {
    if (!gRegistry) gRegistry = new vylActionRegistry();
    return gRegistry;
}

bool vylActionRegistry::Exists() {
    return gRegistry != nullptr;
}

void vylActionRegistry::Destroy() {
    delete gRegistry;
    gRegistry = nullptr;
}

vylActionRegistry::vylActionRegistry() = default;

const vylActionInfo* vylActionRegistry::FindInfo(const std::string& key) const {
    const auto it = info_.find(key);
    return it == info_.end() ? nullptr : &it->second;
}
