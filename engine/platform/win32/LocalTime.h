// GetLocalTime: the local date and time as Windows reports it, read from localtime_r. Tests
// can fix the clock to a time of their choosing.
#pragma once

#include "platform/win32/WinTypes.h"

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;     // 1..12
    WORD wDayOfWeek = 0; // 0 Sunday
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

void GetLocalTime(SYSTEMTIME* time);

namespace win32 {

// From now on GetLocalTime reports this time.
void UseFixedLocalTime(const SYSTEMTIME& time);
// Back to the system clock.
void UseRealLocalTime();

} // namespace win32
