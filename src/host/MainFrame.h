// The player's main window: a GL canvas filling the client area, the Game, Options and (with
// the debug switch) Debug menus with their keys, and the start-up: display settings from
// "Config.xml", the content archive (named on the command line, compiled into the program or
// beside it), the engine started on the canvas, the window titled and sized after the project,
// and play. It feeds the canvas's mouse and key events to the input manager, turns a burst of
// resizes into one display-mode switch 100 ms after the last, toggles full screen, resumes a
// suspended engine when activated, shows the cursor the story asks for, and closes when the
// story ends.
#pragma once

#include <wx/cursor.h>
#include <wx/defs.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "core/qrDisplaySettings.h"
#include "host/InputFeed.h"
#include "host/PlayerApp.h"
#include "story/vylCursorNotifier.h"
#include "story/vylStoryPlayer.h"
#include "story/vylUserInputNotifier.h"

class ConsolePane;
class PlayerCanvas;
class wxMenu;

class MainFrame : public wxFrame,
                  public qrObserver<vylStoryPlayer>,
                  public qrObserver<vylUserInputNotifier>,
                  public qrObserver<vylCursorNotifier> {
public:
    enum Id {
        kToggleFullscreen = 2,
        kQuit = 3,
        kToggleConsole = 4,
        kResetDevice = 5,
        kResizeTimer = 6,
        kLoadGame = 20,
        kSaveGame = 21
    };

    explicit MainFrame(wxWindow* parent);
    ~MainFrame() override;

    // The start-up sequence. False when no content loaded or the engine did not start (the
    // boxes have been shown); the program then ends.
    bool Init();

    PlayerApp& Application() { return *application_; }
    PlayerCanvas* Canvas() const { return canvas_; }
    const qrDisplaySettings& Settings() const { return settings_; }
    bool IsDebug() const { return debug_; }
    bool IsBusy() const { return busy_; }
    // Set while sizes the window was given wait to reach the engine.
    bool IsResizePending() const { return resizeTimer_.IsRunning(); }
    // Set once the window was asked to close: no frame is run from then on.
    bool IsClosing() const { return closing_; }
    // Set while the text-entry dialog is open: the story waits inside a frame (or a script
    // statement) for its answer, so no frame may run meanwhile.
    bool IsAwaitingInput() const { return awaitingInput_; }
    // The debug console; null without the debug switch.
    ConsolePane* Console() const { return console_; }

    // Before each frame: the key-downs of held modifiers that the system does not repeat.
    void RepeatHeldKeys();

    // A modal message box captioned "Error", without a parent window.
    static void ShowError(const std::string& message);

    // qrObserver<vylStoryPlayer>
    void OnStoryEnded() override;
    // qrObserver<vylUserInputNotifier>: the modal "Text entry" dialog; its text is the reply.
    void OnUserInputRequest(vylUserInputRequest request) override;
    // qrObserver<vylCursorNotifier>: a kind without a shape of its own changes nothing.
    void OnCursorChange(vylCursorKind cursor) override;

private:
    void BuildMenus();
    void SetWindowIcons();
    // Loads the content from the source the command line and the resources choose; false
    // after the failure boxes.
    bool LoadContent();
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnCanvasLosesKeyboard(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLoadGame(wxCommandEvent& event);
    void OnSaveGame(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnToggleFullscreen(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnToggleConsole(wxCommandEvent& event);
    void OnResetDevice(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnResizeTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    // The engine's device reset into the mode and size, its logical size and the stage fitted.
    void SwitchEngineMode(bool fullscreen, int width, int height);
    // The window and the engine into full screen (the screen's size) or out of it (the story's).
    void ShowDisplayMode(bool fullscreen);
    bool AwaitsWindowedSize();
    bool RegainsScreen();
    // The engine's display mode (the window's is the toolkit's IsFullScreen).
    bool IsFullscreen() const;
    // The screen the window is on, in the display's coordinates, and its size.
    wxRect ScreenArea() const;
    wxSize ScreenSize() const { return ScreenArea().GetSize(); }
    // What the canvas covers: the client area, in full screen the screen.
    wxSize CanvasArea() const;

    std::unique_ptr<PlayerApp> application_;
    PlayerCanvas* canvas_ = nullptr;
    wxMenu* gameMenu_ = nullptr;
    qrDisplaySettings settings_;
    bool debug_ = false;
    bool busy_ = true;
    bool engineStarted_ = false;
    bool observingPlayer_ = false;
    bool closing_ = false;
    bool awaitingInput_ = false;
    ConsolePane* console_ = nullptr;
    wxTimer resizeTimer_;
    wxPoint windowedPosition_{0, 0};
    // Set from a successful start until the window goes full screen as "Config.xml" asks.
    bool fullscreenAtStart_ = false;
    // The client size to give the window back once it has left full screen; none when unset.
    wxSize windowedSize_ = wxDefaultSize;
    // How often the window was given the screen back since it last went full screen.
    int screenRegains_ = 0;
    wxCursor blankCursor_;
    host::WheelAccumulator wheel_;
    host::HeldKeyRepeat heldKeys_{{WXK_CONTROL, WXK_SHIFT, WXK_ALT}};
};
