// The interface translation table, the debug console and the text-entry dialog. The table is
// read from the "LOCALIZATION_DATA" resource the test registers; the console and the dialog
// live in the player window under a virtual X server: the "/debug" menu, the coloured log
// lines, statements that leave the story's variables alone, and a story that asks the reader
// for a name while no frame runs.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <angelscript.h>

#include <string>
#include <vector>

#include "TestActions.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"
#include "ZipBuilder.h"
#include "core/qrDebug.h"
#include "host/CommandLine.h"
#include "host/ConsolePane.h"
#include "host/MainApp.h"
#include "host/MainFrame.h"
#include "host/ModalMessage.h"
#include "host/Translation.h"
#include "host/UserInputDlg.h"
#include "host/WxText.h"
#include "platform/win32/Resources.h"
#include "platform/win32/TickCount.h"
#include "script/ASVariant.h"
#include "script/vylAngelScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "story/editing/vylSceneManipulator.h"
#include "story/vylProjectManager.h"
#include "story/vylUserInputNotifier.h"

namespace {

using windowtest::PumpUntil;

// Registers the table text as the resource and reads it; the resource is withdrawn after.
bool LoadTable(const std::string& text) {
    win32::RegisterResource("LOCALIZATION_DATA", text.data(), text.size());
    const bool loaded = LoadTranslations();
    win32::RegisterResource("LOCALIZATION_DATA", nullptr, 0);
    return loaded;
}

// Leaves the process with the empty table it starts with.
void EmptyTable() {
    ASSERT_TRUE(LoadTable("<Table/>"));
}

std::string Tr(const wchar_t* key) {
    return host::ToUtf8(Translate(key));
}

TEST(Translation, ReadsTheTableFromTheProgramResource) {
    EXPECT_EQ(Tr(L"&Game"), "&Game"); // nothing read yet: the key itself
    wxString out = "old";
    EXPECT_TRUE(Translate(out, nullptr).empty());

    EXPECT_FALSE(LoadTranslations()); // no resource
    // "Text" elements from the first on, and every later sibling whatever its name; the
    // translation trimmed, the id exact; a later duplicate wins; UTF-8 whatever the locale
    // (the tests run under LANG=C).
    const std::string table = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<Strings><Note id=\"&amp;Quit\">ignored, before the first Text</Note>"
                              "<Text id=\"&amp;Game\">  Spiel \n</Text>"
                              "<Text id=\"Toggle fullscreen \">Vollbild</Text>"
                              "<Text id=\"&amp;Options\">Optionen</Text>"
                              "<Other id=\"&amp;Options\">Einstellungen</Other>"
                              "<Text id=\"Text entry\">Texteingabe \xE2\x80\x94 \xC3\xBC</Text>"
                              "<Text>no id: the empty key</Text>"
                              "<Text id=\"Failed to load '%s'&#10;File is missing or invalid.\">X</Text>"
                              "</Strings>";
    ASSERT_TRUE(LoadTable(table));
    const struct {
        const wchar_t* key;
        const char* shown;
    } cases[] = {
        {L"&Game", "Spiel"},
        {L"Toggle fullscreen", "Toggle fullscreen"}, // only the id with the trailing space matches
        {L"Toggle fullscreen ", "Vollbild"},
        {L"&Options", "Einstellungen"},
        {L"&Quit", "&Quit"},
        {L"Text entry", "Texteingabe \xE2\x80\x94 \xC3\xBC"},
        {L"", "no id: the empty key"},
        {L"Error", "Error"},
        {L"Failed to load '%s'\nFile is missing or invalid.", "X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tr(c.key), c.shown) << host::ToUtf8(c.key);

    // A table that is no XML, or no resource at all, keeps what was read.
    EXPECT_FALSE(LoadTable("<Strings><Text id=\"&amp;Game\">Jeu</Strings"));
    EXPECT_FALSE(LoadTranslations());
    EXPECT_EQ(Tr(L"&Game"), "Spiel");
    // Read up to the first NUL byte only.
    const std::string withNul = std::string("<T><Text id=\"Error\">Fehler</Text></T>") + '\0' + "garbage";
    EXPECT_TRUE(LoadTable(withNul));
    EXPECT_EQ(Tr(L"Error"), "Fehler");
    EXPECT_EQ(Tr(L"&Game"), "&Game"); // a new table replaces the old one whole

    // A translated text is filled in, never used as a format.
    EXPECT_EQ(host::ToUtf8(FillPlaceholder("Laden von '%s' %d %n fehlgeschlagen", "a%s.vyp")),
              "Laden von 'a%s.vyp' %d %n fehlgeschlagen");
    EmptyTable();
}

// A story whose first page waits.
std::string StoryArchive() {
    const std::string index =
        "<Project type=\"Vyloria Visual Novel\" version=\"1.8\" name=\"Ask\" uid=\"78\">"
        "<Settings canvas-size=\"320,240\"/><Story><Chapter name=\"One\">"
        "<Page name=\"First\" uid=\"11\" color=\"#000000\">"
        "<Scene><Layer name=\"L\" uid=\"101\"/></Scene>"
        "<Action type=\"t-block\" id=\"first\" ticks=\"1000000\"/></Page>"
        "</Chapter></Story><Resources/></Project>";
    return test::ZipBuilder().Add("index.xml", index).Bytes();
}

class ConsoleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile("ask.vyp", StoryArchive());
        wxSetAssertHandler(windowtest::RecordAssertion);
        ModalMessage::SetAnswerer([](const ModalMessage::Box&) { return wxID_OK; });
        app = new MainApp();
        wxApp::SetInstance(app);
        static char name[] = "vyloria";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxSetAssertHandler(windowtest::RecordAssertion);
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
        windowtest::Assertions().clear();
    }
    bool Start(const std::vector<const char*>& arguments) {
        host::CommandLine::Set(static_cast<int>(arguments.size()), arguments.data());
        test::RegisterTestActions();
        return app->CallOnInit();
    }

    test::ScopedWorkDir dir;
    MainApp* app = nullptr;
};

// The text colour of the output where a line starts.
wxColour ColourAt(wxTextCtrl* output, long position) {
    wxTextAttr style;
    if (!output->GetStyle(position, style)) return wxNullColour;
    return style.GetTextColour();
}

int g_setCalls = 0;
void SetGold(int value) {
    ++g_setCalls;
    vylProjectManager::Instance()
        ->GetGameMemory()
        .GetVariable("gold", true)
        ->SetString(std::to_string(value));
}

TEST_F(ConsoleWindow, DebugSwitchAddsTheConsoleWithItsMenu) {
    // The menus go through the translation table, access keys and accelerators included.
    ASSERT_TRUE(LoadTable("<T><Text id=\"&amp;Debug\"> Fehlersuche </Text>"
                          "<Text id=\"Toggle &amp;Console\">&amp;Konsole</Text></T>"));
    win32::RegisterResource("LOCALIZATION_DATA", nullptr, 0);
    ASSERT_TRUE(Start({"vyloria", "ask.vyp", "/Debug"}));
    MainFrame* frame = app->Frame();
    ConsolePane* console = frame->Console();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(console->GetTitle(), "Console");
    const wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(2), "Fehlersuche");
    const wxMenuItem* toggle = bar->FindItem(MainFrame::kToggleConsole);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetItemLabel(), "&Konsole\tAlt+C");
    ASSERT_NE(bar->FindItem(MainFrame::kResetDevice), nullptr);
    EXPECT_EQ(bar->FindItem(MainFrame::kResetDevice)->GetItemLabel(), "Reset DirectX device");
    EmptyTable();

    // The menu command shows and hides it; shown, its line takes the keys.
    wxCommandEvent command(wxEVT_MENU, MainFrame::kToggleConsole);
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(console->IsShown());
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == console->Input(); }, 10));
    frame->ProcessWindowEvent(command);
    EXPECT_FALSE(console->IsShown());

    // Log lines in their colours, one a line; a line of type 5 empties the console.
    wxTextCtrl* output = console->Output();
    qrDebug* log = qrDebug::Instance();
    log->Print("", 5, true);
    EXPECT_TRUE(output->IsEmpty());
    const struct {
        int type;
        const char* text;
        wxColour colour;
    } lines[] = {{0, "plain", *wxBLACK},
                 {1, "warned", *wxBLUE},
                 {2, "failed", *wxRED},
                 {3, "purple", wxColour("PURPLE")},
                 {4, "detail", wxColour(160, 160, 160)},
                 {7, "other", *wxBLACK}};
    std::string expected;
    for (const auto& line : lines) {
        log->Print(line.text, line.type, true);
        expected += (expected.empty() ? "" : "\n") + std::string(line.text);
    }
    console->OnScriptMessage(qrScriptEngine::kBuildSucceeded, "built");
    console->OnScriptMessage(qrScriptEngine::kError, "script error");
    expected += "\nbuilt\nscript error";
    EXPECT_EQ(host::ToUtf8(output->GetValue()), expected);
    long at = 0;
    for (const auto& line : lines) {
        EXPECT_EQ(ColourAt(output, at), line.colour) << line.text;
        at += static_cast<long>(std::string(line.text).size()) + 1;
    }
    EXPECT_EQ(ColourAt(output, at), wxColour(0, 150, 0));
    EXPECT_EQ(ColourAt(output, at + 6), *wxRED);
    log->Print("", 5, true);
    EXPECT_TRUE(output->IsEmpty());

    // A statement reads the story's variables, and its changes to them are discarded.
    auto* engine = dynamic_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    ASSERT_NE(engine, nullptr);
    ASSERT_GE(engine->GetScriptEngine()->RegisterGlobalFunction(
                  "void TestSetGold(int)", AngelScript::asFUNCTION(SetGold), AngelScript::asCALL_CDECL),
              0);
    vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
    memory.GetVariable("gold", true)->SetString("5");
    const int scopes = memory.GetScopeCount();
    g_setCalls = 0;
    console->Input()->ChangeValue("TestSetGold(42)");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ConsolePane::kInputId);
    enter.SetEventObject(console->Input());
    console->Input()->ProcessWindowEvent(enter);
    EXPECT_EQ(g_setCalls, 1);
    EXPECT_EQ(memory.GetVariable("gold", false)->AsString(), "5");
    EXPECT_EQ(memory.GetScopeCount(), scopes);
    EXPECT_EQ(console->GetInputText(), "TestSetGold(42)"); // the line keeps its text

    // Made before the content and its script engine, the console still prints what a line
    // prints, and its errors.
    for (const char* line : {"Print(\"from the line\")", "Print(undeclared)"}) {
        console->Input()->ChangeValue(line);
        console->Input()->ProcessWindowEvent(enter);
    }
    const std::string shown = host::ToUtf8(output->GetValue());
    EXPECT_NE(shown.find("\nfrom the line"), std::string::npos) << shown;
    EXPECT_NE(shown.find("undeclared"), std::string::npos) << shown;
}

