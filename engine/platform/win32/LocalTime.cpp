// The local clock.
#include "platform/win32/LocalTime.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace {
// While this holds a value GetLocalTime returns it unchanged; empty means the system clock is
// read.
std::optional<SYSTEMTIME> gFixed;
}

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    if (gFixed) {
        *time = *gFixed;
        return;
    }
    // Seconds and milliseconds both come from this one reading; two readings could fall on either
    // side of a second's change.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The C library counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second reads as 59, as Windows never reports 60.
    time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // A clock before the epoch gives a negative remainder, which would wrap in an unsigned WORD.
    time->wMilliseconds = static_cast<WORD>(milliseconds < 0 ? 0 : milliseconds);
}

namespace win32 {

void UseFixedLocalTime(const SYSTEMTIME& time) {
    gFixed = time;
}

void UseRealLocalTime() {
    gFixed.reset();
}

} // namespace win32
