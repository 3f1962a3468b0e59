// The action registry holding the story's actions, filled as the story application fills it,
// for tests that play actions without the application.
#pragma once

#include "actions/RegisterStoryActions.h"
#include "story/vylActionRegistry.h"

inline vylActionRegistry* StoryActions() {
    vylActionRegistry* registry = vylActionRegistry::Instance();
    if (registry->GetKeys().empty()) RegisterStoryActions(*registry);
    return registry;
}
