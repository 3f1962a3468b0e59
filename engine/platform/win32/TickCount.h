// GetTickCount: a 32-bit millisecond count that wraps like the Windows one. Tests switch it
// to a manual clock they set and advance, so time-driven code runs without sleeping.
#pragma once

#include <cstdint>

std::uint32_t GetTickCount();

namespace win32 {

// From now on GetTickCount returns `start` until advanced.
void UseManualTickCount(std::uint32_t start);
// Adds milliseconds to the manual clock (wrapping at 2^32).
void AdvanceTickCount(std::uint32_t milliseconds);
// Back to the steady clock.
void UseRealTickCount();

} // namespace win32
