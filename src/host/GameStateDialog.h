// What the load and save dialogs share: a modal dialog holding the saved-game list (id 2,
// 350 x 378) over a centred row of its action button (id 1) and " Cancel ". The action button
// is enabled only when the list has a line. The dialog remembers the slot it was ended with.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxGameStateListBox;
class vylGameStateProvider;

class GameStateDialog : public wxDialog {
public:
    enum Id { kActionButton = 1, kList = 2 };

    // The chosen slot once the dialog ended with OK: a save's slot, -1 for the new-save line.
    int GetChosenSlot() const { return chosen_; }
    wxGameStateListBox* GetList() const { return list_; }
    wxButton* GetActionButton() const { return button_; }

protected:
    // Null `provider`: the running story's.
    GameStateDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& action,
                    bool newSaveMode, vylGameStateProvider* provider);

    int chosen_ = -2;

private:
    wxGameStateListBox* list_ = nullptr;
    wxButton* button_ = nullptr;
};
