// The condition types.
#include "story/vylConditionRegistry.h"

#include "story/vylGameMemoryCondition.h"
#include "story/vylNullCondition.h"

namespace {
vylConditionRegistry* gRegistry = nullptr;
}

vylConditionRegistry* vylConditionRegistry::Instance() {
    if (!gRegistry) gRegistry = new vylConditionRegistry();
    return gRegistry;
}

void vylConditionRegistry::Destroy() {
    delete gRegistry;
    gRegistry = nullptr;
}

vylConditionRegistry::vylConditionRegistry() {
    RegisterType<vylNullCondition>(vylNullCondition::kKey);
    RegisterType<vylGameMemoryCondition>(vylGameMemoryCondition::kKey);
}
