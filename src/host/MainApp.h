// The toolkit's application object: creates the main window at start-up and runs the engine's
// frame loop from idle processing, asking for more idle time while the application is active
// so frames follow each other without a timer.
#pragma once

#include <wx/app.h>

#include "host/WxWindowSystem.h"

class MainFrame;
class HostApplication;

class MainApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    bool ProcessIdle() override;
    // A failed toolkit assertion is logged instead of opening a dialog nobody can answer.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;

    MainFrame* Frame() const { return frame_; }
    HostApplication* Running() const { return running_; }

private:
    void OnFrameDestroyed(wxWindowDestroyEvent& event);

    MainFrame* frame_ = nullptr;
    HostApplication* running_ = nullptr;
    WxWindowSystem windows_;
};
