// The load and save dialogs under a virtual X server, on saves a test provider holds: the
// order of the lines, the new-save line, the pictures read from save files (and none from a
// damaged one or one larger than the player writes), the overwrite question, activation, and
// the date text's wrapping.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GraphicsFixture.h" // the picture file
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "core/qrXML.h"
#include "host/LoadGameDialog.h"
#include "host/MainFrame.h"
#include "host/ModalMessage.h"
#include "host/SaveGameDialog.h"
#include "host/WrappedText.h"
#include "host/wxGameStateListBox.h"
#include "saves/vylSaveFile.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/gamestate/vylGameStateProvider.h"

namespace {

// Saves held in memory.
class TestProvider : public vylGameStateProvider {
public:
    // Fills the record kept for a slot, creating it on first use, so a second Add for the same
    // slot replaces its fields. The stamp is text such as "2/28/2024 23:59:59", month first. The
    // returned reference stays good while further slots are added, because std::map does not move
    // its elements.
    vylGameStateInfo& Add(int slot, const std::string& title, const std::string& stamp,
                          const std::string& path = "") {
        vylGameStateInfo& info = states[slot];
        info.slot = slot;
        info.title = title;
        info.stamp.Parse(stamp);
        info.filePath = path;
        return info;
    }
    bool HasState(int slot) override { return states.count(slot) != 0; }
    // Hands out a pointer into the map itself, or null for a slot that holds no save. Unlike
    // operator[], find adds no empty record for a slot that is merely asked about.
    vylGameStateInfo* GetStateInfo(int slot) override {
        const auto found = states.find(slot);
        return found == states.end() ? nullptr : &found->second;
    }
    // Saving and loading always report failure: the tests read only which slot a dialog chose.
    bool Save(int, const std::string&) override { return false; }
    bool Load(int) override { return false; }
    std::map<int, vylGameStateInfo> states;
};

// Answers the overwrite question (and every other box) instead of the reader.
class Answer {
public:
    // The answerer keeps a pointer to this object and writes each box to it as "caption: message",
    // so the object must stay in place for as long as the answerer is installed.
    explicit Answer(int answer) {
        ModalMessage::SetAnswerer([this, answer](const ModalMessage::Box& box) {
            boxes.push_back(box.caption + ": " + box.message);
            return answer;
        });
    }
    // Withdraws the answerer before boxes goes away; left installed, it would write into a
    // destroyed object at the next box.
    ~Answer() { ModalMessage::SetAnswerer(nullptr); }
    std::vector<std::string> boxes;
};

// Brings wxWidgets up and down around each test by hand, without a main loop. Events are therefore
// handled only inside RunModal, a Yield, or a direct ProcessEvent call.
class GameStateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before wxWidgets starts, so that assertions raised during the start are
        // recorded too.
        wxSetAssertHandler(windowtest::RecordAssertion);
        // The application object has to be set before wxEntryStart, which uses it instead of
        // creating one. wxEntryCleanup deletes it, so nothing here does.
        wxApp::SetInstance(new wxApp());
        // Static, because the application object may refer to the arguments long after SetUp has
        // returned.
        static char name[] = "vyloria";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        // Set again once the start is done, so the recorder is in place whatever the start did to
        // the handler.
        wxSetAssertHandler(windowtest::RecordAssertion);
        wxTheApp->CallOnInit();
    }
    void TearDown() override {
        // The cleanup comes before the check, so an assertion raised while wxWidgets shuts down
        // fails the test as well. The front element is read only when the expectation fails, hence
        // never from an empty list.
        wxEntryCleanup();
        EXPECT_TRUE(windowtest::Assertions().empty()) << windowtest::Assertions().front();
    }
    // The slots from the top line down, to compare a list's order in one expectation.
    static std::vector<int> Slots(const wxGameStateListBox& list) {
        std::vector<int> slots;
        for (const auto& entry : list.GetEntries())
            slots.push_back(entry->slot);
        return slots;
    }
    // Runs `steps` inside the dialog's modal loop, then ends it with Cancel unless a step did.
    static int RunModal(wxDialog& dialog, std::function<void()> steps) {
        // ShowModal blocks until the dialog ends, so the steps are queued first and run once its
        // loop handles pending events.
        dialog.CallAfter([&dialog, steps] {
            steps();
            // A step that confirmed a slot has already ended the dialog, and ending it twice
            // raises a wxWidgets assertion. Otherwise this line keeps ShowModal from waiting
            // forever.
            if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
        });
        // wxID_CANCEL thus means that no step ended the dialog with another code, and wxID_OK that
        // one of them made a choice.
        return dialog.ShowModal();
    }

    test::ScopedWorkDir dir;
    // A member, so it outlives the dialogs, which are locals of the test bodies and keep using its
    // address.
    TestProvider provider;
};