TEST_F(ConsoleWindow, WithoutTheSwitchThereIsNoConsole) {
    ASSERT_TRUE(Start({"vyloria", "ask.vyp", "--debug"}));
    EXPECT_EQ(app->Frame()->Console(), nullptr);
    EXPECT_EQ(app->Frame()->GetMenuBar()->FindItem(MainFrame::kToggleConsole), nullptr);
    // The editing aids the player carries stay idle.
    EXPECT_FALSE(app->Frame()->Application().GetManipulator()->IsEnabled());
}

// Log lines written after the console is gone (shutdown) reach nobody.
TEST_F(ConsoleWindow, ConsoleLeavesTheLogWhenDestroyed) {
    ASSERT_TRUE(Start({"vyloria", "ask.vyp", "-debug"}));
    ConsolePane* console = app->Frame()->Console();
    ASSERT_NE(console, nullptr);
    console->Destroy();
    PumpUntil([] { return false; }, 1);
    qrDebug::Instance()->Log("after the console"); // ASan: no use after free
}

// The OK button is offered exactly when the text may be taken.
TEST_F(ConsoleWindow, TextEntryOffersOkOnlyForAnAcceptableText) {
    ASSERT_TRUE(Start({"vyloria", "ask.vyp"}));
    const struct {
        bool allowEmpty;
        const char* preset;
        bool okAtStart;
        bool okEmpty;
        bool okTyped;
    } cases[] = {
        {false, "", false, false, true},
        {false, "Hero", true, false, true},
        {true, "", true, true, true},
        {true, "Hero", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + (c.allowEmpty ? " empty allowed" : ""));
        auto* dialog =
            new UserInputDlg(app->Frame(), wxID_ANY, "Text entry", "Name?", c.preset, 0, c.allowEmpty);
        EXPECT_EQ(dialog->OkButton()->IsEnabled(), c.okAtStart);
        EXPECT_EQ(host::ToUtf8(dialog->TextControl()->GetStringSelection()), c.preset); // all selected
        dialog->TextControl()->SetValue("");
        EXPECT_EQ(dialog->OkButton()->IsEnabled(), c.okEmpty);
        dialog->TextControl()->SetValue("x");
        EXPECT_EQ(dialog->OkButton()->IsEnabled(), c.okTyped);
        dialog->Destroy();
    }
}

