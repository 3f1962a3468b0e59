// Screens and widget input: the object's parent chain against the story's open-screen stack.
#include "widgets/IsOnTopmostScreen.h"

#include "scene/qrObject.h"
#include "story/vylStoryManager.h"

bool IsOnTopmostScreen(const qrObject* object) {
    if (!object) return false;
    const vylStoryManager* story = vylStoryManager::Current();
    const vylOpenScreen* top = story ? story->GetTopScreen() : nullptr;
    const qrObject* topRoot = top ? top->root : nullptr;
    const qrObject* screens = story ? story->GetScreenContainer() : nullptr;
    for (const qrObject* parent = object->GetParent(); parent; parent = parent->GetParent()) {
        if (topRoot && parent == topRoot) return true;
        // Under the screens container but not under the top root: a covered or closing screen.
        if (screens && parent == screens) return false;
    }
    return !top;
}
