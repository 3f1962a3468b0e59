// The saved-game list: building its lines from the provider, measuring and drawing them, and
// turning double clicks and Enter into activation events.
#include "host/wxGameStateListBox.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

#include "app/vylApplication.h"
#include "archive/vylZipReader.h"
#include "host/WxText.h"
#include "platform/d3d9/PictureDecoder.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/gamestate/vylGameStateProvider.h"

wxDEFINE_EVENT(wxEVT_GAMESTATE_ACTIVATED, wxCommandEvent);

namespace {

// Split in two because a hex escape takes in each hex digit after it: unsplit, the "A" would join
// \x85.
const wxString kMeasure = wxString::FromUTF8("\xC3\x85"
                                             "Agjy");
// The slots a provider may hold; a provider with more summaries than ordinary slots has no
// room for a new save.
constexpr int kLastSlot = 99;
constexpr int kPictureMargin = 8;

// The list picture of a save file; none when the file or its picture cannot be read, or the
// picture is larger than the player writes it (judged from its header). It is decoded as the
// player's textures are, inflating no more than its header's rows.
std::unique_ptr<wxBitmap> LoadListPicture(const std::string& path) {
    std::string why;
    auto zip = vylSaveFile::Open(path, why);
    std::string png;
    if (!zip || !vylSaveFile::ReadPicture(*zip, vylSaveFile::kListEntry, vylWxGameStateProvider::kListWidth,
                                          vylWxGameStateProvider::kListHeight, png, why))
        return nullptr;
    d3d9::DecodedPicture picture;
    if (!d3d9::DecodePicture(png.data(), png.size(), picture)) return nullptr;
    // The false leaves the new pixels uncleared, since the loop below writes each one. InitAlpha
    // has to come before GetAlpha, which answers null for an image without alpha.
    wxImage image(picture.width, picture.height, false);
    image.InitAlpha();
    const unsigned char* rgba = picture.rgba.get();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    // Interleaved RGBA is taken apart into wxImage's separate colour and alpha planes: pixel 2
    // copies bytes 8 to 10 to colour bytes 6 to 8, and byte 11 to alpha[2].
    for (std::size_t i = 0; i < picture.Count(); ++i) {
        std::copy_n(rgba + i * 4, 3, rgb + i * 3);
        alpha[i] = rgba[i * 4 + 3];
    }
    return std::make_unique<wxBitmap>(image);
}

int TextHeight(wxDC& dc, const wxFont& font) {
    dc.SetFont(font);
    wxCoord width = 0, height = 0;
    dc.GetTextExtent(kMeasure, &width, &height);
    return height;
}

} // namespace

wxGameStateListBox::wxGameStateListBox(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                       const wxSize& size, bool newSaveMode, const wxString& name,
                                       vylGameStateProvider* provider)
    : wxVListBox(parent, id, position, size, wxBORDER_STATIC, name), provider_(provider),
      titleFont_(wxFontInfo(14).Family(wxFONTFAMILY_DEFAULT)),
      smallFont_(wxFontInfo(9).Family(wxFONTFAMILY_DEFAULT)), newSaveMode_(newSaveMode) {
    {
        // Measured before Rebuild runs, which takes the height of lines without a picture from
        // these two values.
        wxClientDC dc(this);
        titleLineHeight_ = TextHeight(dc, titleFont_);
        smallLineHeight_ = TextHeight(dc, smallFont_);
    }
    // Handlers bound here run before wxVListBox's own event table, so a handler that does not call
    // Skip keeps the event from the base class.
    Bind(wxEVT_PAINT, &wxGameStateListBox::OnPaint, this);
    Bind(wxEVT_SIZE, &wxGameStateListBox::OnSize, this);
    Bind(wxEVT_LEFT_DCLICK, &wxGameStateListBox::OnLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &wxGameStateListBox::OnKeyDown, this);
    Rebuild();
}

