/*
 * Checks that GetLocalTime reads a plausible clock, gives the fixed time once
 * win32::UseFixedLocalTime has set one, and goes back to the clock after win32::UseRealLocalTime.
 */
#include <gtest/gtest.h>

#include "platform/win32/LocalTime.h"

namespace {

TEST(LocalTime, ReadsTheClockOrTheFixedTimeOfATest) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
    EXPECT_GE(now.wDay, 1);
    EXPECT_LE(now.wDay, 31);
    EXPECT_LE(now.wHour, 23);
    EXPECT_LE(now.wMinute, 59);
    EXPECT_LE(now.wSecond, 59);
    EXPECT_LE(now.wMilliseconds, 999);

    SYSTEMTIME fixed;
    fixed.wYear = 1999;
    fixed.wMonth = 12;
    fixed.wDay = 31;
    fixed.wHour = 23;
    win32::UseFixedLocalTime(fixed);
    SYSTEMTIME read;
    GetLocalTime(&read);
    EXPECT_EQ(read.wYear, 1999);
    EXPECT_EQ(read.wHour, 23);
    // The fixed time outlasts a single read; without this call the next one would still give 1999.
    win32::UseRealLocalTime();
    GetLocalTime(&read);
    EXPECT_GE(read.wYear, 2024);
    GetLocalTime(nullptr);
}

} // namespace
