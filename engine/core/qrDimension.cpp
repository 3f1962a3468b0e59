// Dimension parsing and formatting.
#include "core/qrDimension.h"

#include "platform/win32/CRuntime.h"

namespace {

// Whether a "%" stands in text[from, to).
bool PercentIn(const std::string& text, std::size_t from, std::size_t to) {
    // The first "%" at or after from decides it, so one comparison with to is enough: in "10,50%"
    // the range 0 to 2 finds it at 5 and gives false.
    const std::size_t p = text.find('%', from);
    return p != std::string::npos && p < to;
}

} // namespace

void qrDimension::Parse(const std::string& text) {
    // Only the flags are reset here; y, z and w keep their earlier values unless the text supplies
    // them, so "50" changes x alone.
    percent_.clear();
    x = static_cast<float>(win32::atof(text));
    const std::size_t firstComma = text.find(',');
    if (firstComma == std::string::npos) {
        if (text.find('%') != std::string::npos) {
            x /= 100.0f;
            y = z = w = x;
            percent_.assign(4, 1);
        }
        return;
    }
    if (PercentIn(text, 0, firstComma)) {
        x /= 100.0f;
        SetPercentFlag(0, true);
    }
    float* const rest[3] = {&y, &z, &w};
    std::size_t comma = firstComma;
    for (int i = 0; i < 3 && comma != std::string::npos; ++i) {
        // The search stops after w, whose part runs to the end of the text; next is then npos,
        // which also ends the loop.
        const std::size_t next = i < 2 ? text.find(',', comma + 1) : std::string::npos;
        float value = static_cast<float>(win32::atof(text.c_str() + comma + 1));
        if (PercentIn(text, comma + 1, next == std::string::npos ? text.size() : next)) {
            value /= 100.0f;
            SetPercentFlag(i + 1, true);
        }
        *rest[i] = value;
        comma = next;
    }
}

void qrDimension::Resolve(qrVector2& out, const qrVector2& reference) const {
    // "50%,20" against 800 by 600 gives 400 and 20.
    out.x = x * (IsPercent(0) ? reference.x : 1.0f);
    out.y = y * (IsPercent(1) ? reference.y : 1.0f);
}

bool qrDimension::IsPercent(int index) const {
    // The flag array may be shorter than four, and a missing entry means an absolute component.
    return index >= 0 && static_cast<std::size_t>(index) < percent_.size() && percent_[index] != 0;
}

void qrDimension::SetPercentFlag(int index, bool percent) {
    if (index < 0) return;
    // Grows only as far as needed, with zeros in the gap: flag 2 on an empty array gives 0, 0, 1.
    if (percent_.size() < static_cast<std::size_t>(index) + 1)
        percent_.resize(static_cast<std::size_t>(index) + 1, 0);
    percent_[static_cast<std::size_t>(index)] = percent ? 1 : 0;
}

bool qrDimension::HasAnyPercent() const {
    // Entries may be zero after a flag is turned off, so a non-empty array proves nothing.
    for (unsigned char flag : percent_)
        if (flag) return true;
    return false;
}

void qrDimension::SetAbsoluteComponents(float x_, float y_, float z_, float w_) {
    // A percentage keeps its fraction here, so it can be resolved again against another reference.
    if (!IsPercent(0)) x = x_;
    if (!IsPercent(1)) y = y_;
    if (!IsPercent(2)) z = z_;
    if (!IsPercent(3)) w = w_;
}

float qrDimension::Component(int index) const {
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    case 3:
        return w;
    default:
        return 0.0f;
    }
}

std::string qrDimension::FormatComponent(int index) const {
    if (index < 0 || index > 3) return std::string();
    const double value = Component(index);
    // Undoes the division made in Parse: 0.5 prints as "50%".
    if (IsPercent(index)) return win32::Format("%g%%", value * 100.0);
    return win32::Format("%g", value);
}
