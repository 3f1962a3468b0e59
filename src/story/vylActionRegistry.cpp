// The action registry singleton; it starts empty and the story application registers the
// story's actions into it.
#include "story/vylActionRegistry.h"

vylActionRegistry::vylActionRegistry() = default;

vylActionRegistry::~vylActionRegistry() = default;

const vylActionInfo* vylActionRegistry::FindInfo(const std::string& key) const {
    const auto it = info_.find(key);
    return it == info_.end() ? nullptr : &it->second;
}