TEST_F(GameStateDialogTest, TheQuickSaveLeadsAndTheRestFollowOldestFirstThenBySlot) {
    provider.Add(5, "Five", "3/1/2024 10:00:00");
    provider.Add(2, "Two", "3/2/2024 10:00:00");
    provider.Add(0, "Quick save", "3/3/2024 10:00:00");
    provider.Add(9, "Nine", "3/1/2024 10:00:00");
    provider.Add(7, "Seven", "2/28/2024 23:59:59");
    LoadGameDialog dialog(nullptr, wxID_ANY, &provider);
    const wxGameStateListBox& list = *dialog.GetList();
    // Slot 0 leads although its date is the latest. Slot 7 follows with February 28, then 5 and 9,
    // which share March 1 to the second and so fall back to slot order, then 2 with March 2.
    EXPECT_EQ(Slots(list), (std::vector<int>{0, 7, 5, 9, 2}));
    EXPECT_FALSE(list.HasNewSaveLine());
    EXPECT_EQ(list.GetItemCount(), 5u);
    EXPECT_EQ(list.GetSelection(), 0);
    EXPECT_EQ(list.GetSelectedSlot(), 0);
    EXPECT_EQ(list.GetEntries()[1]->title, "Seven");
    // The seconds are cut off, not rounded: 23:59:59 shows as 23:59.
    EXPECT_EQ(list.GetEntries()[1]->date.GetText(), "2/28/2024 23:59");
    EXPECT_TRUE(dialog.GetActionButton()->IsEnabled());
    EXPECT_EQ(dialog.GetTitle(), "Load game");
    EXPECT_EQ(dialog.GetActionButton()->GetLabel(), " Load ");
    EXPECT_EQ(dialog.GetList()->GetName(), "wxVListBox");
}

TEST_F(GameStateDialogTest, WithoutSavesLoadingIsOffAndSavingOffersOnlyANewFile) {
    LoadGameDialog load(nullptr, wxID_ANY, &provider);
    EXPECT_EQ(load.GetList()->GetItemCount(), 0u);
    EXPECT_FALSE(load.GetActionButton()->IsEnabled());
    EXPECT_EQ(load.GetList()->GetSelectedSlot(), wxGameStateListBox::kNothingSelected);

    SaveGameDialog save(nullptr, wxID_ANY, &provider);
    EXPECT_EQ(save.GetTitle(), "Save game");
    EXPECT_EQ(save.GetList()->GetItemCount(), 1u);
    EXPECT_TRUE(save.GetList()->HasNewSaveLine());
    // The new-save line is selected from the start, which is why the button is enabled although no
    // save exists.
    EXPECT_EQ(save.GetList()->GetSelectedSlot(), wxGameStateListBox::kNewSave);
    EXPECT_TRUE(save.GetActionButton()->IsEnabled());

    // Every slot taken: no room for a new save.
    for (int slot = 0; slot <= 99; ++slot)
        provider.Add(slot, "s", "1/1/2024 00:00:00");
    // Slots 0 to 99 give exactly 100 lines, so the count also shows that no new-save line was
    // added.
    SaveGameDialog full(nullptr, wxID_ANY, &provider);
    EXPECT_FALSE(full.GetList()->HasNewSaveLine());
    EXPECT_EQ(full.GetList()->GetItemCount(), 100u);
}

