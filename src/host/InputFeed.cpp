// Input conversions of the host window.
#include "host/InputFeed.h"

#include <algorithm>
#include <cctype>

namespace host {

int CentreRelative(int position, int size) {
    return position - static_cast<int>(size * 0.5);
}

int WheelAccumulator::Add(int rotation, int delta) {
    if (delta <= 0) return 0;
    remainder_ += rotation;
    const int notches = remainder_ / delta; // toward zero, so both directions keep their sign
    remainder_ -= notches * delta;
    return notches;
}

bool IsDebugSwitch(const std::string& argument) {
    std::string text = argument;
    std::replace(text.begin(), text.end(), '-', '/');
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "/debug";
}

} // namespace host
