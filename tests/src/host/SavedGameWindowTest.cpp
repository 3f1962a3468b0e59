// Saving and loading in the player window, under a virtual X server, as a reader does it: Alt+S
// and the new-save line write a save file with its three entries in order; on the next page
// Alt+L lists that save with its picture, and loading it brings the first page back (checked
// on a screenshot of the window).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestActions.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "archive/vylZipReader.h"
#include "host/CommandLine.h"
#include "host/LoadGameDialog.h"
#include "host/MainApp.h"
#include "host/MainFrame.h"
#include "host/ModalMessage.h"
#include "host/PlayerCanvas.h"
#include "host/SaveGameDialog.h"
#include "host/wxGameStateListBox.h"
#include "saves/vylSaveFile.h"
#include "story/vylPage.h"

namespace {

using windowtest::DialogWatch;
using windowtest::PixelOf;
using windowtest::Press;
using windowtest::PumpUntil;

constexpr std::uint32_t kRed = 0xFFCC3333u;
constexpr std::uint32_t kGreen = 0xFF33AA44u;

// Two pages that wait for a click, the first red, the second green.
std::string StoryArchive() {
    const std::string index =
        "<Project type=\"Vyloria Visual Novel\" version=\"1.8\" name=\"Saves\" uid=\"77\">"
        "<Settings canvas-size=\"320,240\"/><Story><Chapter name=\"One\">"
        "<Page name=\"First\" uid=\"11\" color=\"#000000\" background=\"red\">"
        "<Scene><Layer name=\"L\" uid=\"101\"/></Scene>"
        "<Action type=\"t-block\" id=\"first\" ticks=\"1000000\"/></Page>"
        "<Page name=\"Second\" uid=\"12\" color=\"#000000\" background=\"green\">"
        "<Scene><Layer name=\"L\" uid=\"102\"/></Scene>"
        "<Action type=\"t-block\" id=\"second\" ticks=\"1000000\"/></Page>"
        "</Chapter></Story><Resources>"
        "<Texture name=\"red\" source=\"red.png\"/><Texture name=\"green\" source=\"green.png\"/>"
        "</Resources></Project>";
    return test::ZipBuilder()
        .Add("index.xml", index)
        .Add("red.png", test::EncodePng(4, 4, std::vector<std::uint32_t>(16, kRed)))
        .Add("green.png", test::EncodePng(4, 4, std::vector<std::uint32_t>(16, kGreen)))
        .Bytes();
}

TEST(SavedGameWindow, AltSWritesANewSaveAndAltLLoadsItBack) {
    test::ScopedWorkDir dir;
    test::WriteFile("story.vyp", StoryArchive());
    test::WriteFile("Config.xml", "<?xml version=\"1.0\"?>\n<Config VSync=\"0\"/>\n");
    std::vector<std::string> boxes;
    ModalMessage::SetAnswerer([&boxes](const ModalMessage::Box& box) {
        boxes.push_back(box.caption + ": " + box.message);
        return wxID_OK;
    });
    wxSetAssertHandler(windowtest::RecordAssertion);
    auto* app = new MainApp();
    wxApp::SetInstance(app);
    static char name[] = "vyloria";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxSetAssertHandler(windowtest::RecordAssertion);
    const std::vector<const char*> arguments = {"vyloria", "story.vyp"};
    host::CommandLine::Set(static_cast<int>(arguments.size()), arguments.data());
    test::RegisterTestActions();
    ASSERT_TRUE(app->CallOnInit());
    MainFrame* frame = app->Frame();
    ASSERT_NE(frame, nullptr);
    PlayerCanvas* canvas = frame->Canvas();
    const unsigned long window = canvas->GetXWindow();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
    EXPECT_TRUE(PumpUntil([&] { return test::ColorNear(PixelOf(window, 160, 120), kRed, 3); }));
    // Keys go to the window under the pointer (a virtual display has no window manager).
    wxUIActionSimulator simulator;
    simulator.MouseMove(canvas->ClientToScreen(wxPoint(160, 120)));
    PumpUntil([] { return false; }, 1);

    // Alt+S on the first page: the new-save line is chosen first; " Save " writes the first
    // free slot.
    DialogWatch<SaveGameDialog> save([](SaveGameDialog& dialog) {
        EXPECT_EQ(dialog.GetList()->GetSelectedSlot(), wxGameStateListBox::kNewSave);
        Press(dialog, GameStateDialog::kActionButton);
    });
    simulator.Char('s', wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return save.done && std::filesystem::exists("Save/Save1.sav"); }));
    PumpUntil([] { return false; }, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::string why;
    auto zip = vylSaveFile::Open("Save/Save1.sav", why);
    ASSERT_NE(zip, nullptr) << why;
    EXPECT_EQ(zip->GetEntryCount(), 3u);
    const std::string bytes = test::ReadFile("Save/Save1.sav");
    EXPECT_LT(bytes.find("index.xml"), bytes.find("thumb_texture.png"));
    EXPECT_LT(bytes.find("thumb_texture.png"), bytes.find("thumb.png"));

    // A click: the second page.
    simulator.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return test::ColorNear(PixelOf(window, 160, 120), kGreen, 3); }));

    // Alt+L lists the save with its picture; " Load " brings the first page back.
    DialogWatch<LoadGameDialog> load([](LoadGameDialog& dialog) {
        const auto& entries = dialog.GetList()->GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]->slot, 1);
        EXPECT_EQ(entries[0]->title, "Saved game #1");
        ASSERT_NE(entries[0]->thumbnail, nullptr);
        EXPECT_EQ(entries[0]->thumbnail->GetWidth(), 80);
        EXPECT_EQ(entries[0]->thumbnail->GetHeight(), 60);
        Press(dialog, GameStateDialog::kActionButton);
    });
    simulator.Char('l', wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return load.done; }));
    EXPECT_TRUE(PumpUntil([&] { return test::ColorNear(PixelOf(window, 160, 120), kRed, 3); }));
    EXPECT_EQ(frame->Application().GetStoryManager().GetCurrentPage()->GetUID(), 11);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    frame->Close();
    PumpUntil([&] { return app->Frame() == nullptr; });
    app->OnExit();
    wxEntryCleanup();
    ModalMessage::SetAnswerer(nullptr);
    host::CommandLine::Set(0, nullptr);
    EXPECT_TRUE(windowtest::Assertions().empty()) << windowtest::Assertions().front();
}

} // namespace