TEST_F(GameStateDialogTest, PicturesComeFromTheSaveFilesAndADamagedOneShowsNone) {
    const std::string png = test::EncodePng(80, 60, std::vector<std::uint32_t>(80 * 60, 0xFF3366CCu));
    std::string why;
    ASSERT_TRUE(vylSaveFile::Write("Good.sav", qrXML("VyloriaState"), "", png, why)) << why;
    // Forty bytes of a good file: it exists and begins correctly but ends too early. Together with
    // the path below that is never written, this covers both ways a picture can be unavailable.
    test::WriteFile("Broken.sav", test::ReadFile("Good.sav").substr(0, 40));
    provider.Add(1, "Good", "1/1/2024 00:00:00", "Good.sav");
    provider.Add(2, "Broken", "1/2/2024 00:00:00", "Broken.sav");
    provider.Add(3, "Gone", "1/3/2024 00:00:00", "Missing.sav");
    LoadGameDialog dialog(nullptr, wxID_ANY, &provider);
    const wxGameStateListBox& list = *dialog.GetList();
    ASSERT_EQ(list.GetEntries().size(), 3u);
    const GameStateEntry& good = *list.GetEntries()[0];
    ASSERT_NE(good.thumbnail, nullptr);
    EXPECT_EQ(good.thumbnail->GetWidth(), 80);
    EXPECT_EQ(good.pictureHeight, 60);
    // The text starts 8 pixels to the right of the 80-pixel picture; without a picture it starts
    // at 0.
    EXPECT_EQ(good.textOffset, 88);
    for (std::size_t i = 1; i < 3; ++i) {
        const GameStateEntry& entry = *list.GetEntries()[i];
        EXPECT_EQ(entry.thumbnail, nullptr);
        // With no picture to set the height, the two text lines and 2 more pixels do.
        EXPECT_EQ(entry.pictureHeight, list.GetTitleLineHeight() + list.GetSmallLineHeight() + 2);
        EXPECT_EQ(entry.textOffset, 0);
    }
    // The dialog draws every line without trouble.
    dialog.Show();
    // Update paints at once instead of waiting for the event loop. A wxWidgets assertion raised
    // while drawing is recorded and fails the test in TearDown.
    dialog.Update();
    wxTheApp->Yield(true);
}

