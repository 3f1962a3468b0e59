// One option of a choice menu: the caption on its button (variable references allowed), what
// happens when it is chosen, and the condition under which the menu action offers it.
#pragma once

#include <string>

#include "story/vylActionEvent.h"
#include "story/vylNullCondition.h"

struct vylChoiceMenuItem {
    std::string caption;
    vylActionEvent event;
    // The root of the condition tree; the menu action evaluates it, the menu does not.
    vylNullCondition condition;
};
