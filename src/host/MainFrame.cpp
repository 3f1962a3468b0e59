// The main window: construction, start-up, input feed, resizing, display modes, menus, cursors
// and closing.
#include "host/MainFrame.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "host/CommandLine.h"
#include "host/ConsolePane.h"
#include "host/LoadGameDialog.h"
#include "host/ModalMessage.h"
#include "host/PlayerCanvas.h"
#include "host/SaveGameDialog.h"
#include "host/Translation.h"
#include "host/UserInputDlg.h"
#include "host/WxText.h"
#include "input/qrInputManager.h"
#include "platform/d3d9/GLContextProvider.h"
#include "platform/win32/Resources.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/vylProjectManager.h"

namespace {

constexpr const char* kVersion = "0.8.8";

// The built-in 16 x 16 icon: a rounded play mark on a dark tile, in nine colours.
wxIcon BuiltInIcon() {
    static const char* const rows[16] = {
        "aaaaaaaaaaaaaaaa", "abbbbbbbbbbbbbba", "abccccccccccccba", "abcddcccccccccba",
        "abcdeddcccccccba", "abcdefeddcccccba", "abcdeffgeddcccba", "abcdeffgghedccba",
        "abcdeffgghedccba", "abcdeffgeddcccba", "abcdefeddcccccba", "abcdeddcccccccba",
        "abcddcccccccccba", "abccccccccccccba", "abbbbbbbbbbbbbba", "aaaaaaaaaaaaaaaa",
    };
    static const unsigned char palette[9][3] = {{20, 16, 40},   {60, 44, 110},  {36, 28, 70},
                                                {250, 210, 90}, {245, 180, 60}, {235, 150, 50},
                                                {220, 120, 40}, {200, 90, 40},  {255, 240, 200}};
    wxImage image(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const unsigned char* c = palette[rows[y][x] - 'a'];
            image.SetRGB(x, y, c[0], c[1], c[2]);
        }
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

// The icons of the "RAWICON" resource (an icon file): its first picture and the one the
// decoder picks by default, those that decode.
wxIconBundle ResourceIcons() {
    wxIconBundle bundle;
    const HRSRC resource = FindResource(nullptr, "RAWICON", RT_RCDATA);
    if (!resource) return bundle;
    const DWORD size = SizeofResource(nullptr, resource);
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    if (!bytes || size == 0) return bundle;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler());
    // A picture that does not decode is left out; the toolkit would otherwise report it in a box.
    const wxLogNull quiet;
    for (const int index : {0, -1}) {
        wxMemoryInputStream stream(bytes, size);
        wxImage image;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_ICO, index) || !image.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        bundle.AddIcon(icon);
    }
    return bundle;
}

// The translation of a key as UTF-8, for the message boxes.
std::string Tr(const wchar_t* key) {
    return host::ToUtf8(Translate(key));
}

// A cursor nobody sees: one 16 x 16 colour, the transparent one.
wxCursor BlankCursor() {
    wxImage image(16, 16);
    image.SetMaskColour(0, 0, 0);
    return wxCursor(image);
}

} // namespace

