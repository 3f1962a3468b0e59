// Start-up, the idle-driven frame loop and exit.
#include "host/MainApp.h"

#include <cstdio>
#include <string>

#include "core/qrDebug.h"
#include "host/MainFrame.h"
#include "host/Translation.h"
#include "host/WxText.h"

bool MainApp::OnInit() {
    win32::SetWindowSystem(&windows_);
    LoadTranslations();
    frame_ = new MainFrame(nullptr);
    SetTopWindow(frame_);
    if (!frame_->Init()) {
        // Deleted now, not at the next idle pass: the program ends, and nothing of its story
        // may outlive this call.
        delete frame_;
        frame_ = nullptr;
        return false;
    }
    frame_->Show();
    frame_->Bind(wxEVT_DESTROY, &MainApp::OnFrameDestroyed, this);
    running_ = &frame_->Application();
    return true;
}

void MainApp::OnFrameDestroyed(wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame_) {
        running_ = nullptr;
        frame_ = nullptr;
    }
    event.Skip();
}

int MainApp::OnExit() {
    win32::SetWindowSystem(nullptr);
    return wxApp::OnExit();
}

PlayerApp* MainApp::Running() const {
    return frame_ && !frame_->IsClosing() && !frame_->IsAwaitingInput() ? running_ : nullptr;
}

// The toolkit's own idle work (pending deletions, idle events) runs on every pass, active or
// not: a frame closed while the application is in the background must still be destroyed.
bool MainApp::ProcessIdle() {
    if (PlayerApp* app = Running(); app && !ticking_) {
        ticking_ = true;
        frame_->RepeatHeldKeys();
        app->Tick();
        ticking_ = false;
    }
    const bool toolkitWantsMore = wxApp::ProcessIdle();
    return IsActive() || toolkitWantsMore;
}

void MainApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                              const wxChar* msg) {
    const std::string text = "wxWidgets assertion failed: " + host::ToUtf8(wxString(cond)) + " (" +
                             host::ToUtf8(wxString(msg)) + ") in " + host::ToUtf8(wxString(func)) + " at " +
                             host::ToUtf8(wxString(file)) + ":" + std::to_string(line);
    // Once the engine has shut down the log is closed; opening it again would empty log.txt.
    if (qrDebug::Exists())
        qrDebug::Instance()->Print(text.c_str(), qrDebug::kError, true);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}
