// The load dialog: the chosen line ends it.
#include "host/LoadGameDialog.h"

#include "host/wxGameStateListBox.h"

LoadGameDialog::LoadGameDialog(wxWindow* parent, wxWindowID id, vylGameStateProvider* provider)
    : GameStateDialog(parent, id, "Load game", " Load ", false, provider) {
    // Button and list activation share one handler, which reads the list's selection, not the
    // event.
    Bind(wxEVT_BUTTON, &LoadGameDialog::OnLoad, this, kActionButton);
    Bind(wxEVT_GAMESTATE_ACTIVATED, &LoadGameDialog::OnLoad, this, kList);
}

void LoadGameDialog::OnLoad(wxCommandEvent& event) {
    (void)event;
    // A negative slot still ends with OK; MainFrame::OnLoadGame checks for it and loads nothing.
    chosen_ = GetList()->GetSelectedSlot();
    EndModal(wxID_OK);
}
