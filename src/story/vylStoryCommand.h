// Work that would tear the scene down while scripts or input handlers run (changing page,
// opening or closing a screen, ending the story), queued with the story player and carried
// out at the end of its update.
#pragma once

#include <cstdint>
#include <string>

struct vylStoryCommand {
    enum Kind : std::int32_t { kChangePage = 1, kOpenScreen = 2, kCloseScreen = 3, kExit = 4, kLoadGame = 5 };

    std::int32_t kind = 0;
    // Not read by any kind.
    std::string text;
    // kChangePage: a destination code or page uid (vylStoryManager::ResolveDestination);
    // kOpenScreen: the screen's uid; kLoadGame: the saved-game slot; otherwise 0.
    std::int32_t value = 0;
};