MainFrame::MainFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Vyloria", wxDefaultPosition, wxSize(100, 21),
              wxDEFAULT_FRAME_STYLE | wxSIMPLE_BORDER, "frame"),
      application_(std::make_unique<PlayerApp>()), resizeTimer_(this, kResizeTimer),
      blankCursor_(BlankCursor()) {
    const std::vector<std::string>& arguments = host::CommandLine::Get();
    debug_ = arguments.size() > 1 && std::any_of(arguments.begin() + 1, arguments.end(), host::IsDebugSwitch);
    if (debug_)
        console_ = new ConsolePane(this, wxID_ANY, wxDefaultPosition, wxSize(400, 300),
                                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxSTAY_ON_TOP);
    BuildMenus();
    vylUserInputNotifier::Instance()->AddObserver(this);
    vylCursorNotifier::Instance()->AddObserver(this);
    SetWindowIcons();

    canvas_ = new PlayerCanvas(this);
    // Mouse and key events arrive at the canvas, which covers the client area.
    canvas_->Bind(wxEVT_MOTION, &MainFrame::OnMouse, this);
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                            wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                            wxEVT_MIDDLE_DCLICK, wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
        canvas_->Bind(type, &MainFrame::OnMouse, this);
    canvas_->Bind(wxEVT_KEY_DOWN, &MainFrame::OnKeyDown, this);
    canvas_->Bind(wxEVT_KEY_UP, &MainFrame::OnKeyUp, this);
    canvas_->Bind(wxEVT_KILL_FOCUS, &MainFrame::OnCanvasLosesKeyboard, this);

    Bind(wxEVT_SIZE, &MainFrame::OnSize, this);
    Bind(wxEVT_MENU, &MainFrame::OnLoadGame, this, kLoadGame);
    Bind(wxEVT_MENU, &MainFrame::OnSaveGame, this, kSaveGame);
    Bind(wxEVT_MENU_OPEN, &MainFrame::OnMenuOpen, this);
    Bind(wxEVT_MENU, &MainFrame::OnToggleFullscreen, this, kToggleFullscreen);
    Bind(wxEVT_MENU, &MainFrame::OnQuit, this, kQuit);
    Bind(wxEVT_MENU, &MainFrame::OnToggleConsole, this, kToggleConsole);
    Bind(wxEVT_MENU, &MainFrame::OnResetDevice, this, kResetDevice);
    Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
    Bind(wxEVT_TIMER, &MainFrame::OnResizeTimer, this, kResizeTimer);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
}

MainFrame::~MainFrame() {
    resizeTimer_.Stop();
    // The canvas outlives this part of the frame (the toolkit's window destroys it later) and
    // loses the keyboard as it goes: the handler must not reach the held keys already gone.
    canvas_->Unbind(wxEVT_KILL_FOCUS, &MainFrame::OnCanvasLosesKeyboard, this);
    if (observingPlayer_) application_->GetStoryPlayer().RemoveObserver(this);
    if (vylUserInputNotifier::Exists()) vylUserInputNotifier::Instance()->RemoveObserver(this);
    if (vylCursorNotifier::Exists()) vylCursorNotifier::Instance()->RemoveObserver(this);
    // The engine goes before the canvas whose context it draws with.
    application_.reset();
    d3d9::SetContextProvider(nullptr);
}

void MainFrame::BuildMenus() {
    auto* bar = new wxMenuBar();
    gameMenu_ = new wxMenu();
    // The access keys follow the translation; the accelerators stay as they are.
    gameMenu_->Append(kLoadGame, Translate(L"&Load game...") + "\tAlt+L");
    gameMenu_->Append(kSaveGame, Translate(L"&Save game...") + "\tAlt+S");
    gameMenu_->Append(kQuit, Translate(L"&Quit") + "\tF12");
    bar->Append(gameMenu_, Translate(L"&Game"));
    auto* options = new wxMenu();
    options->Append(kToggleFullscreen, Translate(L"Toggle fullscreen") + "\tAlt+Enter");
    bar->Append(options, Translate(L"&Options"));
    if (debug_) {
        auto* debug = new wxMenu();
        debug->Append(kToggleConsole, Translate(L"Toggle &Console") + "\tAlt+C");
        debug->Append(kResetDevice, Translate(L"Reset DirectX device"));
        bar->Append(debug, Translate(L"&Debug"));
    }
    SetMenuBar(bar);
}

void MainFrame::SetWindowIcons() {
    const wxIconBundle icons = ResourceIcons();
    if (icons.IsEmpty())
        SetIcon(BuiltInIcon());
    else
        SetIcons(icons);
}

void MainFrame::ShowError(const std::string& message) {
    ModalMessage::Show(nullptr, message, Tr(L"Error"), wxOK | wxCENTRE);
}

// ---------------------------------------------------------------- start-up

