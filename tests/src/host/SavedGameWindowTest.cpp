// Saving and loading in the player window, under a virtual X server, as a reader does it: Alt+S
// and the new-save line write a save file with its three entries in order; on the next page
// Alt+L lists that save with its picture, and loading it brings the first page back (checked
// on a screenshot of the window); the sample story's close-up on Mira, saved and loaded back
// after the view went back to rest, shows again; its purse, hidden when the game was saved,
// stays hidden when it is loaded after the purse was shown, and shows its colours while it fades
// in as at the fade's end; and Mira, whose layer a script put behind the hills, stays behind them
// when the save is loaded by a player started anew.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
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
#include "host/UserInputDlg.h"
#include "host/wxGameStateListBox.h"
#include "saves/vylSaveFile.h"
#include "scene/qrObject.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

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

// The player window as the host starts it on an archive, under the virtual display; closed, and
// the toolkit let go, when it goes. Message boxes are recorded, not shown.
class PlayerWindow {
public:
    explicit PlayerWindow(const std::string& archive) {
        test::WriteFile("Config.xml", "<?xml version=\"1.0\"?>\n<Config VSync=\"0\"/>\n");
        ModalMessage::SetAnswerer([this](const ModalMessage::Box& box) {
            boxes.push_back(box.caption + ": " + box.message);
            return wxID_OK;
        });
        wxSetAssertHandler(windowtest::RecordAssertion);
        app = new MainApp();
        wxApp::SetInstance(app);
        static char name[] = "vyloria";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        entered_ = wxEntryStart(argc, argv);
        if (!entered_) return;
        wxSetAssertHandler(windowtest::RecordAssertion);
        archive_ = archive;
        arguments_ = {"vyloria", archive_.c_str()};
        host::CommandLine::Set(static_cast<int>(arguments_.size()), arguments_.data());
        test::RegisterTestActions();
        started = app->CallOnInit() && app->Frame();
        if (!started) return;
        frame = app->Frame();
        canvas = frame->Canvas();
        window = canvas->GetXWindow();
        started = PumpUntil([&] { return canvas->IsShownOnScreen(); });
    }
    ~PlayerWindow() {
        if (frame) {
            frame->Close();
            PumpUntil([&] { return app->Frame() == nullptr; });
            app->OnExit();
        }
        if (entered_) wxEntryCleanup();
        ModalMessage::SetAnswerer(nullptr);
        host::CommandLine::Set(0, nullptr);
        EXPECT_TRUE(windowtest::Assertions().empty()) << windowtest::Assertions().front();
    }
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // A point of the canvas, where the reader's pointer goes.
    wxPoint OnCanvas(int x, int y) const { return canvas->ClientToScreen(wxPoint(x, y)); }

    MainApp* app = nullptr;
    MainFrame* frame = nullptr;
    PlayerCanvas* canvas = nullptr;
    unsigned long window = 0;
    bool started = false;
    std::vector<std::string> boxes;

private:
    bool entered_ = false;
    std::string archive_;
    std::vector<const char*> arguments_;
};

TEST(SavedGameWindow, AltSWritesANewSaveAndAltLLoadsItBack) {
    test::ScopedWorkDir dir;
    test::WriteFile("story.vyp", StoryArchive());
    PlayerWindow player("story.vyp");
    ASSERT_TRUE(player.started);
    MainFrame* frame = player.frame;
    PlayerCanvas* canvas = player.canvas;
    const unsigned long window = player.window;
    std::vector<std::string>& boxes = player.boxes;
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
}

