// The frame clock over GetTickCount.
#include "core/qrFrameTimer.h"

#include "platform/win32/TickCount.h"

qrFrameTimer::qrFrameTimer() : lastTick_(GetTickCount()) {}

std::uint32_t qrFrameTimer::Tick() {
    const std::uint32_t now = GetTickCount();
    if (firstTick_ == 0) firstTick_ = now;
    delta_ = now - lastTick_; // unsigned: a wrap of the counter still gives the elapsed time
    lastTick_ = now;
    if (delta_ > kMaxDelta) delta_ = 0;
    return now;
}