void TestAdvance(unsigned milliseconds) {
    win32::AdvanceTickCount(milliseconds);
}

// A statement stopped at its deadline is one red line of the console, not one from the log and
// one from the script engine.
TEST_F(ConsoleWindow, AStatementOutOfTimeIsShownOnce) {
    ASSERT_TRUE(Start({"vyloria", "ask.vyp", "/debug"}));
    ConsolePane* console = app->Frame()->Console();
    ASSERT_NE(console, nullptr);
    auto* engine = dynamic_cast<vylAngelScriptEngine*>(vylScriptEngineHolder::Instance()->GetEngine());
    ASSERT_NE(engine, nullptr);
    ASSERT_GE(engine->GetScriptEngine()->RegisterGlobalFunction(
                  "void TestAdvance(uint)", AngelScript::asFUNCTION(TestAdvance), AngelScript::asCALL_CDECL),
              0);
    wxCommandEvent command(wxEVT_MENU, MainFrame::kToggleConsole);
    app->Frame()->ProcessWindowEvent(command);
    qrDebug::Instance()->Print("", 5, true);
    win32::UseManualTickCount(GetTickCount());
    console->Input()->ChangeValue("while (true) TestAdvance(10);");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ConsolePane::kInputId);
    enter.SetEventObject(console->Input());
    console->Input()->ProcessWindowEvent(enter);
    win32::UseRealTickCount();
    const std::string shown = host::ToUtf8(console->Output()->GetValue());
    const std::string message = "Script: The script was aborted due to timing out.";
    const std::size_t first = shown.find(message);
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.find(message, first + 1), std::string::npos) << shown;
    EXPECT_EQ(ColourAt(console->Output(), static_cast<long>(first)), *wxRED);
}

