// Whether a story is being played (as opposed to edited): widgets and traits test it. The
// story player sets it when a story starts and clears it when the story ends; the host sets it
// once at start.
#pragma once

inline bool vylPlayMode = false;
