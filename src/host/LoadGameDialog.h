// The "Load game" dialog: the saves of the running story; " Load ", a double click or Enter
// on a line ends it with OK and the line's slot.
#pragma once

#include "host/GameStateDialog.h"

class LoadGameDialog : public GameStateDialog {
public:
    // Null `provider`: the running story's.
    LoadGameDialog(wxWindow* parent, wxWindowID id, vylGameStateProvider* provider = nullptr);

private:
    void OnLoad(wxCommandEvent& event);
};
