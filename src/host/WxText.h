// Text across the toolkit border: always UTF-8, never the current locale's encoding (which is
// "C" in tests and may be anything on a user's machine).
#pragma once

#include <wx/string.h>

#include <string>

namespace host {

inline wxString FromUtf8(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

inline std::string ToUtf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

} // namespace host
