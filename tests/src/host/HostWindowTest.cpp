// The player window in this process, under a virtual X server: it plays a story archive (the
// content sources the command line and the resources choose, with the failure boxes), opens
// titled and sized after the project, shows the first page's background (a screenshot of the
// window, checked pixel by pixel), follows a resize with a whole picture, goes to full screen
// and back on Alt+Enter (with a window manager and without), shows the cursors the story asks
// for, advances on clicks, and closes when the story ends. Plus the input conversions.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "host/CommandLine.h"
#include "host/InputFeed.h"
#include "host/LoadGameDialog.h"
#include "host/MainApp.h"
#include "host/MainFrame.h"
#include "host/ModalMessage.h"
#include "host/PlayerCanvas.h"
#include "host/SaveGameDialog.h"
#include "host/WxText.h"
#include "input/qrInputManager.h"
#include "input/qrMouseListener.h"
#include "platform/win32/Resources.h"
#include "render/qrDirectXDevice.h"
#include "story/vylChapter.h"
#include "story/vylCursorNotifier.h"
#include "story/vylPage.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace {

using windowtest::PixelOf;
using windowtest::PumpUntil;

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

TEST(InputFeed, HeldModifiersRepeatUntilReleasedOrTheKeyboardGoes) {
    host::HeldKeyRepeat repeat({308, 306});
    using Keys = std::vector<int>;
    const std::uint32_t start = 0xFFFFFF00u; // the tick count wraps on the way
    repeat.Down(308, start);
    repeat.Down(65, start); // the system repeats other keys itself
    const struct {
        std::uint32_t after;
        Keys due;
    } steps[] = {{0, {}}, {499, {}}, {500, {308}}, {500, {}}, {532, {}}, {533, {308}}, {700, {308}}};
    for (const auto& step : steps)
        EXPECT_EQ(repeat.Due(start + step.after), step.due) << step.after;
    repeat.Down(308, start + 710); // a repeat that came after all puts the next one off
    EXPECT_EQ(repeat.Due(start + 800), Keys{});
    repeat.Down(306, start + 800);
    EXPECT_EQ(repeat.Due(start + 1300), (Keys{306, 308}));
    repeat.Up(308);
    EXPECT_EQ(repeat.Due(start + 1400), Keys{306});
    repeat.Clear();
    EXPECT_EQ(repeat.Due(start + 5000), Keys{});
}

TEST(InputFeed, DebugSwitch) {
    for (const char* on : {"/debug", "-DEBUG", "/Debug", "-dEbUg"})
        EXPECT_TRUE(host::IsDebugSwitch(on)) << on;
    for (const char* off : {"--debug", "debug", "/debugger", "", "story.vyp"})
        EXPECT_FALSE(host::IsDebugSwitch(off)) << off;
}

// The test story: a 320 x 240 canvas, a name beyond ASCII, two pages that each wait for a click.
// The first page's background is a picture whose top half is red and bottom half blue; the
// second page's is green, and the second page is entered through `transition` (none when empty).
constexpr std::uint32_t kRed = 0xFFCC3333u;
constexpr std::uint32_t kBlue = 0xFF3366CCu;
constexpr std::uint32_t kGreen = 0xFF33AA44u;
constexpr std::uint32_t kBlack = 0xFF000000u;
const char* const kStoryName = "Lumi\xC3\xA8re \xE2\x80\x94 \xE7\x81\xAF"; // "Lumière — 灯"

std::string StoryArchive(const std::string& transition = "") {
    const std::string index = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
                              "<Project type=\"Vyloria Visual Novel\" version=\"1.8\" name=\"" + kStoryName +
                              "\" uid=\"77\"><Settings canvas-size=\"320,240\"/><Story>"
                              "<Chapter name=\"One\">"
                              "<Page name=\"First\" uid=\"11\" color=\"#000000\" background=\"split\">"
                              "<Scene><Layer name=\"L\" uid=\"101\"/></Scene>"
                              "<Action type=\"t-block\" id=\"first\" ticks=\"1000000\"/></Page>"
                              "<Page name=\"Second\" uid=\"12\" color=\"#000000\" background=\"green\">" +
                              transition +
                              "<Scene><Layer name=\"L\" uid=\"102\"/></Scene>"
                              "<Action type=\"t-block\" id=\"second\" ticks=\"1000000\"/></Page>"
                              "</Chapter></Story><Resources>"
                              "<Texture name=\"split\" source=\"split.png\"/>"
                              "<Texture name=\"green\" source=\"green.png\"/>"
                              "</Resources></Project>";
    std::vector<std::uint32_t> split(16 * 16, kRed);
    std::fill(split.begin() + 16 * 8, split.end(), kBlue);
    return test::ZipBuilder()
        .Add("index.xml", index)
        .Add("split.png", test::EncodePng(16, 16, split))
        .Add("green.png", test::EncodePng(4, 4, std::vector<std::uint32_t>(16, kGreen)))
        .Bytes();
}

