// The order in which the story's services are torn down.
#include "app/vylStoryServices.h"

#include "story/editing/vylUndoHistory.h"
#include "story/vylActionRegistry.h"
#include "story/vylAudioManager.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylConditionRegistry.h"
#include "story/vylCursorNotifier.h"
#include "story/vylObjectFactory.h"
#include "story/vylPageChangeNotifier.h"
#include "story/vylPreloadNotifier.h"
#include "story/vylProjectManager.h"
#include "story/vylPropertyChangeNotifier.h"
#include "story/vylSceneNotifier.h"
#include "story/vylUserInputNotifier.h"

// Keep this order: the story application has always torn the story down in it. A service may
// still reach one that goes after it while it is torn down (the project's game memory tells
// its variables' observers as it lets them go), and one reached after it went would be made
// anew and outlive the story.
void vylStoryServices::ShutDown() {
    vylPageChangeNotifier::Destroy();
    vylUndoHistory::Destroy();
    vylAudioManager::Destroy();
    vylActionRegistry::Destroy();
    vylObjectFactory::Destroy();
    vylChoiceMenuManager::Destroy();
    vylProjectManager::Destroy();
    vylSceneNotifier::Destroy();
    vylConditionRegistry::Destroy();
    vylPreloadNotifier::Destroy();
    vylUserInputNotifier::Destroy();
    vylCursorNotifier::Destroy();
    vylPropertyChangeNotifier::Destroy();
}
