// The save dialog: a new save at once, an existing one after the reader agreed.
#include "host/SaveGameDialog.h"

#include <wx/msgdlg.h>

#include "host/ModalMessage.h"
#include "host/wxGameStateListBox.h"

SaveGameDialog::SaveGameDialog(wxWindow* parent, wxWindowID id, vylGameStateProvider* provider)
    : GameStateDialog(parent, id, "Save game", " Save ", true, provider) {
    Bind(wxEVT_BUTTON, &SaveGameDialog::OnSave, this, kActionButton);
    // Activating a line can share the button's handler because OnSave reads the selection, not the
    // event.
    Bind(wxEVT_GAMESTATE_ACTIVATED, &SaveGameDialog::OnSave, this, kList);
}

void SaveGameDialog::OnSave(wxCommandEvent& event) {
    (void)event;
    ConfirmSlot(GetList()->GetSelectedSlot());
}

void SaveGameDialog::ConfirmSlot(int slot) {
    if (slot == wxGameStateListBox::kNothingSelected) return;
    // Stored before the question, so after a "No" it still holds the refused slot; only the
    // wxID_OK result confirms it.
    chosen_ = slot;
    // A negative slot that passed the check above has no save to overwrite, so it ends the dialog
    // without asking.
    if (slot >= 0) {
        if (ModalMessage::Show(this, "Overwrite existing save file?", "Confirm",
                               wxYES_NO | wxICON_INFORMATION) == wxID_NO)
            return;
    }
    EndModal(wxID_OK);
}
