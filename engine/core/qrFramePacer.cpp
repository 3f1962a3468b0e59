// The frame pacer over the steady clock.
#include "core/qrFramePacer.h"

#include <thread>

qrFramePacer::qrFramePacer()
    : clock_([] {
          return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
      }),
      sleep_([](Duration duration) { std::this_thread::sleep_for(duration); }) {}

void qrFramePacer::SetClock(Clock clock, Sleep sleep) {
    clock_ = std::move(clock);
    sleep_ = std::move(sleep);
    last_ = Duration{-1};
}

void qrFramePacer::SetRefreshRate(unsigned hertz) {
    period_ = hertz ? Duration{std::chrono::seconds{1}} / hertz : Duration{0};
    last_ = Duration{-1};
}

// The next frame is due a period after the last one. A frame on time or late (a slow one, or a
// swap that waited for the retrace) counts from itself; an early one sleeps until it is due and
// counts from when it woke, so no two frames come closer than the period.
void qrFramePacer::FramePresented() {
    if (period_.count() == 0) return;
    const Duration now = clock_();
    const Duration due = last_ + period_;
    if (last_.count() < 0 || now + kTolerance >= due) {
        last_ = now;
        return;
    }
    sleep_(due - now);
    last_ = clock_();
}
