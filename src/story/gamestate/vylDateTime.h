// The local date and time a saved game carries: stamped when it is written, shown in the
// saved-game list and used to order it. Saved games store the text of FormatNow, which Parse
// reads back; the clock is GetLocalTime.
#pragma once

#include <cstdint>
#include <string>

class vylDateTime {
public:
    // The current local time.
    vylDateTime();
    vylDateTime(int year, int month, int day, int hour, int minute, int second);

    void SetNow();
    void Assign(const vylDateTime& other) { *this = other; }
    bool Equals(const vylDateTime& other) const;
    // Chronological order; equal stamps are not less.
    bool Less(const vylDateTime& other) const;
    // "month/day/year hour:minute" (the minute with a leading zero below 10, nothing else
    // padded), with ":second" added when asked.
    std::string Format(bool withSeconds) const;
    // The current local time as saved games store it: "month/day/year hh:mm:ss" (or "hh:mm").
    static std::string FormatNow(bool withSeconds);
    // Reads what FormatNow wrote; a malformed date leaves every field 0, a malformed time the
    // time fields. Never fails.
    void Parse(const std::string& text);

    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};