struct Spot {
    int x, y;
    std::uint32_t colour;
};

// Whether the window shows every spot's colour (within a small tolerance).
bool Shows(unsigned long window, const std::vector<Spot>& spots) {
    for (const Spot& spot : spots) {
        if (!test::ColorNear(PixelOf(window, spot.x, spot.y), spot.colour, 3)) return false;
    }
    return true;
}

std::string Describe(unsigned long window, const std::vector<Spot>& spots) {
    std::string text;
    for (const Spot& spot : spots)
        text += "(" + std::to_string(spot.x) + "," + std::to_string(spot.y) +
                "): " + test::ColorText(PixelOf(window, spot.x, spot.y)) + " ";
    return text;
}

// One toolkit session for the test; each start makes a new main window as the program does.
class HostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile("story.vyp", StoryArchive());
        test::WriteFile("Config.xml",
                        "<?xml version=\"1.0\"?>\n<Config Resolution=\"640,480\" VSync=\"0\"/>\n");
        // A failed toolkit assertion fails the test instead of opening a dialog; boxes are
        // answered at once and remembered.
        wxSetAssertHandler(windowtest::RecordAssertion);
        ModalMessage::SetAnswerer([this](const ModalMessage::Box& box) {
            boxes.push_back(box);
            return wxID_OK;
        });
        app = new MainApp();
        wxApp::SetInstance(app);
        static char name[] = "vyloria";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxSetAssertHandler(windowtest::RecordAssertion); // the toolkit's start may install its own
    }
    void TearDown() override {
        if (app->Frame()) {
            app->Frame()->Close();
            PumpUntil([&] { return app->Frame() == nullptr; });
        }
        app->OnExit();
        wxEntryCleanup();
        ModalMessage::SetAnswerer(nullptr);
        host::CommandLine::Set(0, nullptr);
        EXPECT_TRUE(windowtest::Assertions().empty()) << windowtest::Assertions().front();
    }

    // Starts the program with the command line; false when it would end at once.
    bool Start(const std::vector<const char*>& arguments) {
        host::CommandLine::Set(static_cast<int>(arguments.size()), arguments.data());
        test::RegisterTestActions();
        boxes.clear();
        return app->CallOnInit();
    }
    // Closes the window and waits for it to be gone, with the engine it ran.
    void Close() {
        app->Frame()->Close();
        EXPECT_TRUE(PumpUntil([&] { return app->Frame() == nullptr; }));
    }

    test::ScopedWorkDir dir;
    MainApp* app = nullptr;
    std::vector<ModalMessage::Box> boxes;
};

// The title the main window has when it is first shown.
struct TitleWhenShown : wxEventFilter {
    TitleWhenShown() { wxEvtHandler::AddFilter(this); }
    ~TitleWhenShown() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_SHOW || shown) return Event_Skip;
        auto* frame = dynamic_cast<MainFrame*>(event.GetEventObject());
        if (!frame || !static_cast<wxShowEvent&>(event).IsShown()) return Event_Skip;
        shown = true;
        title = host::ToUtf8(frame->GetTitle());
        return Event_Skip;
    }
    bool shown = false;
    std::string title;
};

