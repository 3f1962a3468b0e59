// Timing for the benchmarks: milliseconds per frame over a run of frames, and the median of
// several runs (rounds of both sides alternate, so the median shrugs off a busy moment).
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Each frame must finish its GL work (glFinish) before it returns, or the clock lies.
inline double TimeFrames(const std::function<void()>& frame, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           count;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
