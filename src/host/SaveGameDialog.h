// The "Save game" dialog: a first line for a new save file, then the saves of the running
// story; choosing an existing save asks before it is overwritten ("No" keeps the dialog open
// with its selection). " Save ", a double click or Enter on a line chooses it.
#pragma once

#include "host/GameStateDialog.h"

class SaveGameDialog : public GameStateDialog {
public:
    // Null `provider`: the running story's.
    SaveGameDialog(wxWindow* parent, wxWindowID id, vylGameStateProvider* provider = nullptr);

    // Nothing for -2 (no line); otherwise the slot becomes the chosen one and, for an existing
    // save once the reader agreed, the dialog ends with OK.
    void ConfirmSlot(int slot);

private:
    void OnSave(wxCommandEvent& event);
};