TEST_F(HostWindow, PlaysAStoryInAWindowOfItsOwnUntilTheStoryEnds) {
    TitleWhenShown showing;
    ASSERT_TRUE(Start({"vyloria", "story.vyp"}));
    MainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    PlayerCanvas* canvas = frame->Canvas();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    EXPECT_TRUE(boxes.empty());

    // Titled and sized after the project, whatever "Config.xml" says; titled so from the moment
    // it shows, while the engine starts.
    EXPECT_TRUE(showing.shown);
    EXPECT_EQ(showing.title, kStoryName);
    EXPECT_EQ(host::ToUtf8(frame->GetTitle()), kStoryName);
    EXPECT_EQ(frame->GetClientSize(), wxSize(320, 240));
    EXPECT_EQ(canvas->GetClientSize(), wxSize(320, 240));
    EXPECT_TRUE(canvas->HasDepthStencil());
    EXPECT_FALSE(frame->IsDebug());
    EXPECT_EQ(app->Running(), &frame->Application());

    // The first page's background picture fills the stage: red above, blue below.
    const unsigned long window = canvas->GetXWindow();
    const std::vector<Spot> first = {{4, 4, kRed}, {316, 40, kRed}, {160, 200, kBlue}, {4, 236, kBlue}};
    EXPECT_TRUE(PumpUntil([&] { return Shows(window, first); })) << Describe(window, first);

    // The cursor follows the story's requests; a kind it does not know changes nothing.
    std::vector<wxCursor> seen;
    for (int kind = 0; kind <= 6; ++kind) {
        vylCursorNotifier::Instance()->Notify(&qrObserver<vylCursorNotifier>::OnCursorChange,
                                              static_cast<vylCursorKind>(kind));
        const wxCursor shown = canvas->GetCursor();
        EXPECT_TRUE(shown.IsOk()) << kind;
        EXPECT_TRUE(frame->GetCursor().IsSameAs(shown)) << kind;
        for (const wxCursor& earlier : seen)
            EXPECT_FALSE(earlier.IsSameAs(shown)) << kind;
        seen.push_back(shown);
    }
    for (const int unknown : {7, -1}) {
        vylCursorNotifier::Instance()->Notify(&qrObserver<vylCursorNotifier>::OnCursorChange,
                                              static_cast<vylCursorKind>(unknown));
        EXPECT_TRUE(canvas->GetCursor().IsSameAs(seen.back())) << unknown;
    }

    // A burst of sizes (a border being dragged) switches the display mode once, after the sizes
    // stop coming: the stage, fitted to the last client area and centred, is shown whole with
    // black above and below. The sizes come faster than the wait, with no frame between them:
    // each resize of the shown window tells the frame at once, so nothing runs in between (a
    // yield would draw a frame, and let the X server answer each size late and out of step:
    // the window would go back to an earlier size after the last one).
    const auto sizeEvents = std::make_shared<int>(0);
    frame->Bind(wxEVT_SIZE, [sizeEvents](wxSizeEvent& event) { // bound last, so told first
        ++*sizeEvents;
        event.Skip();
    });
    for (const int side : {340, 360, 380, 400})
        frame->SetClientSize(side, side);
    EXPECT_EQ(*sizeEvents, 4);
    const std::vector<Spot> fitted = {
        {200, 20, kBlack}, {200, 60, kRed}, {200, 340, kBlue}, {200, 380, kBlack}};
    EXPECT_TRUE(PumpUntil([&] { return Shows(window, fitted); })) << Describe(window, fitted);
    EXPECT_EQ(frame->Application().GetWidth(), 400);
    EXPECT_GE(*sizeEvents, 2);

    // A click ends the first page's wait; the second page shows. The click follows the pointer
    // once the canvas has seen it arrive.
    const auto moved = std::make_shared<bool>(false);
    canvas->Bind(wxEVT_MOTION, [moved](wxMouseEvent& event) { // bound last, so told first
        *moved = true;
        event.Skip();
    });
    wxUIActionSimulator simulator;
    simulator.MouseMove(canvas->ClientToScreen(wxPoint(200, 200)));
    EXPECT_TRUE(PumpUntil([moved] { return *moved; }));
    simulator.MouseClick();
    const std::vector<Spot> second = {{200, 60, kGreen}, {200, 340, kGreen}};
    EXPECT_TRUE(PumpUntil([&] { return Shows(window, second); })) << Describe(window, second);

    // The last click ends the story inside a frame: from then on no frame runs (the window is
    // closing), and the window goes with its engine once the frame is over.
    struct EndWatch : qrObserver<vylStoryPlayer> {
        void OnStoryEnded() override {
            ended = true;
            closingThen = app->Frame() && app->Frame()->IsClosing();
            tickedThen = app->Running() != nullptr;
        }
        MainApp* app = nullptr;
        bool ended = false, closingThen = false, tickedThen = true;
    } watch;
    watch.app = app;
    frame->Application().GetStoryPlayer().AddObserver(&watch); // told after the frame
    simulator.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return app->Frame() == nullptr; }));
    EXPECT_TRUE(watch.ended);
    EXPECT_TRUE(watch.closingThen);
    EXPECT_FALSE(watch.tickedThen);
    EXPECT_FALSE(qrDirectXDevice::Exists());
    EXPECT_FALSE(qrInputManager::Exists());
    EXPECT_EQ(qrApplication::GetCurrent(), nullptr);

    // The log holds the start-up and no error.
    const std::string log = test::ReadFile("log.txt");
    for (const char* line : {"Vyloria version: 0.8.8\n", "Commandline\n",
                             "Loading content from file: story.vyp\n", "Engine is running\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    // One display-mode switch for the whole burst of sizes.
    const std::string switched = "Switching to windowed mode";
    std::size_t switches = 0;
    for (auto at = log.find(switched); at != std::string::npos; at = log.find(switched, at + 1))
        ++switches;
    EXPECT_EQ(switches, 1u) << log;
    // The device is reset in place, not made anew.
    EXPECT_EQ(log.find("Failed to reset D3D device"), std::string::npos) << log;
}

// The skip key held through a page change: the change lets go of it, and the window's own
// repeat of the held key (X repeats no modifier) takes it up again until it is released.
TEST_F(HostWindow, HoldingTheSkipKeyOutlastsAPageChange) {
    ASSERT_TRUE(Start({"vyloria", "story.vyp"}));
    MainFrame* frame = app->Frame();
    PlayerCanvas* canvas = frame->Canvas();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    canvas->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == canvas; }, 10));
    vylStoryPlayer& player = frame->Application().GetStoryPlayer();
    vylStoryManager& story = frame->Application().GetStoryManager();
    vylPage* second = story.GetChapter(0)->GetPage(1);

    wxUIActionSimulator simulator;
    simulator.KeyDown(WXK_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return player.IsSkipHeld(); }, 10));
    player.GotoPage(second, true);
    EXPECT_FALSE(player.IsSkipHeld());
    EXPECT_TRUE(PumpUntil([&] { return player.IsSkipHeld(); }, 10)); // the next repeat
    simulator.KeyUp(WXK_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return !player.IsSkipHeld(); }, 10));
    // Released, it is not repeated any more.
    player.GotoPage(story.GetChapter(0)->GetPage(0), true);
    PumpUntil([] { return false; }, 1);
    EXPECT_FALSE(player.IsSkipHeld());
    Close();
}

