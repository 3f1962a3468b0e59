// One running action list on the action runner's stack: where it stands and which action has
// been started there.
#pragma once

class vylAction;
class vylActionList;

struct vylActionContext {
    // Not owned.
    vylActionList* list = nullptr;
    // The action to run next or being run (0 = the first).
    int index = 0;
    // The action at index once it was started; null before and after.
    vylAction* current = nullptr;
    // Whoever pushed the list: a page's, thread's or screen's uid; 0 when restored from a save.
    int owner = 0;
    // Pushed by a screen's opening: it leaves as that screen closes, and a save leaves it out.
    // The owner cannot tell: a screen that is the page, or a page given a screen's uid, pushes
    // its own list under that uid.
    bool screen = false;
};
