// The frame clock and the display settings of "Config.xml".
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/qrDisplaySettings.h"
#include "core/qrFrameTimer.h"
#include "core/qrXML.h"
#include "platform/win32/TickCount.h"

namespace {

// Restoring the real tick count in the destructor also covers a test that returns early from a
// failed ASSERT.
class ManualClock {
public:
    explicit ManualClock(std::uint32_t start) { win32::UseManualTickCount(start); }
    ~ManualClock() { win32::UseRealTickCount(); }
};

// The first delta is counted from the timer's construction. A gap of 1000 ms is still reported
// whole, while one of 2500 ms reads as 0, so a stall does not become one huge step.
TEST(FrameTimer, MeasuresFramesAcrossTheWrapAndDropsStalls) {
    struct Step {
        const char* name;
        std::uint32_t advance;
        std::uint32_t delta;
    } steps[] = {
        {"first frame after 20 ms", 20, 20},
        {"exactly a second", 1000, 1000},
        {"a stall of 2.5 s", 2500, 0},
        {"across the wrap of the tick count", 30, 30},
        {"no time", 0, 0},
    };
    // The first three steps add 3520 ms, which leaves the count 10 below its maximum. The next 30
    // ms carry it over to 19, and the unsigned difference is still 30.
    ManualClock clock(0xFFFFFFFFu - 3530);
    qrFrameTimer timer;
    EXPECT_EQ(timer.GetDelta(), 0u);
    EXPECT_EQ(timer.GetFirstTick(), 0u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        win32::AdvanceTickCount(step.advance);
        const std::uint32_t now = timer.Tick();
        EXPECT_EQ(now, GetTickCount());
        EXPECT_EQ(timer.GetDelta(), step.delta);
    }
    // The first tick is recorded by the first call to Tick, 20 ms after the start, and reads 0
    // until then.
    EXPECT_EQ(timer.GetFirstTick(), 0xFFFFFFFFu - 3510);
    EXPECT_EQ(timer.GetLastTick(), 19u); // wrapped
}

TEST(FrameTimer, FrameTimeIsScaledBySpeed) {
    ManualClock clock(5000);
    qrFrameTimer timer;
    timer.SetSpeed(0.5f);
    win32::AdvanceTickCount(20);
    timer.Tick();
    // 20 ms at half speed is 0.01 seconds.
    EXPECT_FLOAT_EQ(timer.GetFrameTime(), 0.01f);
    win32::AdvanceTickCount(1000);
    // The speed is changed after the time has passed but before Tick, and the whole second is
    // still scaled by the new value.
    timer.SetSpeed(1.0f);
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetFrameTime(), 1.0f);
}

TEST(DisplaySettings, ReadsConfigAttributes) {
    struct Case {
        const char* name;
        const char* xml;
        int width, height;
        bool fullscreen, vsync;
        // Expects a warning only for a resolution that is present but unusable; a missing one
        // falls back to 800 by 600 quietly. One bad number discards the pair, so "640,-480" does
        // not keep its 640.
        bool warned;
    } cases[] = {
        {"no attributes", "<Config/>", 800, 600, false, true, false},
        {"resolution", "<Config Resolution=\"1024,768\"/>", 1024, 768, false, true, false},
        {"fractions truncated", "<Settings Resolution=\"640.9,480.2\"/>", 640, 480, false, true, false},
        {"vsync off", "<Config VSync=\"0\"/>", 800, 600, false, false, false},
        {"full screen", "<Config Fullscreen=\"True\" VSync=\"TRUE\"/>", 800, 600, true, true, false},
        {"one number", "<Config Resolution=\"1024\"/>", 800, 600, false, true, true},
        {"zero width", "<Config Resolution=\"0,600\"/>", 800, 600, false, true, true},
        {"negative height", "<Config Resolution=\"640,-480\"/>", 800, 600, false, true, true},
        {"out of range", "<Config Resolution=\"1e30,600\"/>", 800, 600, false, true, true},
    };
    // The fields are set to the opposite of the defaults before reading, so Read has to write them
    // even when the attribute is absent. The root's name does not matter, as the row with
    // "Settings" shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        qrXML xml;
        ASSERT_TRUE(xml.Parse(c.xml));
        qrDisplaySettings settings;
        settings.fullscreen = true; // an absent "Fullscreen" means windowed
        settings.vsync = false;     // an absent "VSync" means on
        ASSERT_TRUE(settings.Read(&xml));
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
        EXPECT_EQ(settings.vsync, c.vsync);
        EXPECT_EQ(log.Contains("Invalid resolution"), c.warned);
        EXPECT_EQ(settings.clearColor, qrColor());
        EXPECT_FALSE(settings.noFit);
    }
    qrDisplaySettings untouched;
    EXPECT_FALSE(untouched.Read(nullptr));
    qrXML empty;
    // A document that has parsed nothing is refused in the same way as a null pointer.
    EXPECT_FALSE(untouched.Read(&empty));
}

// Goes through a real file with an XML declaration ahead of the root element, and with "false"
// spelled out where the table above used "0".
TEST(DisplaySettings, ReadsTheConfigFileOfTheWorkingFolder) {
    test::ScopedWorkDir dir;
    test::WriteFile("Config.xml",
                    "<?xml version=\"1.0\"?>\n<Config Resolution=\"1280,720\" Fullscreen=\"false\" "
                    "VSync=\"false\"/>\n");
    qrXML xml;
    ASSERT_TRUE(xml.LoadFile("Config.xml"));
    qrDisplaySettings settings;
    ASSERT_TRUE(settings.Read(&xml));
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_FALSE(settings.vsync);
}

} // namespace
