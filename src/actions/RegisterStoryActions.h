// Registration of every story action into the action registry, by the story application.
#pragma once

class vylActionRegistry;

// Keys already known keep their first creator.
void RegisterStoryActions(vylActionRegistry& registry);