// Alt+Enter takes the window to full screen and back each time, with a window manager and
// without, and from a start in full screen ("Config.xml"): the engine's display mode and the
// window's agree, the canvas covers the screen (and shows the stage fitted to it) or has the
// story's size again, no display-mode switch follows that the reader did not ask for, and the
// load and save keys open nothing in full screen.
TEST_F(HostWindow, AltEnterGoesInAndOutOfFullScreenEveryTime) {
    const wxSize screen = wxGetDisplaySize();
    ASSERT_EQ(screen, wxSize(1280, 1024)); // the tests' virtual display
    // The 320 x 240 stage fitted to the screen: 1280 x 960 between bars of 32 pixels.
    const std::vector<Spot> fullscreenPicture = {
        {640, 16, kBlack}, {4, 36, kRed}, {1276, 400, kRed}, {640, 900, kBlue}, {640, 1008, kBlack}};
    const std::vector<Spot> windowedPicture = {{4, 4, kRed}, {316, 40, kRed}, {4, 236, kBlue}};
    auto switches = [] {
        const std::string log = test::ReadFile("log.txt");
        std::size_t count = 0;
        for (auto at = log.find("Switching to"); at != std::string::npos;
             at = log.find("Switching to", at + 1))
            ++count;
        return count;
    };
    const struct {
        const char* name;
        bool managed;
        bool startsFullscreen;
    } cases[] = {
        {"without a window manager", false, false},
        {"with a window manager", true, false},
        {"started full screen, with a window manager", true, true},
        {"started full screen, without a window manager", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<windowtest::WindowManager> manager;
        if (c.managed) {
            manager = std::make_unique<windowtest::WindowManager>();
            ASSERT_TRUE(manager->Running()) << "evilwm did not start (scripts/setup.sh --tests installs it)";
        }
        test::WriteFile("Config.xml",
                        std::string("<?xml version=\"1.0\"?>\n<Config VSync=\"0\" Fullscreen=\"") +
                            (c.startsFullscreen ? "true" : "false") + "\"/>\n");
        ASSERT_TRUE(Start({"vyloria", "story.vyp"}));
        MainFrame* frame = app->Frame();
        PlayerCanvas* canvas = frame->Canvas();
        const unsigned long window = canvas->GetXWindow();
        // The window's sizes come after a switch; the state holds once they are taken up.
        auto shows = [&](bool fullscreen) {
            const wxSize size = fullscreen ? screen : wxSize(320, 240);
            const bool agreed = PumpUntil([&] {
                return frame->IsFullScreen() == fullscreen && !frame->IsResizePending() &&
                       qrDirectXDevice::Instance()->IsFullscreen() == fullscreen &&
                       canvas->GetClientSize() == size &&
                       frame->Application().GetWidth() == size.GetWidth() &&
                       frame->Application().GetHeight() == size.GetHeight() &&
                       Shows(window, fullscreen ? fullscreenPicture : windowedPicture);
            });
            EXPECT_TRUE(agreed) << "window " << frame->IsFullScreen() << ", engine "
                                << qrDirectXDevice::Instance()->IsFullscreen() << ", canvas "
                                << canvas->GetClientSize().x << "x" << canvas->GetClientSize().y << ", "
                                << Describe(window, fullscreen ? fullscreenPicture : windowedPicture);
        };
        shows(c.startsFullscreen);
        if (c.managed && c.startsFullscreen) {
            // The window's start size asked for once it is in full screen (as the toolkit lays
            // it out late on a busy machine) is granted by the window manager: the window takes
            // the screen back, with no display-mode switch.
            bool shrank = false;
            const auto watch = [&](wxSizeEvent& event) {
                if (event.GetSize().GetWidth() < screen.GetWidth()) shrank = true;
                event.Skip();
            };
            frame->Bind(wxEVT_SIZE, watch);
            const std::size_t before = switches();
            windowtest::ResizeTopLevelOf(window, 320, 265);
            EXPECT_TRUE(PumpUntil([&] { return shrank; }, 10));
            shows(true);
            EXPECT_EQ(switches(), before);
            EXPECT_TRUE(frame->Unbind(wxEVT_SIZE, watch));
        }
        // Keys go to the window under the pointer.
        wxUIActionSimulator simulator;
        simulator.MouseMove(canvas->ClientToScreen(wxPoint(160, 120)));
        PumpUntil([] { return false; }, 1);
        const std::size_t atStart = switches();
        for (int round = 0; round < 2; ++round) {
            // Opened by Alt+S or Alt+L in full screen, a dialog would be cancelled here (and
            // take the next Alt+Enter).
            windowtest::DialogWatch<SaveGameDialog> save(
                [](SaveGameDialog& dialog) { windowtest::Press(dialog, wxID_CANCEL); });
            windowtest::DialogWatch<LoadGameDialog> load(
                [](LoadGameDialog& dialog) { windowtest::Press(dialog, wxID_CANCEL); });
            for (const bool fullscreen : {!c.startsFullscreen, c.startsFullscreen}) {
                SCOPED_TRACE(std::to_string(round) + (fullscreen ? ": into full screen" : ": out of it"));
                if (!fullscreen) {
                    simulator.Char('s', wxMOD_ALT);
                    simulator.Char('l', wxMOD_ALT);
                }
                const std::size_t before = switches();
                simulator.Char(WXK_RETURN, wxMOD_ALT);
                shows(fullscreen);
                EXPECT_EQ(switches(), before + 1) << test::ReadFile("log.txt");
            }
            EXPECT_FALSE(save.done);
            EXPECT_FALSE(load.done);
        }
        EXPECT_EQ(switches(), atStart + 4);
        Close();
    }
}

// Whether each channel of the colour lies between those of the two (inclusive).
bool Between(std::uint32_t colour, std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const std::uint32_t c = colour >> shift & 0xFF, x = a >> shift & 0xFF, y = b >> shift & 0xFF;
        if (c + 2 < std::min(x, y) || c > std::max(x, y) + 2) return false;
    }
    return true;
}

