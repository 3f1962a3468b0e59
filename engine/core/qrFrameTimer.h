// The frame clock: milliseconds between two frames from the 32-bit tick count, robust to its
// wrap, with any gap above a second turned into a frame of no time (a stall, a dialog, a load
// advances nothing), and a speed factor applied by the caller.
#pragma once

#include <cstdint>

class qrFrameTimer {
public:
    static constexpr std::uint32_t kMaxDelta = 1000;

    qrFrameTimer();

    // Reads the tick count, updates the delta and returns the tick.
    std::uint32_t Tick();

    std::uint32_t GetDelta() const { return delta_; }
    std::uint32_t GetFirstTick() const { return firstTick_; }
    std::uint32_t GetLastTick() const { return lastTick_; }
    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    // The last delta in seconds times the speed.
    float GetFrameTime() const { return static_cast<float>(delta_ / 1000.0 * speed_); }

private:
    float speed_ = 1.0f;
    std::uint32_t lastTick_ = 0;
    std::uint32_t delta_ = 0;
    std::uint32_t firstTick_ = 0;
};