bool MainFrame::Init() {
    busy_ = true;
    qrXML config;
    if (config.LoadFile("Config.xml")) settings_.Read(&config);
    qrDebug::Instance()->Log("Vyloria version: %s", kVersion);
    if (!LoadContent()) return false;

    // The engine draws the project's canvas; "Resolution" of the settings gives way to it.
    const vylProjectManager* project = vylProjectManager::Instance();
    settings_.width = project->GetCanvasWidth();
    settings_.height = project->GetCanvasHeight();
    // Named after the story before it shows: the engine may take a while to start.
    SetTitle(host::FromUtf8(project->GetName()));
    if (!canvas_->IsUsable()) {
        qrDebug::Instance()->Error("No OpenGL 3.3 core context for the window");
    } else {
        d3d9::SetContextProvider(&canvas_->Provider());
        // The canvas must exist on the screen before a context can be made current on it.
        SetClientSize(settings_.width, settings_.height);
        Show();
        // The canvas takes the size it is given now, not when the toolkit lays the frame out: the
        // engine draws its first frame straight into a window of the back buffer's size instead
        // of copying it there.
        canvas_->SetSize(settings_.width, settings_.height);
        // A full-screen start ("Config.xml") starts windowed and then goes full screen as Alt+Enter
        // does: the engine's full screen is seen only in a full-screen window.
        qrDisplaySettings windowed = settings_;
        windowed.fullscreen = false;
        engineStarted_ =
            application_->Init(reinterpret_cast<HWND>(static_cast<wxWindow*>(this)), windowed, false, false);
    }
    if (!engineStarted_) {
        SetFocus();
        ModalMessage::Show(this, Tr(L"Failed to load game engine. See the log file for details."), "Error",
                           wxOK | wxICON_ERROR);
        return false;
    }
    SetClientSize(settings_.width, settings_.height);
    canvas_->SetSize(GetClientSize());
    application_->SetResolution(settings_.width, settings_.height);
    Layout();
    if (auto* saves =
            dynamic_cast<vylWxGameStateProvider*>(application_->GetGameStateManager().GetProvider()))
        saves->Scan(vylWxGameStateProvider::kDefaultFolder, vylProjectManager::Instance()->GetProjectId());
    application_->StartPlay();
    application_->GetStoryPlayer().AddObserver(this);
    observingPlayer_ = true;
    busy_ = false;
    // Full screen once the toolkit has laid the window out at its start size, which would
    // otherwise take the full-screen window back to it.
    fullscreenAtStart_ = settings_.fullscreen;
    if (fullscreenAtStart_) resizeTimer_.StartOnce(100);
    return true;
}

bool MainFrame::LoadContent() {
    const std::vector<std::string>& arguments = host::CommandLine::Get();
    qrDebug* log = qrDebug::Instance();
    if (const std::string* content = host::ContentArgument(arguments)) {
        log->Print("Commandline", qrDebug::kLog, true);
        const std::string& path = *content;
        log->Log("Loading content from file: %s", path.c_str());
        if (application_->LoadContentFile(path)) return true;
        const std::string message = host::ToUtf8(
            FillPlaceholder(Translate(L"Failed to load '%s'\nFile is missing or invalid."), path));
        ShowError(message);
        ModalMessage::Show(this, message, "Load", wxOK | wxICON_ERROR);
        return false;
    }
    bool loaded = false;
    if (const HRSRC content = FindResource(nullptr, "CONTENT", RT_RCDATA)) {
        log->Print("Loading compiled content", qrDebug::kLog, true);
        loaded = application_->LoadContentResource(content);
    } else {
        const std::string archive =
            host::DefaultArchiveName(arguments.empty() ? std::string() : arguments[0]);
        log->Log("Loading content from file: %s", archive.c_str());
        loaded = application_->LoadContentFile(archive);
    }
    if (!loaded) ShowError(log->GetLastMessage());
    return loaded;
}

// ---------------------------------------------------------------- input feed

