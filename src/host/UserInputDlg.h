// The "Text entry" dialog with which the story asks the reader for a line of text (a name for
// the hero, an answer): the question, an input line preset with the default text, and OK. OK
// is offered only while the text may be taken (not empty, unless empty answers are allowed),
// and OK is the only way out: Escape and the window manager's close are refused, since the
// story cannot go on without an answer it accepts.
#pragma once

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxTextCtrl;

class UserInputDlg : public wxDialog {
public:
    enum Id { kTextId = 0 };

    // maxLength 0: no limit. Texts are UTF-8.
    UserInputDlg(wxWindow* parent, wxWindowID id, const wxString& title, const std::string& message,
                 const std::string& defaultText, int maxLength, bool allowEmpty);

    // The text of the input line, UTF-8.
    std::string GetText() const;
    wxTextCtrl* TextControl() const { return text_; }
    wxButton* OkButton() const { return ok_; }

private:
    void OnText(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxTextCtrl* text_ = nullptr;
    wxButton* ok_ = nullptr;
    bool allowEmpty_ = false;
};
