// The font list over the family enumeration of the font layer. The working table keeps the wide
// full names seen so far (64 characters each, like the enumeration's own), so a face reported
// twice is listed once.
#include "text/qrSystemFontList.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/TextConversion.h"
#include "platform/win32/wingdi.h"

namespace {

constexpr int kMaxFaces = 200;

std::vector<std::string> g_list;
WCHAR g_table[kMaxFaces][LF_FULLFACESIZE];
int g_count = 0;

bool InTable(std::u16string_view name) {
    for (int i = 0; i < g_count; ++i)
        if (std::u16string_view(g_table[i]) == name) return true;
    return false;
}

int SystemFontEnumProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM parameter) {
    (void)metrics;
    (void)type;
    (void)parameter;
    const auto* entry = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    if (!(font->lfPitchAndFamily & VARIABLE_PITCH)) return 1;
    if (InTable(entry->elfFullName)) return 1;
    if (std::u16string_view(entry->elfStyle) == u"Bold" || font->lfEscapement != 0 ||
        font->lfOrientation != 0)
        return 1;
    g_list.push_back(WideToUtf8(entry->elfFullName));
    std::memcpy(g_table[g_count], entry->elfFullName, sizeof(g_table[g_count]));
    g_table[g_count][LF_FULLFACESIZE - 1] = 0;
    ++g_count;
    return g_count >= kMaxFaces ? 0 : 1;
}

} // namespace

const std::vector<std::string>& GetSystemFontList() {
    if (g_list.empty()) {
        EnumerateSystemFonts();
        std::sort(g_list.begin(), g_list.end());
    }
    return g_list;
}

void EnumerateSystemFonts() {
    g_count = 0;
    LOGFONTW request;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfPitchAndFamily = DEFAULT_PITCH;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &request, SystemFontEnumProc, 0, 0);
    ReleaseDC(nullptr, screen);
}
