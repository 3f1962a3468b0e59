// Timing and start-up shared by the benchmarks: the engine's EGL context installed as the
// layer's provider, milliseconds per frame over a run of frames, and a bench's ratio settled
// over as many rounds of player and floor as it takes (each round times both sides one after
// the other, so a busy moment hits both sides of one round's ratio); also the process's memory,
// and pictures encoded as PNG for the benches that bring their own.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/EglContextProvider.h"

// Creates the context and installs it; false, with a line naming the bench, when EGL has none.
inline bool InstallContext(d3d9::EglContextProvider& provider, const char* bench) {
    if (!provider.Create()) {
        std::fprintf(stderr, "bench %s: no EGL context: %s\n", bench, provider.Error().c_str());
        return false;
    }
    d3d9::SetContextProvider(&provider);
    return true;
}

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

// What one round measured of each side, in the bench's unit.
struct RoundFigures {
    double player = 0.0;
    double floor = 0.0;
};

// How long a bench may go on measuring, and how still its ratio must stand.
struct RoundLimits {
    int fewest = 9;
    // Rounds of a few milliseconds stop at the time, not here: on a busy machine their ratio
    // settles only over thousands.
    int most = 5000;
    double seconds = 30.0; // for the rounds, after whatever the bench set up
    // A ratio settles no sooner than this: rounds of a few milliseconds settle within a second,
    // and a second of a shared machine is not the next run's second. Spread over several, the
    // rounds meet the moments a run meets.
    double leastSeconds = 10.0;
    // The half-width of the median ratio's 95 % interval, relative to it: at 1.2 % three runs
    // in a row agree within 3 % all but rarely.
    double halfWidth = 0.012;
};

// The rounds' ratio: the median of the rounds' own ratios, beside each side's median figure.
struct SettledRatio {
    double ratio = 0.0;
    double player = 0.0;
    double floor = 0.0;
    int rounds = 0;
    bool settled = false;

    // For the bench's line: "17 rounds", or "400 rounds, not settled" when time or rounds ran
    // out first.
    std::string Rounds() const {
        return std::to_string(rounds) + (rounds == 1 ? " round" : " rounds") +
               (settled ? "" : ", not settled");
    }
};

// Whether the median of these ratios is known closely enough: the order statistics that bound
// its 95 % interval (distribution-free) lie within the limits' half-width of it.
inline bool RatioSettled(std::vector<double> ratios, double halfWidth) {
    const auto n = static_cast<double>(ratios.size());
    if (ratios.empty()) return false;
    std::sort(ratios.begin(), ratios.end());
    const double spread = 0.98 * std::sqrt(n);
    const auto lower = static_cast<std::size_t>(std::max(0.0, std::floor(n / 2 - spread) - 1));
    const auto upper = static_cast<std::size_t>(std::min(n - 1, std::ceil(n / 2 + spread)));
    const double median = ratios[ratios.size() / 2];
    return median > 0 && (ratios[upper] - ratios[lower]) / 2 <= halfWidth * median;
}

// Runs rounds until the median ratio settles (after the least time), the rounds run out or the
// next round would overrun the time; false when a round fails (it says why itself) or its floor took no time
// (said here, naming the bench).
inline bool SettleRatio(const char* bench, const std::function<bool(RoundFigures&)>& round,
                        const RoundLimits& limits, SettledRatio& result) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<double> players, floors, ratios;
    result = SettledRatio{};
    while (static_cast<int>(ratios.size()) < limits.most) {
        RoundFigures figures;
        if (!round(figures)) return false;
        if (figures.floor <= 0) {
            std::fprintf(stderr, "bench %s: a round's floor took no time\n", bench);
            return false;
        }
        players.push_back(figures.player);
        floors.push_back(figures.floor);
        ratios.push_back(figures.player / figures.floor);
        const int done = static_cast<int>(ratios.size());
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (done >= limits.fewest && spent >= limits.leastSeconds && RatioSettled(ratios, limits.halfWidth)) {
            result.settled = true;
            break;
        }
        if (done >= limits.fewest && spent * (done + 1) / done > limits.seconds) break;
    }
    result.ratio = Median(ratios);
    result.player = Median(players);
    result.floor = Median(floors);
    result.rounds = static_cast<int>(ratios.size());
    return true;
}

// The process's resident memory in KiB, from /proc; -1 when it cannot be read.
inline long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return kib;
}

// Pixels given as bytes R, G, B, A, rows top first.
inline std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgba) {
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}
