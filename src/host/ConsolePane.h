// The debug console ("/debug", Alt+C): a window that shows the log and the script engine's
// messages in colour and runs a typed line as one script statement against a copy of the
// story's variables, so that trying something out never changes the game. Leans on the log
// (qrDebug), the installed script engine and game memory.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "core/qrDebug.h"
#include "script/qrScriptEngine.h"

class wxTextCtrl;

class ConsolePane : public wxDialog, public qrObserver<qrScriptEngine>, public qrObserver<qrDebug> {
public:
    enum Id { kOutputId = 0, kInputId = 1 };

    ConsolePane(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    // Leaves the log and the engine it observes: both outlive many a window, and a line logged
    // during shutdown must not reach a console that is gone.
    ~ConsolePane() override;

    // qrObserver<qrDebug>: 1 warning blue, 2 error red, 3 purple, 4 detail grey, others black;
    // 5 empties the console and adds nothing.
    void OnDebugMessage(const std::string& text, int type) override;
    // qrObserver<qrScriptEngine>: 2 error red, 1 warning blue, 3 build succeeded green.
    void OnScriptMessage(int severity, std::string text) override;

    // Shown, it also hears the script engine installed since it was made (Print, script errors).
    bool Show(bool show = true) override;

    std::string GetInputText() const;
    wxTextCtrl* Output() const { return output_; }
    wxTextCtrl* Input() const { return input_; }

private:
    // Observes the installed script engine, when there is one and it does not observe it yet.
    void ObserveInstalledEngine();
    void OnCommand(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void Append(const wxColour& colour, const std::string& text, bool newlineFirst);

    wxTextCtrl* output_ = nullptr;
    wxTextCtrl* input_ = nullptr;
    // The engine last observed; null while none was installed.
    qrScriptEngine* engine_ = nullptr;
};
