// Where the story stands: the current page by chapter and page index (or, for a screen, the
// screen's uid), with the names kept for display. The story structure fills and applies it.
#pragma once

#include <cstdint>
#include <string>

struct vylStoryPosition {
    std::string chapterName;
    std::string pageName;
    std::int32_t chapterIndex = -1;
    // The page's index in its chapter, or the screen's uid.
    std::int32_t pageIndex = -1;
    bool isScreen = false;
};
