// Timing and start-up shared by the benchmarks: the engine's EGL context installed as the
// layer's provider, milliseconds per frame over a run of frames, and a bench's ratio settled
// over as many rounds of player and floor as it takes (each round times both sides one after
// the other, so a busy moment hits both sides of one round's ratio), pooled with the rounds of
// the bench's earlier processes when bench.sh spreads it over several; also the process's
// memory, and pictures encoded as PNG for the benches that bring their own.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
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
    int most = 20000;
    double seconds = 30.0; // for the rounds, after whatever the bench set up
    // A ratio settles no sooner than this: rounds of a few milliseconds settle within a second,
    // and a second of a shared machine is not the next run's second. Spread over several, the
    // rounds meet the moments a run meets: over ten seconds, the save's, the scene's and the
    // scripts' ratios, each settled, still moved by 4-6 % from one run to the next.
    double leastSeconds = 30.0;
    // The half-width of the median ratio's 95 % interval, relative to it: at 1.2 % three runs
    // in a row agree within 3 % all but rarely.
    double halfWidth = 0.012;
};

// Rounds of a second or more (a page entered, a clip decoded, a process started): a few dozen
// fit in half a minute, too few to settle, so they take two minutes, all of them.
constexpr RoundLimits kLongRounds{.fewest = 5, .seconds = 120.0, .leastSeconds = 120.0};

// The rounds' ratio: the median of the rounds' own ratios, beside each side's median figure.
struct SettledRatio {
    double ratio = 0.0;
    double player = 0.0;
    double floor = 0.0;
    int rounds = 0;
    int ownRounds = 0; // of them, this process's
    int processes = 1; // whose rounds were pooled
    bool settled = false;

    // For the bench's line: "17 rounds", "400 rounds in 3 processes", or either followed by
    // ", not settled" when its median was not known within the limits' half-width once its time
    // or rounds ran out.
    std::string Rounds() const {
        return std::to_string(rounds) + (rounds == 1 ? " round" : " rounds") +
               (processes > 1 ? " in " + std::to_string(processes) + " processes" : "") +
               (settled ? "" : ", not settled");
    }
};

// The rounds of a bench's earlier processes. One process keeps its heap's layout and meets a
// minute or two of a shared machine: a script bench's ratio held within 0.5 % over a process's
// rounds and differed by 4 % between processes. So bench.sh runs each bench as several
// processes spread over its whole run, naming them "K/N" in VYL_BENCH_PART and a file in
// VYL_BENCH_POOL where each appends its rounds; each takes an Nth of the bench's time, and the
// last one's line gives the median of them all. Without both, a process measures alone.
class RoundPool {
public:
    static RoundPool FromEnvironment() {
        RoundPool pool;
        const char* part = std::getenv("VYL_BENCH_PART");
        const char* path = std::getenv("VYL_BENCH_POOL");
        int index = 0, count = 0;
        if (!part || !path || !*path || std::sscanf(part, "%d/%d", &index, &count) != 2 || index < 1 ||
            count < index)
            return pool;
        pool.part_ = index;
        pool.parts_ = count;
        pool.path_ = path;
        return pool;
    }

    int Part() const { return part_; }

    // The limits of one process's share of the bench's time.
    RoundLimits Share(RoundLimits limits) const {
        limits.seconds /= parts_;
        limits.leastSeconds /= parts_;
        limits.most = std::max(limits.fewest, (limits.most + parts_ - 1) / parts_);
        return limits;
    }

    // What the earlier processes measured in their `call`-th settling (each process of a bench
    // settles the same ratios in the same order).
    std::vector<RoundFigures> Earlier(int call) const {
        std::vector<RoundFigures> rounds;
        if (path_.empty()) return rounds;
        std::FILE* in = std::fopen(path_.c_str(), "r");
        if (!in) return rounds;
        int at = 0;
        RoundFigures figures;
        while (std::fscanf(in, "%d %lf %lf", &at, &figures.player, &figures.floor) == 3)
            if (at == call) rounds.push_back(figures);
        std::fclose(in);
        return rounds;
    }

    void Add(int call, const std::vector<RoundFigures>& rounds) const {
        if (path_.empty()) return;
        std::FILE* out = std::fopen(path_.c_str(), "a");
        if (!out) return;
        for (const RoundFigures& figures : rounds)
            std::fprintf(out, "%d %.17g %.17g\n", call, figures.player, figures.floor);
        std::fclose(out);
    }

private:
    int part_ = 1;
    int parts_ = 1;
    std::string path_;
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
// next round would overrun the time; false when a round fails (it says why itself) or its floor
// took no time (said here, naming the bench). Under bench.sh the rounds are this process's share,
// and the ratio is settled and given over the earlier processes' rounds as well.
inline bool SettleRatio(const char* bench, const std::function<bool(RoundFigures&)>& round,
                        const RoundLimits& limits, SettledRatio& result) {
    using Clock = std::chrono::steady_clock;
    static int calls = 0;
    const int call = calls++;
    const RoundPool pool = RoundPool::FromEnvironment();
    const RoundLimits share = pool.Share(limits);
    std::vector<RoundFigures> all = pool.Earlier(call);
    const std::size_t earlier = all.size();
    std::vector<double> ratios;
    for (const RoundFigures& figures : all)
        ratios.push_back(figures.player / figures.floor);
    const auto start = Clock::now();
    result = SettledRatio{};
    while (static_cast<int>(all.size() - earlier) < share.most) {
        RoundFigures figures;
        if (!round(figures)) return false;
        if (figures.floor <= 0) {
            std::fprintf(stderr, "bench %s: a round's floor took no time\n", bench);
            return false;
        }
        all.push_back(figures);
        ratios.push_back(figures.player / figures.floor);
        const int done = static_cast<int>(all.size() - earlier);
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (done >= share.fewest && spent >= share.leastSeconds && RatioSettled(ratios, share.halfWidth)) {
            result.settled = true;
            break;
        }
        if (done >= share.fewest && spent * (done + 1) / done > share.seconds) break;
    }
    // A bench whose least time is all of its time stops at the time, settled or not.
    if (!result.settled) result.settled = RatioSettled(ratios, share.halfWidth);
    pool.Add(call, {all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end()});
    std::vector<double> players, floors;
    for (const RoundFigures& figures : all) {
        players.push_back(figures.player);
        floors.push_back(figures.floor);
    }
    result.ratio = Median(ratios);
    result.player = Median(players);
    result.floor = Median(floors);
    result.rounds = static_cast<int>(ratios.size());
    result.ownRounds = static_cast<int>(all.size() - earlier);
    result.processes = earlier > 0 ? pool.Part() : 1;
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
