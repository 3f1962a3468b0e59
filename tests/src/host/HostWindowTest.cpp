// The player window in this process, under a virtual X server: it opens with the client size of
// "Config.xml", its canvas shows the engine's clear colour (a screenshot of the window, checked
// pixel by pixel), a synthetic click reaches the input manager with coordinates relative to the
// canvas centre, and closing the window shuts the engine down. Plus the input conversions.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "host/InputFeed.h"
#include "host/MainApp.h"
#include "host/MainFrame.h"
#include "host/PlayerCanvas.h"
#include "input/qrInputManager.h"
#include "input/qrMouseListener.h"
#include "render/qrDirectXDevice.h"

namespace {

TEST(InputFeed, PositionsAreRelativeToTheCentre) {
    EXPECT_EQ(host::CentreRelative(0, 640), -320);
    EXPECT_EQ(host::CentreRelative(400, 801), 0); // 400.5 truncated
    EXPECT_EQ(host::CentreRelative(10, 1), 10);
}

TEST(InputFeed, WheelKeepsTheRestOfANotchForTheNextEvent) {
    struct Step {
        int rotation;
        int notches;
        int remainder;
    } steps[] = {{240, 2, 0}, {-120, -1, 0}, {40, 0, 40},  {40, 0, 80},
                 {50, 1, 10}, {-30, 0, -20}, {-100, -1, 0}};
    host::WheelAccumulator wheel;
    for (const Step& step : steps) {
        EXPECT_EQ(wheel.Add(step.rotation, 120), step.notches) << step.rotation;
        EXPECT_EQ(wheel.Remainder(), step.remainder) << step.rotation;
    }
    EXPECT_EQ(wheel.Add(50, 0), 0); // no notch size: nothing
}

TEST(InputFeed, DebugSwitch) {
    for (const char* on : {"/debug", "-DEBUG", "/Debug", "-dEbUg"})
        EXPECT_TRUE(host::IsDebugSwitch(on)) << on;
    for (const char* off : {"--debug", "debug", "/debugger", "", "story.vyp"})
        EXPECT_FALSE(host::IsDebugSwitch(off)) << off;
}

// Records what the input manager delivers.
class ClickRecorder : public qrMouseListener {
public:
    void OnMouseMove(qrMouseEvent& e) override { moves.emplace_back(e.x, e.y); }
    void OnMouseDown(qrMouseEvent& e) override { downs.emplace_back(e.x, e.y); }
    void OnMouseUp(qrMouseEvent& e) override { ups.emplace_back(e.x, e.y); }
    std::vector<std::pair<int, int>> moves, downs, ups;
};

// Runs the toolkit's event processing and the engine's idle tick until `done` or the time
// limit (generous: a slow machine, a virtual display).
bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (done()) return true;
        wxMilliSleep(10);
    }
    return done();
}

// The colour of one window pixel, from a screenshot of the window by ImageMagick.
std::string PixelOf(unsigned long window, int x, int y) {
    const std::string command = "import -window " + std::to_string(window) + " -crop 1x1+" +
                                std::to_string(x) + "+" + std::to_string(y) +
                                " +repage -depth 8 txt:- 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    const auto hash = output.find('#', output.find('\n'));
    return hash == std::string::npos ? output : output.substr(hash, 7);
}

std::vector<std::string> g_assertions;

void RecordAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    g_assertions.push_back(
        (file + ":" + std::to_string(line) + " " + func + ": " + cond + " " + msg).ToStdString());
}

TEST(HostWindow, OpensDrawsFeedsInputAndShutsDownWhenClosed) {
    test::ScopedWorkDir dir;
    test::WriteFile("Config.xml", "<?xml version=\"1.0\"?>\n<Config Resolution=\"320,240\" VSync=\"0\"/>\n");

    // A failed toolkit assertion fails this test instead of opening a dialog.
    wxSetAssertHandler(RecordAssertion);
    auto* app = new MainApp();
    wxApp::SetInstance(app);
    static char name[] = "vyloria";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxSetAssertHandler(RecordAssertion); // the toolkit's start may install its own
    ASSERT_TRUE(app->CallOnInit());
    MainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    PlayerCanvas* canvas = frame->Canvas();

    // The client area has the size asked for, and so does the canvas that fills it.
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    EXPECT_EQ(frame->GetClientSize(), wxSize(320, 240));
    EXPECT_EQ(canvas->GetClientSize(), wxSize(320, 240));
    // With a depth-stencil buffer of its own, frames are drawn straight into the canvas.
    EXPECT_TRUE(canvas->HasDepthStencil());
    EXPECT_EQ(frame->GetTitle(), "Vyloria");
    EXPECT_FALSE(frame->IsDebug());

    // The frame shows the clear colour (checked at the corners and the centre).
    frame->Application().SetClearColor(qrColor(0.2f, 0.6f, 1.0f, 1.0f));
    const unsigned long window = canvas->GetXWindow();
    const std::vector<std::pair<int, int>> points = {{1, 1}, {318, 1}, {160, 120}, {1, 238}, {318, 238}};
    const auto showsClearColour = [&] {
        for (const auto& [x, y] : points) {
            if (PixelOf(window, x, y) != "#3399FF") return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil(showsClearColour)) << PixelOf(window, 160, 120);

    // A click at canvas pixel (250, 60) arrives as a move to (250 - 160, 60 - 120), then a
    // press and a release at that position.
    ClickRecorder recorder;
    qrInputManager::Instance()->AddMouseListener(&recorder);
    {
        wxUIActionSimulator simulator;
        simulator.MouseMove(canvas->ClientToScreen(wxPoint(250, 60)));
        PumpUntil([&] { return !recorder.moves.empty() && recorder.moves.back() == std::make_pair(90, -60); },
                  30);
        simulator.MouseClick();
    }
    EXPECT_TRUE(PumpUntil([&] { return !recorder.ups.empty(); }, 30));
    ASSERT_FALSE(recorder.moves.empty());
    EXPECT_EQ(recorder.moves.back(), std::make_pair(90, -60));
    ASSERT_EQ(recorder.downs.size(), 1u);
    EXPECT_EQ(recorder.downs[0], std::make_pair(90, -60));
    EXPECT_EQ(recorder.ups.size(), 1u);
    qrInputManager::Instance()->RemoveMouseListener(&recorder);

    // Closing the window destroys the frame, whose engine shuts down with it.
    frame->Close();
    EXPECT_TRUE(PumpUntil([&] { return app->Frame() == nullptr; }));
    EXPECT_EQ(app->Running(), nullptr);
    EXPECT_FALSE(qrDirectXDevice::Exists());
    EXPECT_FALSE(qrInputManager::Exists());
    EXPECT_EQ(qrApplication::GetCurrent(), nullptr);

    app->OnExit();
    wxEntryCleanup();
    EXPECT_TRUE(g_assertions.empty()) << g_assertions.front();
}

} // namespace
