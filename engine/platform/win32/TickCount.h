// GetTickCount: a 32-bit millisecond count that wraps like the Windows one. Tests switch it
// to a manual clock they set and advance, so time-driven code runs without sleeping.
#pragma once

#include <cstdint>

std::uint32_t GetTickCount();

namespace win32 {

// The same count as the system's timer tick last saw it: up to a tick (a few milliseconds)
// behind GetTickCount, for a tenth of its cost. For checks made at every step of a script.
// Follows the manual clock as GetTickCount does.
std::uint32_t CoarseTickCount();

// From now on GetTickCount returns `start` until advanced.
void UseManualTickCount(std::uint32_t start);
// Adds milliseconds to the manual clock (wrapping at 2^32).
void AdvanceTickCount(std::uint32_t milliseconds);
// Back to the steady clock.
void UseRealTickCount();

} // namespace win32