// The story asks for a name (from outside a frame, as a console statement asks; inside a frame
// MainApp never runs another anyway): the dialog opens titled by the translation of "Text entry", only
// OK (or Enter while OK is offered) ends it, no frame runs meanwhile, and the answer (beyond
// ASCII, cut to the maximum length) comes back to the story.
TEST_F(ConsoleWindow, TextEntryAnswersTheStoryWhileNoFrameRuns) {
    ASSERT_TRUE(LoadTable("<T><Text id=\"Text entry\">Texteingabe</Text></T>"));
    std::string reply = "untouched";
    bool asked = false;
    // Asked from outside a frame, as a console statement would ask.
    ASSERT_TRUE(Start({"vyloria", "ask.vyp"}));
    wxTheApp->CallAfter([&] {
        asked = true;
        std::uint32_t tickAtOpen = 0;
        UserInputDlg* dialog = nullptr;
        wxTimer later;
        // Runs inside the dialog's modal loop.
        wxTheApp->CallAfter([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<UserInputDlg*>(window)) dialog = found;
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->IsModal());
            EXPECT_EQ(dialog->GetTitle(), "Texteingabe");
            EXPECT_EQ(app->Running(), nullptr);
            EXPECT_FALSE(dialog->OkButton()->IsEnabled());
            // Neither the window manager's close, nor Escape's cancel, nor Enter on an empty
            // text ends it.
            EXPECT_FALSE(dialog->Close());
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            dialog->ProcessWindowEvent(cancel);
            wxCommandEvent enter(wxEVT_TEXT_ENTER, UserInputDlg::kTextId);
            enter.SetEventObject(dialog->TextControl());
            dialog->TextControl()->ProcessWindowEvent(enter);
            EXPECT_TRUE(dialog->IsModal());
            // Eight characters, then no more.
            dialog->TextControl()->SetValue(host::FromUtf8("Zo\xC3\xAB \xC3\x85ngs"));
            EXPECT_TRUE(dialog->OkButton()->IsEnabled());
            dialog->TextControl()->AppendText(host::FromUtf8("tr\xC3\xB6m"));
            tickAtOpen = app->Frame()->Application().GetFrameTimer().GetLastTick();
            later.StartOnce(300);
        });
        later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // The modal loop has been idle for a while: still no frame.
            EXPECT_EQ(app->Frame()->Application().GetFrameTimer().GetLastTick(), tickAtOpen);
            wxCommandEvent enter(wxEVT_TEXT_ENTER, UserInputDlg::kTextId);
            enter.SetEventObject(dialog->TextControl());
            dialog->TextControl()->ProcessWindowEvent(enter);
            if (dialog->IsModal()) {
                ADD_FAILURE() << "Enter did not end the dialog";
                dialog->EndModal(wxID_OK);
            }
        });
        vylUserInputRequest request;
        request.message = "What is your name?";
        request.maxLength = 8;
        vylUserInputNotifier::Instance()->RequestInput(request, &reply);
    });
    EXPECT_TRUE(PumpUntil([&] { return asked; }));
    EmptyTable();
    EXPECT_EQ(reply, "Zo\xC3\xAB \xC3\x85ngs"); // eight characters
    EXPECT_NE(app->Running(), nullptr);         // frames again
}

} // namespace
