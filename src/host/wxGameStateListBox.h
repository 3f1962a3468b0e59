// The list of saved games of the load and save dialogs: one owner-drawn line per save with its
// small picture, title and date, and in save mode a first line for a new save file. The quick
// save comes first; the other saves follow oldest first (by slot when the dates are equal).
// Double-clicking a line or pressing Enter sends wxEVT_GAMESTATE_ACTIVATED to the parent.
// The saves are read from the running story's saved-game provider (or one given for tests)
// when the list is built; the pictures come from the save files, decoded anew each time, and a
// file that cannot be read just shows no picture.
#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/vlbox.h>

#include <memory>
#include <vector>

#include "host/WrappedText.h"
#include "story/gamestate/vylDateTime.h"

class vylGameStateProvider;

wxDECLARE_EVENT(wxEVT_GAMESTATE_ACTIVATED, wxCommandEvent);

struct GameStateEntry {
    wxString title;
    std::unique_ptr<wxBitmap> thumbnail;
    int slot = 0;
    WrappedText date;
    vylDateTime stamp;
    int pictureHeight = 0;
    int textOffset = 0;
};

class wxGameStateListBox : public wxVListBox {
public:
    // GetSelectedSlot's answers besides a slot.
    static constexpr int kNothingSelected = -2;
    static constexpr int kNewSave = -1;
    static constexpr int kNewSaveLineHeight = 48;

    // Null `provider`: the running story's.
    wxGameStateListBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       bool newSaveMode, const wxString& name, vylGameStateProvider* provider = nullptr);

    // Reads the saves again and selects the first line.
    void Rebuild();
    int GetSelectedSlot() const;

    bool HasNewSaveLine() const { return newSaveLine_; }
    const std::vector<std::unique_ptr<GameStateEntry>>& GetEntries() const { return entries_; }
    const wxFont& GetTitleFont() const { return titleFont_; }
    int GetTitleLineHeight() const { return titleLineHeight_; }
    int GetSmallLineHeight() const { return smallLineHeight_; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    vylGameStateProvider* Provider() const;
    // The entry shown on line n; null for the new-save line.
    GameStateEntry* EntryAt(size_t n) const;
    void Activate();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    vylGameStateProvider* provider_;
    wxFont titleFont_;
    wxFont smallFont_;
    int titleLineHeight_ = 0;
    int smallLineHeight_ = 0;
    bool newSaveMode_ = false;
    bool newSaveLine_ = false;
    std::vector<std::unique_ptr<GameStateEntry>> entries_;
};
