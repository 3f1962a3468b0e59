// A text drawn in lines no wider than a width: it breaks after the last space or tab that
// fits, or inside a word that alone is too wide, and at line feeds. The layout is measured
// with the drawing context's font and kept until the text or the width changes.
#pragma once

#include <wx/string.h>

#include <vector>

class wxDC;

class WrappedText {
public:
    struct Line {
        std::size_t first = 0;
        std::size_t last = 0;
        wxString text;
        int width = 0;
        // Cumulative widths of the line's characters.
        std::vector<int> extents;
    };

    WrappedText() = default;
    // A width of 0 keeps the text on one line.
    WrappedText(const wxString& text, int width);

    // Sets the width (a new one lays the text out again), then draws the lines top down from
    // (x, y), at most `mostLines` of them unless that is 0.
    void Draw(wxDC& dc, int x, int y, int width, int mostLines);
    // Lays the text out when it changed.
    void Layout(wxDC& dc);

    void SetText(const wxString& text);
    const wxString& GetText() const { return text_; }
    int GetWidth() const { return width_; }
    int GetLineHeight() const { return lineHeight_; }
    const std::vector<Line>& GetLines() const { return lines_; }

private:
    void AddLine(std::size_t first, std::size_t last, const std::vector<int>& extents);

    wxString text_;
    int width_ = 0;
    int lineHeight_ = 0;
    bool dirty_ = true;
    std::vector<Line> lines_;
};
