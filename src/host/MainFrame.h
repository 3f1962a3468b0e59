// The player's main window: a GL canvas filling the client area, the Game, Options and (with
// the debug switch) Debug menus, the display settings from "Config.xml", the engine started on
// the canvas, window activation resuming a suspended engine, a 100 ms debounce of resizes, the
// full-screen toggle, and the canvas's mouse and key events fed to the input manager.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

#include "core/qrDisplaySettings.h"
#include "host/HostApplication.h"
#include "host/InputFeed.h"

class PlayerCanvas;

class MainFrame : public wxFrame {
public:
    enum Id { kToggleFullscreen = 2, kQuit = 3, kResetDevice = 5, kResizeTimer = 6 };

    explicit MainFrame(wxWindow* parent);
    ~MainFrame() override;

    // The start-up sequence: settings, engine, title and client size. False when the engine
    // did not start (the message was shown).
    bool Init();

    HostApplication& Application() { return *application_; }
    PlayerCanvas* Canvas() const { return canvas_; }
    const qrDisplaySettings& Settings() const { return settings_; }
    bool IsDebug() const { return debug_; }
    bool IsBusy() const { return busy_; }

    // A modal message box with the caption "Error".
    static void ShowError(const std::string& message);

private:
    void BuildMenus();
    void SetIcons();
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnToggleFullscreen(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnResetDevice(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnResizeTimer(wxTimerEvent& event);
    // The engine's device reset into the mode and size, its canvas size and the stage fitted.
    void SwitchEngineMode(bool fullscreen, int width, int height);
    void OnClose(wxCloseEvent& event);

    std::unique_ptr<HostApplication> application_;
    PlayerCanvas* canvas_ = nullptr;
    qrDisplaySettings settings_;
    bool debug_ = false;
    bool busy_ = true;
    bool engineStarted_ = false;
    wxTimer resizeTimer_;
    wxPoint windowedPosition_{0, 0};
    host::WheelAccumulator wheel_;
};
