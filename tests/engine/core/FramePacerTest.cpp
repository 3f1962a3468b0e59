// The frame pacer on a clock of the test's own: the sleeps it asks for, never timed.
#include <gtest/gtest.h>

#include <vector>

#include "core/qrFramePacer.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A clock that moves only when told to, or by the pacer's sleeps.
struct FakeTime {
    nanoseconds now{milliseconds(1000)};
    std::vector<nanoseconds> sleeps;

    // Both lambdas keep a pointer to this object, so it must stay in place and alive for as long
    // as the pacer calls them.
    void Install(qrFramePacer& pacer) {
        pacer.SetClock([this] { return now; },
                       [this](nanoseconds duration) {
                           sleeps.push_back(duration);
                           // Sleeping moves the clock just as real sleeping would, so the next
                           // frame is measured from the wake-up.
                           now += duration;
                       });
    }
};

TEST(FramePacer, SleepsWhatIsLeftOfThePeriodAfterEachFrame) {
    // Integer division gives 16,666,666 ns. After 2 ms of work the pacer should therefore ask for
    // 14,666,666 ns.
    const nanoseconds period = nanoseconds(std::chrono::seconds(1)) / 60;
    struct Step {
        const char* name;
        nanoseconds work; // from the previous frame (or its sleep) to this frame's present
        nanoseconds sleep;
    };
    // The steps build on one another, as each starts from the time the last one left behind. A
    // slow frame leaves no debt: after 40 ms the next frame still gets a full period. The last two
    // rows bracket the tolerance: 300 microseconds early brings no sleep, 1 ms early sleeps the
    // whole millisecond.
    const Step steps[] = {
        {"the first frame has nothing to wait for", milliseconds(2), nanoseconds(0)},
        {"a quick frame sleeps the rest", milliseconds(2), period - milliseconds(2)},
        {"and the next one counts from the wake-up", milliseconds(5), period - milliseconds(5)},
        {"a frame that took the whole period", period, nanoseconds(0)},
        {"a slow frame", milliseconds(40), nanoseconds(0)},
        {"the frame after it counts from the slow one", milliseconds(1), period - milliseconds(1)},
        {"a swap that waited, back a little early", period - microseconds(300), nanoseconds(0)},
        {"early by more than the tolerance", period - milliseconds(1), milliseconds(1)},
    };
    qrFramePacer pacer;
    FakeTime time;
    time.Install(pacer);
    pacer.SetRefreshRate(60);
    EXPECT_EQ(pacer.GetPeriod(), period);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        time.sleeps.clear();
        time.now += step.work;
        pacer.FramePresented();
        // No recorded sleep counts as zero, so a pacer that asks for a sleep of zero passes as
        // well as one that does not ask.
        const nanoseconds slept = time.sleeps.empty() ? nanoseconds(0) : time.sleeps.front();
        EXPECT_LE(time.sleeps.size(), 1u);
        EXPECT_EQ(slept, step.sleep);
    }
}

TEST(FramePacer, NoRateNoSleepAndANewRateStartsAfresh) {
    qrFramePacer pacer;
    FakeTime time;
    time.Install(pacer);
    for (int frame = 0; frame < 3; ++frame) {
        time.now += milliseconds(1);
        pacer.FramePresented();
    }
    EXPECT_TRUE(time.sleeps.empty());
    EXPECT_EQ(pacer.GetPeriod(), nanoseconds(0));

    pacer.SetRefreshRate(100);
    // The clock has not moved since the last frame without a rate. Were that frame still counted,
    // this one would sleep the full 10 ms, and the size check below would see two sleeps.
    pacer.FramePresented(); // the first frame at the new rate
    time.now += milliseconds(4);
    pacer.FramePresented();
    ASSERT_EQ(time.sleeps.size(), 1u);
    // At 100 frames a second the period is 10 ms, and 4 ms of it are used.
    EXPECT_EQ(time.sleeps[0], milliseconds(6));

    // A rate of zero turns pacing off again, so the count of sleeps stays at one.
    pacer.SetRefreshRate(0);
    time.now += milliseconds(1);
    pacer.FramePresented();
    EXPECT_EQ(time.sleeps.size(), 1u);
}

} // namespace