void MainFrame::OnMouse(wxMouseEvent& event) {
    event.Skip();
    if (!engineStarted_) return;
    qrInputManager* input = qrInputManager::Instance();
    const PlayerApp& app = *application_;
    if (event.Moving() || event.Dragging()) {
        input->DispatchEvent(qrInputManager::kMouseMove, host::CentreRelative(event.GetX(), app.GetWidth()),
                             host::CentreRelative(event.GetY(), app.GetHeight()));
    } else if (event.LeftDown() || event.LeftDClick()) {
        input->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
    } else if (event.LeftUp()) {
        input->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
    } else if (event.RightDown()) {
        input->DispatchEvent(qrInputManager::kRightDown, 0, 0);
    } else if (event.RightUp()) {
        input->DispatchEvent(qrInputManager::kRightUp, 0, 0);
    } else if (event.MiddleDown()) {
        input->DispatchEvent(qrInputManager::kMiddleDown, 0, 0);
    } else if (event.MiddleUp()) {
        input->DispatchEvent(qrInputManager::kMiddleUp, 0, 0);
    } else if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
        const int notches = wheel_.Add(event.GetWheelRotation(), event.GetWheelDelta());
        if (notches != 0) input->DispatchEvent(qrInputManager::kMouseWheel, notches, 0);
    }
}

// Passed on after the engine saw them: GTK runs the menu accelerators (F12, Alt+Enter) only
// for key events nobody handled.
void MainFrame::OnKeyDown(wxKeyEvent& event) {
    event.Skip();
    if (!engineStarted_) return;
    heldKeys_.Down(event.GetKeyCode(), ::GetTickCount());
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kKeyDown, event.GetKeyCode(), 0);
}

void MainFrame::OnKeyUp(wxKeyEvent& event) {
    event.Skip();
    heldKeys_.Up(event.GetKeyCode());
    if (engineStarted_)
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kKeyUp, event.GetKeyCode(), 0);
}

// As on Windows, a key held while the keyboard goes elsewhere stops repeating and is not
// released.
void MainFrame::OnCanvasLosesKeyboard(wxFocusEvent& event) {
    event.Skip();
    heldKeys_.Clear();
}

void MainFrame::RepeatHeldKeys() {
    if (!engineStarted_) return;
    for (const int key : heldKeys_.Due(::GetTickCount()))
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kKeyDown, key, 0);
}

// ---------------------------------------------------------------- window changes

// A burst of size events (a border being dragged) becomes one display-mode switch 100 ms after
// the last of them. The canvas follows the client area at once.
void MainFrame::OnSize(wxSizeEvent& event) {
    (void)event;
    if (canvas_) canvas_->SetSize(CanvasArea());
    if (!busy_) resizeTimer_.StartOnce(100);
}

// X tells the window its new size after the change that caused it, so the sizes of a display-mode
// switch arrive once the switch is over: the engine follows the window only where the window's
// mode or size differs from the engine's.
void MainFrame::OnResizeTimer(wxTimerEvent& event) {
    (void)event;
    resizeTimer_.Stop();
    if (busy_ || !engineStarted_) return;
    if (fullscreenAtStart_) {
        fullscreenAtStart_ = false;
        busy_ = true;
        ShowDisplayMode(true);
        busy_ = false;
        return;
    }
    if (AwaitsWindowedSize() || RegainsScreen()) return;
    const wxSize size = CanvasArea();
    const bool fullscreen = IsFullScreen();
    if (fullscreen == IsFullscreen() && size.GetWidth() == application_->GetWidth() &&
        size.GetHeight() == application_->GetHeight())
        return;
    busy_ = true;
    SwitchEngineMode(fullscreen, size.GetWidth(), size.GetHeight());
    busy_ = false;
}

// Out of full screen the window gets the story's size back, but only once the window manager
// has let it out: a size asked for before would be taken for the full-screen window, without
// its menu bar. True while the window waits for that, or for the size it was just given.
bool MainFrame::AwaitsWindowedSize() {
    if (windowedSize_ == wxDefaultSize) return false;
    if (IsFullScreen()) {
        windowedSize_ = wxDefaultSize;
        return false;
    }
    const wxSize frame = GetSize();
    const wxSize screen = ScreenSize();
    // Still full screen at the window manager: the size it gives back restarts the timer.
    if (frame.GetWidth() >= screen.GetWidth() && frame.GetHeight() >= screen.GetHeight()) return true;
    const wxSize wanted = windowedSize_;
    windowedSize_ = wxDefaultSize;
    if (GetClientSize() == wanted) return false;
    SetClientSize(wanted);
    // Whether or not the window manager grants it, the engine then follows the window.
    resizeTimer_.StartOnce(100);
    return true;
}

