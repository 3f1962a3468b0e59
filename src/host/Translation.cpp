// The translation table, read from the program resource. Its texts are UTF-8 whatever the
// reader's locale, like every text that crosses into the toolkit.
#include "host/Translation.h"

#include <cstring>
#include <map>
#include <string>

#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "host/WxText.h"
#include "platform/win32/Resources.h"

namespace {

std::map<wxString, wxString>& Table() {
    static std::map<wxString, wxString> table;
    return table;
}

} // namespace

bool LoadTranslations() {
    const HRSRC resource = FindResource(nullptr, "LOCALIZATION_DATA", RT_RCDATA);
    if (!resource) return false;
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    if (!bytes) return false;
    // The text ends at its first NUL, or with the resource.
    const std::size_t size = SizeofResource(nullptr, resource);
    const void* nul = std::memchr(bytes, '\0', size);
    const std::string text(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
    qrXML document;
    if (!document.Parse(text)) {
        qrDebug::Instance()->Warning("The interface translation is not readable: %s",
                                     document.GetError().c_str());
        return false;
    }
    std::map<wxString, wxString>& table = Table();
    table.clear();
    if (!document.EnterChild("Text")) return true;
    do {
        wxString translation = host::FromUtf8(document.GetText());
        translation.Trim(true).Trim(false);
        // A later entry for the same text wins.
        table[host::FromUtf8(document.ReadString("id", ""))] = translation;
    } while (document.NextElement());
    return true;
}

const wxString& Translate(wxString& out, const wchar_t* key) {
    out = key ? wxString(key) : wxString();
    const std::map<wxString, wxString>& table = Table();
    if (const auto found = table.find(out); found != table.end()) out = found->second;
    return out;
}

wxString Translate(const wchar_t* key) {
    wxString out;
    return Translate(out, key);
}

wxString FillPlaceholder(const wxString& text, const std::string& value) {
    wxString filled = text;
    filled.Replace("%s", host::FromUtf8(value), false);
    return filled;
}