// Asked anew at each Rebuild, so a list made without a provider follows the application of that
// moment. The answer may be null, which Rebuild takes as no saves.
vylGameStateProvider* wxGameStateListBox::Provider() const {
    if (provider_) return provider_;
    vylApplication* application = vylApplication::GetCurrent();
    return application ? application->GetGameStateManager().GetProvider() : nullptr;
}

void wxGameStateListBox::Rebuild() {
    entries_.clear();
    // The base's line count drops together with the entries, so it asks for no line whose entry is
    // gone.
    SetItemCount(0);
    newSaveLine_ = newSaveMode_;
    vylGameStateProvider* provider = Provider();
    std::vector<const vylGameStateInfo*> saves;
    if (provider) {
        for (int slot = 0; slot <= kLastSlot; ++slot)
            if (const vylGameStateInfo* info = provider->GetStateInfo(slot)) saves.push_back(info);
    } else {
        // Without a provider even save mode gets no line, and OnPaint shows its message instead.
        newSaveLine_ = false;
    }
    if (saves.size() > static_cast<std::size_t>(kLastSlot)) newSaveLine_ = false;

    for (const vylGameStateInfo* info : saves) {
        auto entry = std::make_unique<GameStateEntry>();
        entry->thumbnail = LoadListPicture(info->filePath);
        entry->title = host::FromUtf8(info->title);
        entry->stamp = info->stamp;
        entry->date = WrappedText(host::FromUtf8(info->stamp.Format(false)), 0);
        entry->slot = info->slot;
        if (entry->thumbnail) {
            entry->pictureHeight = entry->thumbnail->GetHeight();
            entry->textOffset = entry->thumbnail->GetWidth() + kPictureMargin;
        } else {
            // Room for the title and one small line, with the same 2 pixels between them that
            // OnDrawItem leaves.
            entry->pictureHeight = titleLineHeight_ + smallLineHeight_ + 2;
            entry->textOffset = 0;
        }
        entries_.push_back(std::move(entry));
    }

    // Oldest first, by slot for equal dates; the quick save keeps the top.
    auto first = entries_.begin();
    // Slots were read in ascending order, so a save from slot 0 already stands in front; sorting
    // from the one after it keeps it there.
    if (first != entries_.end() && (*first)->slot == 0) ++first;
    // Less is asked both ways, and only when neither stamp is earlier does the slot decide: equal
    // stamps in slots 7 and 3 come out as 3, 7.
    std::stable_sort(first, entries_.end(), [](const auto& a, const auto& b) {
        if (a->stamp.Less(b->stamp)) return true;
        if (b->stamp.Less(a->stamp)) return false;
        return a->slot < b->slot;
    });

    // Set only once the entries are complete and sorted, because the base may now measure and draw
    // them. Three saves and a new-save line make 4.
    SetItemCount(entries_.size() + (newSaveLine_ ? 1 : 0));
    if (GetItemCount() > 0) {
        SetSelection(0);
        ScrollToRow(0);
    } else {
        SetSelection(wxNOT_FOUND);
    }
    Refresh();
}

GameStateEntry* wxGameStateListBox::EntryAt(size_t n) const {
    if (newSaveLine_) {
        if (n == 0) return nullptr;
        --n;
    }
    return n < entries_.size() ? entries_[n].get() : nullptr;
}

int wxGameStateListBox::GetSelectedSlot() const {
    const int selected = GetSelection();
    // wxNOT_FOUND is -1, the same value as kNewSave, so it must be translated before it can reach
    // a caller.
    if (selected == wxNOT_FOUND) return kNothingSelected;
    if (newSaveLine_ && selected == 0) return kNewSave;
    const GameStateEntry* entry = EntryAt(static_cast<size_t>(selected));
    return entry ? entry->slot : kNothingSelected;
}

wxCoord wxGameStateListBox::OnMeasureItem(size_t n) const {
    const GameStateEntry* entry = EntryAt(n);
    if (!entry) return kNewSaveLineHeight;
    // The 16 is 8 pixels above and 8 below the content, which OnDrawItem starts at y + 8: a
    // picture 60 high gives a line of 76.
    return entry->pictureHeight + 16;
}

void wxGameStateListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(rect);
    if (IsSelected(n)) {
        const wxRect inner = wxRect(rect).Deflate(1);
        dc.GradientFillLinear(inner, *wxWHITE, wxColour(208, 208, 208), wxSOUTH);
        dc.SetPen(*wxWHITE_PEN);
        // The gradient fills a full rectangle; a white point on each corner softens it to suit the
        // rounded frame.
        dc.DrawPoint(inner.GetLeft(), inner.GetTop());
        dc.DrawPoint(inner.GetRight(), inner.GetTop());
        dc.DrawPoint(inner.GetLeft(), inner.GetBottom());
        dc.DrawPoint(inner.GetRight(), inner.GetBottom());
    }
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1));
    // With a solid brush the rounded frame would be filled and cover the gradient.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(rect, 5);
}

void wxGameStateListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    GameStateEntry* entry = EntryAt(n);
    dc.SetTextForeground(*wxBLACK);
    if (!entry) {
        dc.SetFont(titleFont_);
        const wxString text = "-- New save file --";
        const wxSize extent = dc.GetTextExtent(text);
        const int width = GetClientSize().GetWidth();
        dc.DrawText(text, (width - extent.GetWidth()) / 2,
                    rect.y + (kNewSaveLineHeight - extent.GetHeight()) / 2);
        return;
    }
    const int x = rect.x;
    const int y = rect.y;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x + 7, y + 7, 81, 61);
    dc.DrawLine(x + 8, y + 8, x + 88, y + 68);
    dc.DrawLine(x + 8, y + 67, x + 88, y + 8);
    if (entry->thumbnail && entry->thumbnail->IsOk()) dc.DrawBitmap(*entry->thumbnail, x + 8, y + 8);
    dc.SetFont(titleFont_);
    dc.DrawText(entry->title, x + 8 + entry->textOffset, y + 8);
    dc.SetFont(smallFont_);
    entry->date.Draw(dc, x + 8 + entry->textOffset, y + 8 + titleLineHeight_ + 2,
                     rect.width - entry->textOffset - 16, 2);
}

void wxGameStateListBox::OnPaint(wxPaintEvent& event) {
    // The same condition as a line count above zero; with lines, wxVListBox paints and calls the
    // drawing overrides.
    if (!entries_.empty() || newSaveLine_) {
        event.Skip();
        return;
    }
    // The toolkit's own painting has no lines to draw and would clear the message again.
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(titleFont_);
    dc.SetTextForeground(*wxBLACK);
    const wxString text = "No saved games available";
    const wxSize extent = dc.GetTextExtent(text);
    const wxSize client = GetClientSize();
    dc.DrawText(text, (client.GetWidth() - extent.GetWidth()) / 2,
                (client.GetHeight() - extent.GetHeight()) / 2 - kNewSaveLineHeight);
}

void wxGameStateListBox::OnSize(wxSizeEvent& event) {
    // The whole list is redrawn because the new-save text and the empty message are centred on the
    // client size, so a new width moves them.
    Refresh();
    // The list still lays its scroll bar out for the new size.
    event.Skip();
}

// The event carries this list's id and object but no slot, so a receiver has to ask
// GetSelectedSlot; the selection must therefore be right before this is called. ProcessEvent runs
// the parent's handlers at once, before Activate returns.
void wxGameStateListBox::Activate() {
    wxCommandEvent activated(wxEVT_GAMESTATE_ACTIVATED, GetId());
    activated.SetEventObject(this);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(activated);
}

void wxGameStateListBox::OnLeftDClick(wxMouseEvent& event) {
    const int line = VirtualHitTest(event.GetPosition().y);
    // A double click below the last line hits nothing and activates nothing, leaving the selection
    // as it was.
    if (line != wxNOT_FOUND) {
        SetSelection(line);
        Activate();
    }
    event.Skip();
}

void wxGameStateListBox::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Enter is used up only while a line is selected; otherwise it goes on to the base like any
    // other key, such as the arrows that move the selection.
    if (GetSelection() != wxNOT_FOUND && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
        Activate();
        return;
    }
    event.Skip();
}