// A window manager may grant a size asked for after the window went full screen (the start size,
// when a busy machine lays the window out late): the window stays full screen at the window
// manager but covers a corner of the screen, which shows only that corner of the stage. It is
// given the screen back, a few times at most for each full screen, since a window manager that
// keeps a size of its own would answer every request with it.
bool MainFrame::RegainsScreen() {
    constexpr int kMaxRegains = 3;
    if (!IsFullScreen() || !IsFullscreen() || screenRegains_ >= kMaxRegains) return false;
    const wxRect screen = ScreenArea();
    const wxSize frame = GetSize();
    if (frame.GetWidth() >= screen.GetWidth() && frame.GetHeight() >= screen.GetHeight()) return false;
    ++screenRegains_;
    SetSize(screen);
    // The size the window manager answers with restarts the timer; none may come.
    resizeTimer_.StartOnce(100);
    return true;
}

void MainFrame::SwitchEngineMode(bool fullscreen, int width, int height) {
    application_->SwitchDisplayMode(fullscreen, width, height);
    application_->SetResolution(width, height);
    application_->FitStageToScreen();
}

bool MainFrame::IsFullscreen() const {
    return qrDirectXDevice::Exists() && qrDirectXDevice::Instance()->IsFullscreen();
}

wxRect MainFrame::ScreenArea() const {
    const int index = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
    return wxRect(area.GetPosition(), wxSize(std::max(0, area.GetWidth()), std::max(0, area.GetHeight())));
}

// In full screen the canvas is the screen's size whatever the window's size on the way there (the
// window manager sizes the window after the switch; without one the toolkit makes it a pixel
// larger than the screen each way).
wxSize MainFrame::CanvasArea() const {
    return IsFullScreen() ? ScreenSize() : GetClientSize();
}

void MainFrame::OnToggleFullscreen(wxCommandEvent& event) {
    (void)event;
    if (!engineStarted_) return;
    resizeTimer_.Stop();
    fullscreenAtStart_ = false; // the reader chose first
    busy_ = true;
    ShowDisplayMode(!IsFullscreen());
    busy_ = false;
    // Given its windowed size once it is out of full screen (whose sizes may never come).
    if (!IsFullScreen()) resizeTimer_.StartOnce(100);
}

// The window goes full screen through the toolkit (the window manager, where there is one, sizes
// it); the way back gives it the story's canvas size where it stood before.
void MainFrame::ShowDisplayMode(bool fullscreen) {
    if (fullscreen) {
        windowedPosition_ = GetPosition();
        screenRegains_ = 0;
    }
    const wxSize size = fullscreen ? ScreenSize() : wxSize(settings_.width, settings_.height);
    ShowFullScreen(fullscreen);
    SwitchEngineMode(fullscreen, size.GetWidth(), size.GetHeight());
    if (!fullscreen) {
        Maximize(false);
        Move(windowedPosition_);
        windowedSize_ = size;
    }
    SetFocus();
    canvas_->SetSize(size);
}

// ---------------------------------------------------------------- menus

// Saved games are chosen in the load and save dialogs. Neither opens over a full-screen
// display.
void MainFrame::OnLoadGame(wxCommandEvent& event) {
    (void)event;
    if (IsFullscreen()) return;
    LoadGameDialog dialog(this, wxID_ANY);
    if (dialog.ShowModal() != wxID_OK || dialog.GetChosenSlot() < 0) return;
    if (application_->GetGameStateManager().LoadState(dialog.GetChosenSlot())) return;
    // The game goes on as it was; the reader learns that the save did not load.
    qrDebug::Instance()->Error("Failed to load game. (Slot %d)", dialog.GetChosenSlot());
    ShowError(Tr(L"Failed to load game"));
}

