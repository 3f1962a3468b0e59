// Wrapped text: the line layout from the font's per-character extents, and drawing.
#include "host/WrappedText.h"

#include <wx/dc.h>

namespace {

// Tall and deep letters, so the line height covers accents and descenders.
const wxString kMeasure = wxString::FromUTF8("\xC3\x85"
                                             "Agjy");

bool IsBreak(wxUniChar c) {
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

WrappedText::WrappedText(const wxString& text, int width) : text_(text), width_(width) {}

void WrappedText::SetText(const wxString& text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void WrappedText::AddLine(std::size_t first, std::size_t last, const std::vector<int>& extents) {
    Line line;
    line.first = first;
    line.last = last;
    line.text = text_.Mid(first, last - first + 1);
    const int before = first > 0 ? extents[first - 1] : 0;
    line.width = extents[last] - before;
    for (std::size_t i = first; i <= last; ++i)
        line.extents.push_back(extents[i] - before);
    lines_.push_back(std::move(line));
}

void WrappedText::Layout(wxDC& dc) {
    if (!dirty_) return;
    dirty_ = false;
    lines_.clear();
    wxCoord measuredWidth = 0, measuredHeight = 0;
    dc.GetTextExtent(kMeasure, &measuredWidth, &measuredHeight);
    lineHeight_ = measuredHeight;
    const std::size_t count = text_.length();
    if (count == 0) return;
    wxArrayInt partial;
    dc.GetPartialTextExtents(text_, partial);
    std::vector<int> extents(partial.begin(), partial.end());
    extents.resize(count, extents.empty() ? 0 : extents.back());
    if (width_ == 0) {
        AddLine(0, count - 1, extents);
    } else {
        std::size_t start = 0;
        std::size_t breakAt = count; // none on this line yet
        for (std::size_t i = 0; i < count; ++i) {
            const wxUniChar c = text_[i];
            const bool last = i + 1 == count;
            if (IsBreak(c) || last) breakAt = i;
            const int width = extents[i] - (start > 0 ? extents[start - 1] : 0);
            if (width < width_ && c != '\n' && !last) continue;
            const std::size_t end = breakAt != count ? breakAt : i;
            AddLine(start, end, extents);
            start = end + 1;
            breakAt = count;
            // The characters between the break and here start the next line; measured again
            // from there, they may need another break before the walk reaches them.
            if (end < i) i = end;
        }
    }
    if (text_.Last() == '\n') {
        Line space;
        space.first = space.last = count;
        space.text = " ";
        lines_.push_back(space);
    }
}

void WrappedText::Draw(wxDC& dc, int x, int y, int width, int mostLines) {
    if (width != width_) {
        width_ = width;
        dirty_ = true;
    }
    Layout(dc);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (mostLines != 0 && static_cast<int>(i) >= mostLines) break;
        // The line feed that ended a line is not drawn (the context would start a line of its own).
        wxString text = lines_[i].text;
        if (!text.empty() && text.Last() == '\n') text.RemoveLast();
        dc.DrawText(text, x, y + static_cast<int>(i) * lineHeight_);
    }
}
