// GetTickCount over std::chrono::steady_clock, with a manual mode for tests.
#include "platform/win32/TickCount.h"

#include <time.h>

#include <atomic>
#include <chrono>

namespace {

std::atomic<bool> g_manual{false};
std::atomic<std::uint32_t> g_manualTicks{0};

std::uint32_t Milliseconds(const timespec& time) {
    const auto ms =
        static_cast<std::uint64_t>(time.tv_sec) * 1000u + static_cast<std::uint64_t>(time.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace

std::uint32_t GetTickCount() {
    if (g_manual.load(std::memory_order_relaxed)) return g_manualTicks.load(std::memory_order_relaxed);
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

namespace win32 {

// The coarse clock is the monotonic one that steady_clock reads, as of the last timer tick.
std::uint32_t CoarseTickCount() {
    if (g_manual.load(std::memory_order_relaxed)) return g_manualTicks.load(std::memory_order_relaxed);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return Milliseconds(now);
}

void UseManualTickCount(std::uint32_t start) {
    g_manualTicks.store(start, std::memory_order_relaxed);
    g_manual.store(true, std::memory_order_relaxed);
}

void AdvanceTickCount(std::uint32_t milliseconds) {
    g_manualTicks.fetch_add(milliseconds, std::memory_order_relaxed);
}

void UseRealTickCount() {
    g_manual.store(false, std::memory_order_relaxed);
}

} // namespace win32
