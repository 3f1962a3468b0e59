// The action registry singleton.
#include "actions/vylActionRegistry.h"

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

vylActionRegistry::vylActionRegistry() {
    for (const char* category : {"Audio", "Video", "Camera", "Objects", "Scripting", "Story", "Transform"})
        categories_[category];
}

const vylActionInfo* vylActionRegistry::FindInfo(const std::string& key) const {
    const auto it = info_.find(key);
    return it == info_.end() ? nullptr : &it->second;
}
