// Keeps a frame from being shown sooner than the display's refresh period while vertical sync
// is on. A buffer swap that waits for the retrace spaces frames by itself; where it does not
// (Xvfb, some drivers) the loop would draw as fast as it can and a still page would spin a
// core, so after each presented frame the pacer sleeps what is left of the period. The clock
// and the sleep can be replaced, so tests check the sleep asked for instead of timing it.
#pragma once

#include <chrono>
#include <functional>

class qrFramePacer {
public:
    using Duration = std::chrono::nanoseconds;
    // Time since any fixed start; never goes back.
    using Clock = std::function<Duration()>;
    using Sleep = std::function<void(Duration)>;

    // A frame within this much of the period counts as on time: a swap that waits for a display
    // whose rate was reported rounded down (59 Hz for 59.94) comes back a little early every
    // frame, and padding those frames would push the next swap past its retrace.
    static constexpr Duration kTolerance = std::chrono::microseconds(500);

    // The steady clock and the calling thread's sleep.
    qrFramePacer();

    void SetClock(Clock clock, Sleep sleep);
    // The display's refresh rate in Hz; 0 turns pacing off (vertical sync off, nothing shown).
    void SetRefreshRate(unsigned hertz);
    Duration GetPeriod() const { return period_; }
    // After each presented frame: sleeps until a period after the previous frame.
    void FramePresented();

private:
    Clock clock_;
    Sleep sleep_;
    Duration period_{0};
    // When the previous frame counted as shown; negative before the first.
    Duration last_{-1};
};