// The reader of the sample story in the window: "Start" on the title screen, then clicks a
// second apart in the dialogue box, or on the first choice of a menu that is open.
class SampleReader {
public:
    explicit SampleReader(PlayerWindow& player) : player_(player) {}
    // Until the title screen has closed.
    bool Start() {
        vylStoryManager& story = player_.frame->Application().GetStoryManager();
        if (!PumpUntil([&] { return story.GetCurrentScreen() != nullptr; })) return false;
        for (int tries = 0; story.GetCurrentScreen() && tries < 60; ++tries) {
            simulator.MouseMove(player_.OnCanvas(400, 288));
            simulator.MouseClick();
            PumpUntil([&] { return story.GetCurrentScreen() == nullptr; }, 1);
        }
        return story.GetCurrentScreen() == nullptr;
    }
    // Reads on until `reached`; the pointer is left in the dialogue box.
    bool ReadUntil(const std::function<bool()>& reached) {
        for (int clicks = 0; !reached() && clicks < 80; ++clicks) {
            const bool choosing = vylChoiceMenuManager::Instance()->GetOpenMenu() != nullptr;
            simulator.MouseMove(player_.OnCanvas(400, choosing ? 267 : 520));
            simulator.MouseClick();
            PumpUntil(reached, 1);
        }
        simulator.MouseMove(player_.OnCanvas(400, 520));
        return reached();
    }
    // Alt+S, then " Save " on the new-save line: true once the first slot's file is written.
    bool SaveGame() {
        DialogWatch<SaveGameDialog> save(
            [](SaveGameDialog& dialog) { Press(dialog, GameStateDialog::kActionButton); });
        simulator.Char('s', wxMOD_ALT);
        return PumpUntil([&] { return save.done && std::filesystem::exists("Save/Save1.sav"); });
    }
    // Alt+L, then " Load " on the save listed first.
    bool LoadGame() {
        DialogWatch<LoadGameDialog> load(
            [](LoadGameDialog& dialog) { Press(dialog, GameStateDialog::kActionButton); });
        simulator.Char('l', wxMOD_ALT);
        return PumpUntil([&] { return load.done; });
    }

private:
    PlayerWindow& player_;
    wxUIActionSimulator simulator;
};

// The window's pixels on a grid from (left, top) to (right, bottom), `step` apart.
std::vector<std::uint32_t> Grid(unsigned long window, int left, int top, int right, int bottom, wxSize step) {
    std::vector<std::uint32_t> pixels;
    for (int y = top; y <= bottom; y += step.y)
        for (int x = left; x <= right; x += step.x)
            pixels.push_back(PixelOf(window, x, y));
    return pixels;
}

// What the sample story's stage shows where Mira stands, above the dialogue box, zoomed or not.
std::vector<std::uint32_t> Stage(unsigned long window) {
    return Grid(window, 350, 180, 700, 430, wxSize(50, 50));
}

// How many of the points show the same colour in both.
int Alike(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int alike = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        alike += test::ColorNear(a[i], b[i], 8) ? 1 : 0;
    return alike;
}

// The sample story's "Arrival" closes in on Mira: its "Landscape" and "Characters" layers zoom
// 1.6 times before "I carry the matches; you carry the courage." A reader saves there with Alt+S,
// reads on until the view is back at rest, and loads the save with Alt+L: the stage shows Mira
// framed as she was when the game was saved, both layers zoomed as then.
TEST(SavedGameWindow, TheSampleStorysCloseUpComesBackWithItsSave) {
    test::ScopedWorkDir dir;
    PlayerWindow player(std::filesystem::absolute(VYL_SAMPLE_ARCHIVE).string());
    ASSERT_TRUE(player.started);
    vylStoryManager& story = player.frame->Application().GetStoryManager();
    // The scale of a layer's camera on the page, 0 when the page has no such layer on stage.
    const auto zoom = [&story](const char* layer) {
        const vylScene* scene = story.GetCurrentScene();
        const vylSceneLayer* found = scene ? scene->GetLayer(layer) : nullptr;
        return found && found->GetRoot() ? found->GetRoot()->GetScale() : 0.0f;
    };
    const auto closeUp = [&] {
        return std::abs(zoom("Landscape") - 1.6f) < 1e-3f && std::abs(zoom("Characters") - 1.6f) < 1e-3f;
    };
    const auto atRest = [&] {
        return std::abs(zoom("Landscape") - 1.0f) < 1e-3f && std::abs(zoom("Characters") - 1.0f) < 1e-3f;
    };
    SampleReader reader(player);
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(reader.ReadUntil(closeUp));
    // The close-up has come to rest, and Mira speaks under it.
    PumpUntil([] { return false; }, 2);
    const std::vector<std::uint32_t> saved = Stage(player.window);

    ASSERT_TRUE(reader.SaveGame());
    ASSERT_TRUE(reader.ReadUntil(atRest));
    PumpUntil([] { return false; }, 2);
    const std::vector<std::uint32_t> rest = Stage(player.window);
    const int points = static_cast<int>(saved.size());
    ASSERT_LE(Alike(saved, rest), points * 3 / 4) << "the close-up and the view at rest look alike";

    ASSERT_TRUE(reader.LoadGame());
    EXPECT_TRUE(PumpUntil(closeUp, 10));
    // The picture of the stage before the load fades out over a second.
    PumpUntil([] { return false; }, 2);
    const std::vector<std::uint32_t> loaded = Stage(player.window);
    EXPECT_GE(Alike(loaded, saved), points * 9 / 10);
    EXPECT_LE(Alike(loaded, rest), points * 3 / 4);
    EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
}