// A page entered through a crossfade: while it runs the window shows a blend of both pages,
// neither one; once it is over, the new page whole.
TEST_F(HostWindow, ChangesPagesThroughTheTransitionThePageNames) {
    test::WriteFile("story.vyp", StoryArchive(R"(<Transition type="cross" time="4" pause="true"/>)"));
    ASSERT_TRUE(Start({"vyloria", "story.vyp"}));
    PlayerCanvas* canvas = app->Frame()->Canvas();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    const unsigned long window = canvas->GetXWindow();
    const std::vector<Spot> first = {{4, 4, kRed}, {4, 236, kBlue}};
    ASSERT_TRUE(PumpUntil([&] { return Shows(window, first); })) << Describe(window, first);

    wxUIActionSimulator simulator;
    simulator.MouseMove(canvas->ClientToScreen(wxPoint(160, 120)));
    PumpUntil([] { return false; }, 1);
    simulator.MouseClick();
    std::uint32_t top = 0, bottom = 0;
    const bool blended = PumpUntil([&] {
        top = PixelOf(window, 4, 4);
        bottom = PixelOf(window, 4, 236);
        return !test::ColorNear(top, kRed, 24) && !test::ColorNear(top, kGreen, 24) &&
               !test::ColorNear(bottom, kBlue, 24) && !test::ColorNear(bottom, kGreen, 24);
    });
    EXPECT_TRUE(blended) << test::ColorText(top) << " " << test::ColorText(bottom);
    EXPECT_TRUE(Between(top, kRed, kGreen)) << test::ColorText(top);
    EXPECT_TRUE(Between(bottom, kBlue, kGreen)) << test::ColorText(bottom);

    const std::vector<Spot> second = {
        {4, 4, kGreen}, {316, 40, kGreen}, {160, 200, kGreen}, {4, 236, kGreen}};
    EXPECT_TRUE(PumpUntil([&] { return Shows(window, second); })) << Describe(window, second);
    Close();
}

