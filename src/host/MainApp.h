// The toolkit's application object: creates the main window at start-up and runs the engine's
// frame loop from idle processing, asking for more idle time while the application is active
// so frames follow each other without a timer. No frame runs for a window that is closing or
// gone, none inside another (a modal box shown during a frame runs idle processing too), and
// none while the text-entry dialog waits for the reader, wherever the question came from.
#pragma once

#include <wx/app.h>

#include "host/WxWindowSystem.h"

class MainFrame;
class PlayerApp;

class MainApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    bool ProcessIdle() override;
    // A failed toolkit assertion is logged instead of opening a dialog nobody can answer.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;

    MainFrame* Frame() const { return frame_; }
    // The started application the idle processing ticks; null before a successful start and
    // once the window closes.
    PlayerApp* Running() const;

private:
    void OnFrameDestroyed(wxWindowDestroyEvent& event);

    MainFrame* frame_ = nullptr;
    PlayerApp* running_ = nullptr;
    bool ticking_ = false;
    WxWindowSystem windows_;
};