// Where the sample story's purse stands on "The lantern", over the hills.
std::vector<std::uint32_t> PursePanel(unsigned long window) {
    return Grid(window, 30, 20, 210, 56, wxSize(30, 12));
}

// "The lantern" hides its "Purse" layer as it starts and shows it once Mira finds the coins. A
// reader saves with Alt+S before that, while she speaks by the lantern, reads on until the purse
// shows, and loads the save with Alt+L: the purse is hidden again, and the stage looks as when
// the game was saved.
TEST(SavedGameWindow, TheSampleStorysPurseHiddenWhenSavedStaysHiddenWhenLoaded) {
    test::ScopedWorkDir dir;
    PlayerWindow player(std::filesystem::absolute(VYL_SAMPLE_ARCHIVE).string());
    ASSERT_TRUE(player.started);
    vylStoryManager& story = player.frame->Application().GetStoryManager();
    // The purse's layer on stage, null off "The lantern".
    const auto purse = [&story]() -> const qrObject* {
        vylPage* page = story.GetCurrentPage();
        const vylSceneLayer* layer =
            page && page->GetUID() == 12 ? page->GetScene().GetLayer("Purse") : nullptr;
        return layer ? layer->GetRoot() : nullptr;
    };
    const auto hidden = [&] { return purse() && !purse()->IsVisible(); };
    const auto shown = [&] { return purse() && purse()->IsVisible() && purse()->GetOpacity() >= 1.0f; };
    SampleReader reader(player);
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(reader.ReadUntil(hidden));
    // Mira has walked up and speaks; the hills have darkened.
    PumpUntil([] { return false; }, 4);
    ASSERT_TRUE(hidden());
    const std::vector<std::uint32_t> saved = PursePanel(player.window);

    ASSERT_TRUE(reader.SaveGame());
    ASSERT_TRUE(reader.ReadUntil(shown));
    PumpUntil([] { return false; }, 1);
    const std::vector<std::uint32_t> withPurse = PursePanel(player.window);
    const int points = static_cast<int>(saved.size());
    ASSERT_LE(Alike(saved, withPurse), points / 2) << "the purse does not show";

    ASSERT_TRUE(reader.LoadGame());
    // The picture of the stage before the load fades out over a second.
    PumpUntil([] { return false; }, 2);
    EXPECT_TRUE(hidden());
    const std::vector<std::uint32_t> loaded = PursePanel(player.window);
    EXPECT_GE(Alike(loaded, saved), points * 9 / 10);
    EXPECT_LE(Alike(loaded, withPurse), points / 2);
    EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
}