void MainFrame::OnSaveGame(wxCommandEvent& event) {
    (void)event;
    if (IsFullscreen()) return;
    SaveGameDialog dialog(this, wxID_ANY);
    if (dialog.ShowModal() != wxID_OK) return;
    vylGameStateManager& states = application_->GetGameStateManager();
    int slot = dialog.GetChosenSlot();
    if (slot < 0) {
        // The new-save line: the first slot no save file takes.
        auto* files = dynamic_cast<vylWxGameStateProvider*>(states.GetProvider());
        if (!files) {
            ShowError(Tr(L"Failed to save game"));
            qrDebug::Instance()->Error("Failed to save game. (Internal error)");
            return;
        }
        slot = files->FirstFreeSlot();
    }
    if (slot < vylWxGameStateProvider::kQuickSaveSlot || slot > vylWxGameStateProvider::kLastSlot) {
        ShowError(Tr(L"Failed to save game"));
        qrDebug::Instance()->Error("Failed to save game. (Invalid state index)");
        return;
    }
    if (!states.SaveState(slot, "")) {
        ShowError(Tr(L"Failed to save game"));
        qrDebug::Instance()->Error("Failed to save game. (Unknown error)");
    }
}

void MainFrame::OnMenuOpen(wxMenuEvent& event) {
    event.Skip();
    gameMenu_->Enable(kLoadGame, true);
    gameMenu_->Enable(kSaveGame, true);
}

void MainFrame::OnQuit(wxCommandEvent& event) {
    (void)event;
    busy_ = true;
    Close(false);
}

void MainFrame::OnToggleConsole(wxCommandEvent& event) {
    (void)event;
    if (!console_ || !debug_) return;
    const bool show = !console_->IsShown();
    console_->Show(show);
    // Opened to try a statement: the keys go to the line, not to the read-only log.
    if (show) console_->Input()->SetFocus();
}

void MainFrame::OnResetDevice(wxCommandEvent& event) {
    (void)event;
    if (!engineStarted_) return;
    busy_ = true;
    application_->ResetGraphics();
    busy_ = false;
}

void MainFrame::OnActivate(wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive() && engineStarted_ && application_->IsSuspended()) application_->SetSuspended(false);
}

// ---------------------------------------------------------------- the story's requests

// The story waits inside this call for the answer. No frame runs while the dialog is open
// (MainApp asks IsAwaitingInput): one would re-enter the action or the script that asked.
void MainFrame::OnUserInputRequest(vylUserInputRequest request) {
    if (!request.reply) return;
    awaitingInput_ = true;
    UserInputDlg dialog(this, wxID_ANY, Translate(L"Text entry"), request.message, request.defaultText,
                        request.maxLength, request.allowEmpty);
    dialog.ShowModal();
    *request.reply = dialog.GetText();
    awaitingInput_ = false;
}

void MainFrame::OnCursorChange(vylCursorKind cursor) {
    wxCursor shape;
    switch (cursor) {
    case vylCursorKind::kArrow:
        shape = wxCursor(wxCURSOR_ARROW);
        break;
    case vylCursorKind::kHidden:
        shape = blankCursor_;
        break;
    case vylCursorKind::kSizeNS:
        shape = wxCursor(wxCURSOR_SIZENS);
        break;
    case vylCursorKind::kSizeWE:
        shape = wxCursor(wxCURSOR_SIZEWE);
        break;
    case vylCursorKind::kSizeNWSE:
        shape = wxCursor(wxCURSOR_SIZENWSE);
        break;
    case vylCursorKind::kSizeNESW:
        shape = wxCursor(wxCURSOR_SIZENESW);
        break;
    case vylCursorKind::kHand:
        shape = wxCursor(wxCURSOR_HAND);
        break;
    default:
        return;
    }
    SetCursor(shape);
    // The canvas covers the client area and has a window of its own, which would keep its own.
    if (canvas_) canvas_->SetCursor(shape);
}

// Called from inside a frame: the window is only asked to close, and is destroyed once the
// frame is over (MainApp runs no further frame for a closing window).
void MainFrame::OnStoryEnded() {
    Close(false);
}

void MainFrame::OnClose(wxCloseEvent& event) {
    busy_ = true;
    closing_ = true;
    resizeTimer_.Stop();
    event.Skip(); // the toolkit destroys the frame
}
