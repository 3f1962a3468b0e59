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

void HeldKeyRepeat::Down(int key, std::uint32_t now) {
    if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) return;
    held_[key] = now + kDelay;
}

void HeldKeyRepeat::Up(int key) {
    held_.erase(key);
}

std::vector<int> HeldKeyRepeat::Due(std::uint32_t now) {
    std::vector<int> due;
    for (auto& [key, next] : held_) {
        // Differences, not comparisons, so that the tick count may wrap.
        if (static_cast<std::int32_t>(now - next) < 0) continue;
        due.push_back(key);
        next = now + kInterval;
    }
    return due;
}

bool IsDebugSwitch(const std::string& argument) {
    std::string text = argument;
    std::replace(text.begin(), text.end(), '-', '/');
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "/debug";
}

} // namespace host