// "The lantern" fades its "Purse" layer in once Mira finds the coins; while it fades the layer
// draws through its canvas. Held where a fade leaves it a frame before its end (opacity 0.999),
// the purse's glass panel, its light rim and the soft edges of its text show as at full opacity:
// each of those pixels once drew darkened by its own alpha, and the fade ended with a jump.
TEST(SavedGameWindow, TheSampleStorysPurseFadingInShowsItsColoursAsAtItsEnd) {
    test::ScopedWorkDir dir;
    PlayerWindow player(std::filesystem::absolute(VYL_SAMPLE_ARCHIVE).string());
    ASSERT_TRUE(player.started);
    vylStoryManager& story = player.frame->Application().GetStoryManager();
    const auto purse = [&story]() -> qrObject* {
        vylPage* page = story.GetCurrentPage();
        const vylSceneLayer* layer =
            page && page->GetUID() == 12 ? page->GetScene().GetLayer("Purse") : nullptr;
        return layer ? layer->GetRoot() : nullptr;
    };
    SampleReader reader(player);
    ASSERT_TRUE(reader.Start());
    // Hidden as the page starts, then faded in to its end.
    ASSERT_TRUE(reader.ReadUntil([&] { return purse() && !purse()->IsVisible(); }));
    ASSERT_TRUE(
        reader.ReadUntil([&] { return purse() && purse()->IsVisible() && purse()->GetOpacity() >= 1.0f; }));
    // The hills have darkened; Mira speaks of the purse.
    PumpUntil([] { return false; }, 3);
    // The panel (200 x 44 at 20, 16) with a pixel of the hills around it.
    const std::vector<std::uint32_t> full = windowtest::PixelsOf(player.window, 19, 15, 202, 46);
    ASSERT_FALSE(full.empty());
    purse()->SetOpacity(0.999f);
    PumpUntil([] { return false; }, 1);
    const std::vector<std::uint32_t> almost = windowtest::PixelsOf(player.window, 19, 15, 202, 46);
    purse()->SetOpacity(1.0f);
    ASSERT_EQ(almost.size(), full.size());
    int off = 0;
    std::string first;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // A level for the opacity packed as 254, another where the text's edges lie over the
        // glass: the canvas's chain of 8-bit blends and the straight one round apart there.
        if (test::ColorNear(almost[i], full[i], 2)) continue;
        if (++off <= 3)
            first += " at " + std::to_string(19 + i % 202) + "," + std::to_string(15 + i / 202) + ": " +
                     test::ColorText(almost[i]) + " for " + test::ColorText(full[i]) + ";";
    }
    EXPECT_EQ(off, 0) << "pixels off:" << first;
    EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
}

// Where Mira stands on "The path" once she has gone on ahead: the shoulders that the nearer hill
// hides while her layer is drawn behind the hills'.
std::vector<std::uint32_t> Shoulders(unsigned long window) {
    return Grid(window, 600, 418, 720, 442, wxSize(10, 6));
}

// On "The path", Mira's layer drawn behind the hills'.
bool MiraBehindTheHill(PlayerWindow& player) {
    vylPage* page = player.frame->Application().GetStoryManager().GetCurrentPage();
    if (!page || page->GetUID() != 13) return false;
    const vylScene& scene = page->GetScene();
    const qrObject* hills = scene.GetLayer("Landscape")->GetRoot();
    const qrObject* mira = scene.GetLayer("Characters")->GetRoot();
    if (!hills || !mira || hills->GetParent() != mira->GetParent()) return false;
    const std::vector<qrObject*>& drawn = hills->GetParent()->GetChildren();
    return std::find(drawn.begin(), drawn.end(), mira) < std::find(drawn.begin(), drawn.end(), hills);
}

// "The path" sends Mira on ahead over the hill: a script puts her layer behind the hills'. A
// reader saves there with Alt+S, quits, starts the player anew and loads the save with Alt+L: the
// hill hides her as when the game was saved, not as the page first draws her layer.
TEST(SavedGameWindow, TheSampleStorysMiraBehindTheHillStaysBehindInANewSession) {
    test::ScopedWorkDir dir;
    const std::string archive = std::filesystem::absolute(VYL_SAMPLE_ARCHIVE).string();
    std::vector<std::uint32_t> saved;
    {
        PlayerWindow player(archive);
        ASSERT_TRUE(player.started);
        SampleReader reader(player);
        ASSERT_TRUE(reader.Start());
        // On the way the story asks the reader's name: the reader keeps the one it offers.
        DialogWatch<UserInputDlg> name([](UserInputDlg& dialog) { Press(dialog, wxID_OK); });
        ASSERT_TRUE(reader.ReadUntil([&] { return MiraBehindTheHill(player); }));
        EXPECT_TRUE(name.done);
        // She has walked on, and the narrator speaks.
        PumpUntil([] { return false; }, 2);
        saved = Shoulders(player.window);
        ASSERT_TRUE(reader.SaveGame());
        EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
    }
    PlayerWindow player(archive);
    ASSERT_TRUE(player.started);
    SampleReader reader(player);
    ASSERT_TRUE(reader.Start());
    ASSERT_FALSE(MiraBehindTheHill(player));
    ASSERT_TRUE(reader.LoadGame());
    EXPECT_TRUE(PumpUntil([&] { return MiraBehindTheHill(player); }, 10));
    // The picture of the stage before the load fades out over a second.
    PumpUntil([] { return false; }, 2);
    const std::vector<std::uint32_t> loaded = Shoulders(player.window);
    EXPECT_GE(Alike(loaded, saved), static_cast<int>(saved.size()) * 9 / 10);
    EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
}

