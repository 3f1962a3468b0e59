// Date stamps: the local clock, ordering, formatting and parsing in the C locale.
#include "story/gamestate/vylDateTime.h"

#include "platform/win32/CRuntime.h"
#include "platform/win32/LocalTime.h"

namespace {

// Keeps a local date and time in six small fields, filled from the system clock or from text, and
// compares, prints and reads them. Parse cuts its input at the slashes, a space and the colons,
// with the helpers here skipping blanks and turning runs of digits into numbers. Format prints the
// stored fields, while FormatNow reads the clock itself and touches no stamp. Less settles the
// year first and leaves the rest to WithinYear.
bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t';
}

std::size_t SkipSpaces(const std::string& text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// Reads the half-open range from..to; from may equal the text's length but not pass it, or substr
// throws.
int Number(const std::string& text, std::size_t from, std::size_t to) {
    return win32::atoi(text.substr(from, to - from));
}

// The last field of the time ends at the first character that is not a digit.
int LeadingDigits(const std::string& text, std::size_t from) {
    std::size_t to = from;
    while (to < text.size() && text[to] >= '0' && text[to] <= '9')
        ++to;
    return Number(text, from, to);
}

// A month counts as 31 days whatever its real length, so the result orders stamps but is no true
// distance. January 31 23:59:59 gives 5443199 and February 1 00:00:00 gives 5443200, still one
// more. This holds while the fields stay in calendar range.
std::uint32_t WithinYear(const vylDateTime& t) {
    // 2678400 is 31 days: month, day, hour, minute and second order as written.
    return t.month * 2678400u + t.day * 86400u + t.hour * 3600u + t.minute * 60u + t.second;
}

} // namespace

vylDateTime::vylDateTime() {
    SetNow();
}

// The casts keep the low 16 bits of the year and the low 8 of the rest, with no range check: a
// minute of 300 would become 44.
vylDateTime::vylDateTime(int y, int mo, int d, int h, int mi, int s)
    : year(static_cast<std::uint16_t>(y)), month(static_cast<std::uint8_t>(mo)),
      day(static_cast<std::uint8_t>(d)), hour(static_cast<std::uint8_t>(h)),
      minute(static_cast<std::uint8_t>(mi)), second(static_cast<std::uint8_t>(s)) {}

// One clock reading fills all the fields, so they belong to the same instant even at midnight.
void vylDateTime::SetNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    year = now.wYear;
    month = static_cast<std::uint8_t>(now.wMonth);
    day = static_cast<std::uint8_t>(now.wDay);
    hour = static_cast<std::uint8_t>(now.wHour);
    minute = static_cast<std::uint8_t>(now.wMinute);
    second = static_cast<std::uint8_t>(now.wSecond);
}

bool vylDateTime::Equals(const vylDateTime& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
           second == o.second;
}

bool vylDateTime::Less(const vylDateTime& other) const {
    if (year != other.year) return year < other.year;
    return WithinYear(*this) < WithinYear(other);
}

// March 7 2024, 9:05:07 prints as "3/7/2024 9:05:7": the second stays unpadded.
std::string vylDateTime::Format(bool withSeconds) const {
    const std::string date = win32::Format("%d/%d/%d", month, day, year);
    std::string time;
    if (withSeconds)
        time = win32::Format(minute > 9 ? "%d:%d:%d" : "%d:0%d:%d", hour, minute, second);
    else
        time = win32::Format(minute > 9 ? "%d:%d" : "%d:0%d", hour, minute);
    return date + " " + time;
}

std::string vylDateTime::FormatNow(bool withSeconds) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string date = win32::Format("%d/%d/%d", now.wMonth, now.wDay, now.wYear);
    if (withSeconds) return date + win32::Format(" %02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
    return date + win32::Format(" %02d:%02d", now.wHour, now.wMinute);
}

void vylDateTime::Parse(const std::string& text) {
    // Clearing first is what makes each early return below leave zeros instead of the previous
    // stamp.
    year = 0;
    month = day = hour = minute = second = 0;
    const std::size_t start = SkipSpaces(text, 0);
    if (start >= text.size()) return;
    const std::size_t slash1 = text.find('/', start);
    if (slash1 == std::string::npos) return;
    const std::size_t slash2 = text.find('/', slash1 + 1);
    if (slash2 == std::string::npos) return;
    const std::size_t blank = text.find(' ', slash2 + 1);
    // Nothing is stored until both slashes are found. In "3/7/2024 09:05:07" they stand at 1 and 3
    // and the blank at 8, giving 3, 7 and 2024.
    month = static_cast<std::uint8_t>(Number(text, start, slash1));
    day = static_cast<std::uint8_t>(Number(text, slash1 + 1, slash2));
    year = static_cast<std::uint16_t>(
        Number(text, slash2 + 1, blank == std::string::npos ? text.size() : blank));
    if (blank == std::string::npos) return;

    const std::size_t timeStart = SkipSpaces(text, blank + 1);
    if (timeStart >= text.size()) return;
    const std::size_t colon1 = text.find(':', timeStart);
    if (colon1 == std::string::npos) return;
    hour = static_cast<std::uint8_t>(Number(text, timeStart, colon1));
    const std::size_t colon2 = text.find(':', colon1 + 1);
    // With a single colon the minute is the last field, so it is read only up to its first
    // non-digit.
    if (colon2 == std::string::npos) {
        minute = static_cast<std::uint8_t>(LeadingDigits(text, colon1 + 1));
        return;
    }
    minute = static_cast<std::uint8_t>(Number(text, colon1 + 1, colon2));
    second = static_cast<std::uint8_t>(LeadingDigits(text, colon2 + 1));
}
