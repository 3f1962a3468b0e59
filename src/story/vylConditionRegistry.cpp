// The condition types.
#include "story/vylConditionRegistry.h"

#include "story/vylGameMemoryCondition.h"
#include "story/vylNullCondition.h"

// Registers the two condition types by key; nodes of a type left out here are dropped on load.
vylConditionRegistry::vylConditionRegistry() {
    RegisterType<vylNullCondition>(vylNullCondition::kKey);
    RegisterType<vylGameMemoryCondition>(vylGameMemoryCondition::kKey);
}

vylConditionRegistry::~vylConditionRegistry() = default;