// A list picture larger than the player writes (judged from its header), or in an entry longer
// than any such picture, is not shown; a smaller one is.
TEST_F(GameStateDialogTest, ListPicturesLargerThanThePlayerWritesShowNone) {
    const auto picture = [](unsigned width, unsigned height) {
        return test::EncodePng(width, height,
                               std::vector<std::uint32_t>(std::size_t{width} * height, 0xFF3366CCu));
    };
    struct Case {
        const char* what;
        std::string png;
        int width; // of the line's picture; 0 for none
    };
    // 81 by 60 and 80 by 61 each pass the limit by one pixel in one direction, so width and height
    // are tested separately. The last entry has an acceptable header, but the zeros after the
    // picture alone fill the allowed length, so the whole entry exceeds it.
    const std::vector<Case> cases = {
        {"as written", picture(80, 60), 80},
        {"smaller", picture(40, 30), 40},
        {"wider", picture(81, 60), 0},
        {"taller", picture(80, 61), 0},
        {"in a long entry", picture(80, 60) + std::string(vylSaveFile::kMaxPictureEntry, '\0'), 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string path = "Save" + std::to_string(i) + ".sav";
        std::string why;
        ASSERT_TRUE(vylSaveFile::Write(path, qrXML("VyloriaState"), "", cases[i].png, why)) << why;
        // Slots start at 1 because slot 0 is the quick save. Case i is dated 00:0i, so the
        // oldest-first order keeps entries[i] matched to cases[i]; the single digit allows ten
        // cases at most.
        provider.Add(static_cast<int>(i) + 1, cases[i].what, "1/1/2024 00:0" + std::to_string(i) + ":00",
                     path);
    }
    LoadGameDialog dialog(nullptr, wxID_ANY, &provider);
    const auto& entries = dialog.GetList()->GetEntries();
    ASSERT_EQ(entries.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const GameStateEntry& entry = *entries[i];
        if (cases[i].width == 0) {
            EXPECT_EQ(entry.thumbnail, nullptr);
            continue;
        }
        ASSERT_NE(entry.thumbnail, nullptr);
        EXPECT_EQ(entry.thumbnail->GetWidth(), cases[i].width);
    }
}

TEST_F(GameStateDialogTest, OverwritingAsksFirstAndNoKeepsTheDialogOpen) {
    provider.Add(3, "Three", "1/1/2024 00:00:00");
    {
        SaveGameDialog dialog(nullptr, wxID_ANY, &provider);
        Answer no(wxID_NO);
        EXPECT_EQ(RunModal(dialog,
                           [&] {
                               dialog.GetList()->SetSelection(1);
                               dialog.ConfirmSlot(dialog.GetList()->GetSelectedSlot());
                               EXPECT_TRUE(dialog.IsModal()); // still open
                               EXPECT_EQ(dialog.GetList()->GetSelection(), 1);
                               dialog.ConfirmSlot(wxGameStateListBox::kNothingSelected);
                               EXPECT_TRUE(dialog.IsModal());
                           }),
                  wxID_CANCEL);
        // Exactly one box: confirming slot 3 asked, and confirming with nothing selected did not.
        EXPECT_EQ(no.boxes, (std::vector<std::string>{"Confirm: Overwrite existing save file?"}));
    }
    {
        SaveGameDialog dialog(nullptr, wxID_ANY, &provider);
        Answer yes(wxID_YES);
        EXPECT_EQ(RunModal(dialog, [&] { dialog.ConfirmSlot(3); }), wxID_OK);
        EXPECT_EQ(dialog.GetChosenSlot(), 3);
        EXPECT_EQ(yes.boxes.size(), 1u);
    }
    {
        // The new-save line asks nothing.
        SaveGameDialog dialog(nullptr, wxID_ANY, &provider);
        Answer yes(wxID_YES);
        EXPECT_EQ(RunModal(dialog, [&] { dialog.ConfirmSlot(wxGameStateListBox::kNewSave); }), wxID_OK);
        EXPECT_EQ(dialog.GetChosenSlot(), wxGameStateListBox::kNewSave);
        // With Yes as the answer the dialog would close even if it had asked, so only the empty
        // list proves that no question came up.
        EXPECT_TRUE(yes.boxes.empty());
    }
}

TEST_F(GameStateDialogTest, ADoubleClickOrEnterOnALineActivatesItAndEmptySpaceDoesNothing) {
    provider.Add(4, "Four", "1/1/2024 00:00:00");
    provider.Add(6, "Six", "1/2/2024 00:00:00");
    LoadGameDialog dialog(nullptr, wxID_ANY, &provider);
    wxGameStateListBox* list = dialog.GetList();
    // Neither save names a file, so both lines have no picture and the same height, and a line's
    // position can be computed from it.
    const int lineHeight = list->GetTitleLineHeight() + list->GetSmallLineHeight() + 2 + 16;
    // Sends the event straight to the list's handler, so the result does not depend on a real
    // pointer or on focus.
    const auto doubleClick = [list](int y) {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetPosition(wxPoint(20, y));
        click.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(click);
    };
    // Five pixels into the second line, which is slot 6, the newer save.
    EXPECT_EQ(RunModal(dialog, [&] { doubleClick(lineHeight + 5); }), wxID_OK);
    EXPECT_EQ(dialog.GetChosenSlot(), 6);
    // Thirty pixels below the end of the second line, where there is none. Nothing ends the
    // dialog, so RunModal cancels it.
    EXPECT_EQ(RunModal(dialog, [&] { doubleClick(lineHeight * 2 + 30); }), wxID_CANCEL);
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           // Enter acts on the selected line, so the first one is selected
                           // beforehand; slot 4 then replaces the 6 left from the double click.
                           list->SetSelection(0);
                           wxKeyEvent enter(wxEVT_KEY_DOWN);
                           enter.m_keyCode = WXK_RETURN;
                           list->GetEventHandler()->ProcessEvent(enter);
                       }),
              wxID_OK);
    EXPECT_EQ(dialog.GetChosenSlot(), 4);
}