// Where the content comes from: the command line first, else the archive compiled into the
// program, else the archive named after the program (or its "ARCHIVE" resource) in the
// working folder. A failure shows its boxes and ends the program.
TEST_F(HostWindow, TakesItsContentFromTheCommandLineTheResourceOrTheFileItIsNamedFor) {
    const std::string archive = test::ReadFile("story.vyp");
    test::WriteFile("Tale.vyp", archive);
    const std::string damaged = "PK\x03\x04 not really a zip";
    struct Box {
        std::string message;
        std::string caption;
        bool hasParent;
    };
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const std::string* content; // the "CONTENT" resource, or none
        bool starts;
        const char* logLine;
        std::vector<Box> boxes;
        bool debug = false;
    };
    const std::string missingMessage = "Failed to load 'missing.vyp'\nFile is missing or invalid.";
    const Case cases[] = {
        {"command line",
         {"vyloria", "story.vyp"},
         &archive,
         true,
         "Loading content from file: story.vyp",
         {}},
        {"command line, missing file",
         {"vyloria", "missing.vyp"},
         &archive,
         false,
         "Unable to open missing.vyp",
         {{missingMessage, "Error", false}, {missingMessage, "Load", true}}},
        {"compiled in", {"vyloria"}, &archive, true, "Loading compiled content", {}},
        {"compiled in, damaged",
         {"vyloria"},
         &damaged,
         false,
         "Unable to load project",
         {{"Unable to load project", "Error", false}}},
        {"named after the program",
         {"/opt/games/Tale.exe"},
         nullptr,
         true,
         "Loading content from file: Tale.vyp",
         {}},
        {"named after the program, missing",
         {"/opt/games/Saga"},
         nullptr,
         false,
         "Unable to open Saga.vyp",
         {{"Unable to open Saga.vyp", "Error", false}}},
        // The debug switch never names the content, wherever it stands.
        {"debug switch alone, compiled in",
         {"vyloria", "/debug"},
         &archive,
         true,
         "Loading compiled content",
         {},
         true},
        {"debug switch alone, named after the program",
         {"/opt/games/Tale.exe", "-DEBUG"},
         nullptr,
         true,
         "Loading content from file: Tale.vyp",
         {},
         true},
        {"debug switch before the archive",
         {"vyloria", "/Debug", "story.vyp"},
         nullptr,
         true,
         "Loading content from file: story.vyp",
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::RegisterResource("CONTENT", c.content ? c.content->data() : nullptr,
                                c.content ? c.content->size() : 0);
        EXPECT_EQ(Start(c.arguments), c.starts);
        if (c.starts) {
            ASSERT_NE(app->Frame(), nullptr);
            EXPECT_EQ(host::ToUtf8(app->Frame()->GetTitle()), kStoryName);
            EXPECT_EQ(app->Frame()->IsDebug(), c.debug);
            Close();
        } else {
            EXPECT_EQ(app->Frame(), nullptr);
            EXPECT_EQ(app->Running(), nullptr);
        }
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].message, c.boxes[i].message);
            EXPECT_EQ(boxes[i].caption, c.boxes[i].caption);
            EXPECT_EQ(boxes[i].hasParent, c.boxes[i].hasParent);
        }
        const std::string log = test::ReadFile("log.txt");
        EXPECT_NE(log.find("Vyloria version: 0.8.8"), std::string::npos);
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_EQ(log.find("Engine is running") != std::string::npos, c.starts) << log;
    }
    win32::RegisterResource("CONTENT", nullptr, 0);
}

