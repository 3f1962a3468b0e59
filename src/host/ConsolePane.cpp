// The debug console: its controls, the coloured log and script lines, and statements run
// against a throw-away copy of game memory.
#include "host/ConsolePane.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "host/WxText.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylProjectManager.h"

namespace {

qrScriptEngine* InstalledEngine() {
    if (!vylScriptEngineHolder::Exists()) return nullptr;
    vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
    return holder->HasEngine(nullptr) ? holder->GetEngine() : nullptr;
}

} // namespace

ConsolePane::ConsolePane(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                         long style)
    : wxDialog(parent, id, "Console", position, size, style, "dialog") {
    output_ = new wxTextCtrl(this, kOutputId, wxEmptyString, wxDefaultPosition, wxSize(-1, 64),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_DONTWRAP | wxHSCROLL |
                                 wxBORDER_STATIC,
                             wxDefaultValidator, "text");
    output_->SetDefaultStyle(
        wxTextAttr(*wxBLACK, wxNullColour, wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE))));
    input_ = new wxTextCtrl(this, kInputId, wxEmptyString, wxDefaultPosition, wxSize(-1, 21),
                            wxTE_PROCESS_ENTER | wxBORDER_STATIC, wxDefaultValidator, "text");
    input_->SetFont(wxFont(wxFontInfo(11).Family(wxFONTFAMILY_DEFAULT)));
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(output_, 1, wxEXPAND);
    layout->Add(input_, 0, wxEXPAND);
    SetSizer(layout);

    Bind(wxEVT_SIZE, &ConsolePane::OnSize, this);
    input_->Bind(wxEVT_TEXT_ENTER, &ConsolePane::OnCommand, this);

    // The frame makes the console before any content is loaded: the engine installed with the
    // content is followed once the console is shown (ObserveInstalledEngine).
    ObserveInstalledEngine();
    qrDebug::Instance()->AddObserver(this);
}

void ConsolePane::ObserveInstalledEngine() {
    qrScriptEngine* engine = InstalledEngine();
    if (!engine) return;
    engine->AddObserver(this); // once: an observer already there is not added again
    engine_ = engine;
}

bool ConsolePane::Show(bool show) {
    if (show) ObserveInstalledEngine();
    return wxDialog::Show(show);
}

ConsolePane::~ConsolePane() {
    if (qrDebug::Exists()) qrDebug::Instance()->RemoveObserver(this);
    // Only the engine it registered with, and only while that one is still installed.
    if (engine_ && InstalledEngine() == engine_) engine_->RemoveObserver(this);
}

void ConsolePane::Append(const wxColour& colour, const std::string& text, bool newlineFirst) {
    wxTextAttr style = output_->GetDefaultStyle();
    style.SetTextColour(colour);
    output_->SetDefaultStyle(style);
    if (newlineFirst) output_->AppendText("\n");
    output_->AppendText(host::FromUtf8(text));
}

void ConsolePane::OnDebugMessage(const std::string& text, int type) {
    wxColour colour = *wxBLACK;
    switch (type) {
    case 1:
        colour = *wxBLUE;
        break;
    case 2:
        colour = *wxRED;
        break;
    case 3:
        colour = wxColour("PURPLE");
        break;
    case 4:
        colour = wxColour(160, 160, 160);
        break;
    case 5:
        output_->Clear();
        return;
    default:
        break;
    }
    Append(colour, text, !output_->IsEmpty());
}

// Unlike a log line, a script message always starts a new line.
void ConsolePane::OnScriptMessage(int severity, std::string text) {
    wxColour colour = *wxBLACK;
    if (severity == qrScriptEngine::kError)
        colour = *wxRED;
    else if (severity == qrScriptEngine::kWarning)
        colour = *wxBLUE;
    else if (severity == qrScriptEngine::kBuildSucceeded)
        colour = wxColour(0, 150, 0);
    Append(colour, text, true);
    output_->Refresh();
}

std::string ConsolePane::GetInputText() const {
    return host::ToUtf8(input_->GetValue());
}

// The statement reads the story's variables but changes only a copy of them, which goes again.
void ConsolePane::OnCommand(wxCommandEvent& event) {
    (void)event;
    Freeze();
    if (qrScriptEngine* engine = InstalledEngine()) {
        vylGameMemoryManager& memory = vylProjectManager::Instance()->GetGameMemory();
        memory.PushScope();
        engine->ExecuteString(GetInputText());
        memory.PopScope();
    }
    Thaw();
}

void ConsolePane::OnSize(wxSizeEvent& event) {
    (void)event;
    Layout();
    output_->Refresh();
}
