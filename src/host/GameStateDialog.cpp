// The saved-game dialogs' common layout.
#include "host/GameStateDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "host/wxGameStateListBox.h"

GameStateDialog::GameStateDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxString& action, bool newSaveMode, vylGameStateProvider* provider)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU,
               "dialog") {
    // The dialog is the parent of the list and buttons and destroys them with itself, so the plain
    // pointers need no delete.
    list_ = new wxGameStateListBox(this, kList, wxDefaultPosition, wxSize(350, 378), newSaveMode,
                                   "wxVListBox", provider);
    button_ = new wxButton(this, kActionButton, action);
    auto* cancel = new wxButton(this, wxID_CANCEL, " Cancel ");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(button_);
    buttons->Add(4, 4);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    // Proportion 0 in a vertical sizer keeps the list's height; wxEXPAND stretches only its width.
    layout->Add(list_, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 4);
    layout->Add(4, 4);
    layout->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    layout->Add(4, 4);
    // The count is read once, here: code that later fills or empties the list must set the
    // button's state again.
    button_->Enable(list_->GetItemCount() > 0);
    // Comes last because the dialog takes its size from what the layout then holds.
    SetSizerAndFit(layout);
}
