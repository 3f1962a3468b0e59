// The interface translation: a table from the English texts of the menus, boxes and dialog
// titles (access-key marks and placeholders included) to the texts the program's
// "LOCALIZATION_DATA" resource gives for them. Filled once at start-up; a text the table does
// not hold is shown as it is.
#pragma once

#include <wx/string.h>

#include <string>

// Reads the "LOCALIZATION_DATA" resource (XML: "Text" elements whose "id" is the English text
// and whose content, trimmed, is the translation) into the table. False when the resource is
// missing or is no XML; the table then stays as it was.
bool LoadTranslations();

// out := the translation of key, else the key itself (empty for null); returns out.
const wxString& Translate(wxString& out, const wchar_t* key);
// The same, as a value.
wxString Translate(const wchar_t* key);

// The text with its first "%s" replaced by value (UTF-8). A translated text is not trusted as
// a printf format: any other placeholder in it stays as it stands.
wxString FillPlaceholder(const wxString& text, const std::string& value);