// The land on "Nightfall": the lantern on the hill, and the hills beside Mira above the dialogue
// box (over them the sky is the page's own, which the land's layer does not draw).
std::vector<std::uint32_t> Land(unsigned long window) {
    std::vector<std::uint32_t> land = Grid(window, 360, 310, 440, 420, wxSize(20, 22));
    const std::vector<std::uint32_t> hills = Grid(window, 30, 420, 330, 448, wxSize(50, 14));
    land.insert(land.end(), hills.begin(), hills.end());
    return land;
}

// The colour of the land's layer while "Nightfall" stands; none off it.
std::optional<qrColor> LandTint(PlayerWindow& player) {
    vylPage* page = player.frame->Application().GetStoryManager().GetCurrentPage();
    if (!page || page->GetUID() != 22) return std::nullopt;
    const qrObject* land = page->GetScene().GetLayer("Landscape")->GetRoot();
    if (!land) return std::nullopt;
    return land->GetColor();
}

// "Nightfall" puts the land under night once the narrator has spoken: a script tints its whole
// layer. A reader saves there with Alt+S while Mira speaks in the dark, starts the player anew
// and loads the save with Alt+L: the land is as dark as when the game was saved, not in the
// colours the page builds it in.
TEST(SavedGameWindow, TheSampleStorysNightStaysWithItsSaveInANewSession) {
    test::ScopedWorkDir dir;
    const std::string archive = std::filesystem::absolute(VYL_SAMPLE_ARCHIVE).string();
    const auto night = [](PlayerWindow& player) {
        const std::optional<qrColor> tint = LandTint(player);
        return tint && tint->r < 0.5f;
    };
    std::vector<std::uint32_t> saved;
    {
        PlayerWindow player(archive);
        ASSERT_TRUE(player.started);
        SampleReader reader(player);
        ASSERT_TRUE(reader.Start());
        DialogWatch<UserInputDlg> name([](UserInputDlg& dialog) { Press(dialog, wxID_OK); });
        ASSERT_TRUE(reader.ReadUntil([&] { return LandTint(player).has_value(); }));
        // The page has come in, and the narrator speaks at dusk.
        PumpUntil([] { return false; }, 2);
        const std::vector<std::uint32_t> dusk = Land(player.window);
        ASSERT_TRUE(reader.ReadUntil([&] { return night(player); }));
        PumpUntil([] { return false; }, 1);
        saved = Land(player.window);
        ASSERT_LE(Alike(saved, dusk), static_cast<int>(saved.size()) / 2) << "night does not fall";
        ASSERT_TRUE(reader.SaveGame());
        EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
    }
    PlayerWindow player(archive);
    ASSERT_TRUE(player.started);
    SampleReader reader(player);
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(reader.LoadGame());
    EXPECT_TRUE(PumpUntil([&] { return night(player); }, 10));
    // The picture of the stage before the load fades out over a second.
    PumpUntil([] { return false; }, 2);
    const std::vector<std::uint32_t> loaded = Land(player.window);
    EXPECT_GE(Alike(loaded, saved), static_cast<int>(saved.size()) * 9 / 10);
    EXPECT_TRUE(player.boxes.empty()) << player.boxes.front();
}

} // namespace
