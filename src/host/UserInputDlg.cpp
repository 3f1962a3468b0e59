// The text-entry dialog: its controls, the OK button's state and the refused ways out.
#include "host/UserInputDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "host/WxText.h"

UserInputDlg::UserInputDlg(wxWindow* parent, wxWindowID id, const wxString& title, const std::string& message,
                           const std::string& defaultText, int maxLength, bool allowEmpty)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP, "dialog"),
      allowEmpty_(allowEmpty) {
    auto* label = new wxStaticText(this, wxID_ANY, host::FromUtf8(message), wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE, "staticText");
    text_ = new wxTextCtrl(this, kTextId, wxEmptyString, wxDefaultPosition, wxSize(250, -1),
                           wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    // Zero or less leaves the field unlimited; a negative number would otherwise become a huge
    // unsigned one.
    if (maxLength > 0) text_->SetMaxLength(static_cast<unsigned long>(maxLength));
    // ChangeValue sends no wxEVT_TEXT, so the button's first state is set by hand below.
    text_->ChangeValue(host::FromUtf8(defaultText));
    text_->SelectAll();
    ok_ =
        new wxButton(this, wxID_OK, "OK", wxDefaultPosition, wxSize(75, 24), 0, wxDefaultValidator, "button");
    // With empty answers refused, a default of "Ann" starts with OK enabled, an empty one with it
    // disabled until OnText sees a character.
    ok_->Enable(allowEmpty_ || !defaultText.empty());

    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(label, 0, wxEXPAND | wxALL, 4);
    inner->Add(text_, 0, wxEXPAND | wxALL, 4);
    inner->Add(ok_, 0, wxALIGN_CENTER | wxALL, 4);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND | wxALL, 4);
    // Fitted once all controls are in: the 250-wide field plus borders of 4 on both sides at two
    // levels needs at least 266.
    SetSizerAndFit(outer);

    // Escape would end the dialog without OK; nothing but OK ends it.
    SetEscapeId(wxID_NONE);
    text_->Bind(wxEVT_TEXT, &UserInputDlg::OnText, this);
    text_->Bind(wxEVT_TEXT_ENTER, &UserInputDlg::OnTextEnter, this);
    Bind(wxEVT_CLOSE_WINDOW, &UserInputDlg::OnClose, this);
    Bind(wxEVT_BUTTON, &UserInputDlg::OnCancel, this, wxID_CANCEL);
    text_->SetFocus();
}

std::string UserInputDlg::GetText() const {
    return host::ToUtf8(text_->GetValue());
}

void UserInputDlg::OnText(wxCommandEvent& event) {
    (void)event;
    // Where empty answers are allowed, OK stays enabled from the constructor on; otherwise even a
    // single space counts as text.
    if (!allowEmpty_) ok_->Enable(!text_->IsEmpty());
}

void UserInputDlg::OnTextEnter(wxCommandEvent& event) {
    (void)event;
    // Enter obeys the button's state, so it cannot submit an empty answer that OK would refuse.
    if (ok_->IsEnabled()) EndModal(wxID_OK);
}

// The window manager's close box (or Alt+F4) would end the dialog with whatever text it holds,
// empty included.
void UserInputDlg::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
}

// Without Skip the event stops here, and the dialog's own cancel handling, which would end it,
// does not run.
void UserInputDlg::OnCancel(wxCommandEvent& event) {
    (void)event;
}