// The menus (with their keys; Debug only with the debug switch, in any position) and the icons
// (those of the "RAWICON" resource where it holds an icon file, else the built-in one).
TEST_F(HostWindow, DressesItsWindowWithMenusAndIcons) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler());
    wxImage picture(32, 32);
    picture.SetRGB(wxRect(0, 0, 32, 32), 200, 40, 40);
    wxMemoryOutputStream out;
    ASSERT_TRUE(picture.SaveFile(out, wxBITMAP_TYPE_ICO));
    std::string icon(out.GetLength(), '\0');
    out.CopyTo(icon.data(), icon.size());
    const std::string garbage = "not an icon file";
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const std::string* rawIcon;
        bool debug;
        int iconSize;
    } cases[] = {
        {"plain", {"vyloria", "story.vyp"}, nullptr, false, 16},
        {"debug switch, icon that does not decode", {"vyloria", "story.vyp", "-DEBUG"}, &garbage, true, 16},
        {"icon file", {"vyloria", "story.vyp", "--debug"}, &icon, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::RegisterResource("RAWICON", c.rawIcon ? c.rawIcon->data() : nullptr,
                                c.rawIcon ? c.rawIcon->size() : 0);
        ASSERT_TRUE(Start(c.arguments));
        MainFrame* frame = app->Frame();
        EXPECT_EQ(frame->IsDebug(), c.debug);
        const wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_EQ(bar->GetMenuCount(), c.debug ? 3u : 2u);
        EXPECT_EQ(bar->GetMenuLabel(0), "&Game");
        EXPECT_EQ(bar->GetMenuLabel(1), "&Options");
        const std::vector<std::pair<int, const char*>> items = {
            {MainFrame::kLoadGame, "&Load game...\tAlt+L"},
            {MainFrame::kSaveGame, "&Save game...\tAlt+S"},
            {MainFrame::kQuit, "&Quit\tF12"},
            {MainFrame::kToggleFullscreen, "Toggle fullscreen\tAlt+Enter"}};
        for (const auto& [id, label] : items) {
            const wxMenuItem* item = bar->FindItem(id);
            ASSERT_NE(item, nullptr) << label;
            EXPECT_EQ(item->GetItemLabel(), label);
        }
        EXPECT_EQ(bar->FindItem(MainFrame::kResetDevice) != nullptr, c.debug);
        const wxIconBundle icons = frame->GetIcons();
        ASSERT_EQ(icons.GetIconCount(), 1u);
        EXPECT_EQ(icons.GetIconByIndex(0).GetWidth(), c.iconSize);
        Close();
    }
    win32::RegisterResource("RAWICON", nullptr, 0);
}

} // namespace