TEST_F(GameStateDialogTest, TheGameMenuOpensThemWithAltLAndAltS) {
    auto* frame = new MainFrame(nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Game");
    wxMenu* game = bar->GetMenu(0);
    ASSERT_EQ(game->GetMenuItemCount(), 3u);
    EXPECT_EQ(game->FindItemByPosition(0)->GetId(), MainFrame::kLoadGame);
    EXPECT_EQ(game->FindItemByPosition(0)->GetItemLabel(), "&Load game...\tAlt+L");
    EXPECT_EQ(game->FindItemByPosition(1)->GetId(), MainFrame::kSaveGame);
    EXPECT_EQ(game->FindItemByPosition(1)->GetItemLabel(), "&Save game...\tAlt+S");
    EXPECT_EQ(game->FindItemByPosition(2)->GetId(), MainFrame::kQuit);
    // Destroying a frame only queues its deletion; the Yield carries it out before the fixture
    // shuts wxWidgets down.
    frame->Destroy();
    wxTheApp->Yield(true);
}

TEST_F(GameStateDialogTest, ADateWiderThanItsSpaceWrapsAtItsLastSpaceOrInsideALongWord) {
    wxBitmap bitmap(200, 50);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxFontInfo(9).Family(wxFONTFAMILY_DEFAULT));
    // Measured with the font in use, so the case holds whatever fonts are installed: space + 2
    // fits the date and its trailing space but not the time.
    const int space = dc.GetTextExtent("12/31/2024 ").GetWidth();
    // A width of 0 turns wrapping off. Spaces and newlines stay at the end of the line they close,
    // an empty text has no lines, and a text ending in a newline gets a last line holding one
    // space.
    struct Case {
        wxString text;
        int width;
        std::vector<wxString> lines;
    } cases[] = {
        {"12/31/2024 23:59", 0, {"12/31/2024 23:59"}},
        {"12/31/2024 23:59", space + 2, {"12/31/2024 ", "23:59"}},
        {"", 50, {}},
        {"a\n", 0, {"a\n", " "}},
        {"line\nnext", 500, {"line\n", "next"}},
    };
    for (const Case& c : cases) {
        WrappedText text(c.text, c.width);
        text.Layout(dc);
        std::vector<wxString> lines;
        for (const auto& line : text.GetLines())
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines) << c.text << " in " << c.width;
    }
    // A word longer than the width breaks at the character that reaches it.
    const wxString word = "abcdefghijklmnopqrstuvwxyz";
    // The width of the first ten letters, so the first line must be exactly those ten.
    const int limit = dc.GetTextExtent("abcdefghij").GetWidth();
    WrappedText text(word, limit);
    text.Layout(dc);
    ASSERT_GE(text.GetLines().size(), 2u);
    EXPECT_EQ(text.GetLines()[0].text, "abcdefghij");
    wxString joined;
    for (const auto& line : text.GetLines()) {
        // The break comes at the character that reaches the width, so a line may exceed it by up
        // to one character; a "w" is the allowance.
        EXPECT_LE(line.width, limit + dc.GetTextExtent("w").GetWidth());
        joined += line.text;
    }
    // Joined again, the lines give the whole word, so no character is lost or repeated at a break.
    EXPECT_EQ(joined, word);
    EXPECT_GT(text.GetLineHeight(), 0);
}

} // namespace
