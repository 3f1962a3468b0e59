// What holds a main action list: a page, and the screens derived from pages.
#pragma once

#include "story/vylActionList.h"

class vylActionOwner {
public:
    vylActionList& GetActionList() { return actions_; }
    const vylActionList& GetActionList() const { return actions_; }

protected:
    vylActionOwner() = default;
    ~vylActionOwner() = default;

    vylActionList actions_;
};
