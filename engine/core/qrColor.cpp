// Colour parsing, packing and the named-colour table.
#include "core/qrColor.h"

#include <cmath>
#include <map>

#include "core/StringUtils.h"
#include "platform/win32/CRuntime.h"

namespace {

// A function-local static is built on first use, so a lookup made during static initialization
// elsewhere still finds a constructed map.
std::map<std::string, qrColor>& NamedColors() {
    static std::map<std::string, qrColor> table;
    return table;
}

// Keys must be lower case, because FindNamedColor lower-cases the name it looks up and an entry
// with a capital would never match. Values are packed with alpha in the top byte.
void FillNamedColors(std::map<std::string, qrColor>& t) {
    const struct {
        const char* name;
        std::uint32_t argb;
    } entries[] = {
        {"null", 0x00000000},
        {"aquamarine", 0xFF70DB93},
        {"black", 0xFF000000},
        {"blue", 0xFF0000FF},
        {"blue violet", 0xFF9F5F9F},
        {"brown", 0xFFA52A2A},
        {"cadet blue", 0xFF5F9F9F},
        {"coral", 0xFFFF7F00},
        {"cornflower blue", 0xFF42426F},
        {"cyan", 0xFF00FFFF},
        {"dark grey", 0xFF2F2F2F},
        {"dark green", 0xFF2F4F2F},
        {"dark olive green", 0xFF4F4F2F},
        {"dark orchid", 0xFF9932CC},
        {"dark slate blue", 0xFF6B238E},
        {"dark slate grey", 0xFF2F4F4F},
        {"dark turquoise", 0xFF7093DB},
        {"dim grey", 0xFF545454},
        {"firebrick", 0xFF8E2323},
        {"forest green", 0xFF238E23},
        {"gold", 0xFFCC7F32},
        {"goldenrod", 0xFFDBDB70},
        {"grey", 0xFF808080},
        {"green", 0xFF00FF00},
        {"green yellow", 0xFF93DB70},
        {"indian red", 0xFF4F2F2F},
        {"khaki", 0xFF9F9F5F},
        {"light blue", 0xFFBFD8D8},
        {"light grey", 0xFFC0C0C0},
        {"light steel blue", 0xFF8F8FBC},
        {"lime", 0xFF32CC32},
        {"magenta", 0xFFFF00FF},
        {"maroon", 0xFF8E236B},
        {"medium aquamarine", 0xFF32CC99},
        {"medium grey", 0xFF646464},
        {"medium blue", 0xFF3232CC},
        {"medium forest green", 0xFF6B8E23},
        {"medium goldenrod", 0xFFEAEAAD},
        {"medium orchid", 0xFF9370DB},
        {"medium sea green", 0xFF426F42},
        {"medium slate blue", 0xFF7F00FF},
        {"medium spring green", 0xFF7FFF00},
        {"medium turquoise", 0xFF70DBDB},
        {"medium violet red", 0xFFDB7093},
        {"midnight blue", 0xFF2F2F4F},
        {"navy", 0xFF23238E},
        {"orange", 0xFFCC3232},
        {"orange red", 0xFFFF007F},
        {"orchid", 0xFFDB70DB},
        {"pale green", 0xFF8FBC8F},
        {"pink", 0xFFFFC0CB},
        {"plum", 0xFFEAADEA},
        {"purple", 0xFFB000FF},
        {"red", 0xFFFF0000},
        {"salmon", 0xFF6F4242},
        {"sea green", 0xFF238E6B},
        {"sienna", 0xFF8E6B23},
        {"sky blue", 0xFF3299CC},
        {"slate blue", 0xFF007FFF},
        {"spring green", 0xFF00FF7F},
        {"steel blue", 0xFF236B8E},
        {"tan", 0xFFDB9370},
        {"thistle", 0xFFD8BFD8},
        {"turquoise", 0xFFADEAEA},
        {"violet", 0xFF4F2F4F},
        {"violet red", 0xFFCC3299},
        {"wheat", 0xFFD8D8BF},
        {"white", 0xFFFFFFFF},
        {"yellow", 0xFFFFFF00},
        {"yellow green", 0xFF99CC32},
    };
    for (const auto& e : entries)
        t[e.name] = qrColor(e.argb);
    t["transparent"] = qrColor(1.0f, 1.0f, 1.0f, 0.0f);
}

const std::map<std::string, qrColor>& Table() {
    auto& table = NamedColors();
    // An empty map means not yet filled, so the entries are inserted on the first call only.
    if (table.empty()) FillNamedColors(table);
    return table;
}

// Reads hexadecimal digits, stopping at the first character that is not one.
std::uint32_t ReadHex(const std::string& digits) {
    // Eight digits such as 80FF0000 come back as a negative int; the cast restores the same 32
    // bits.
    return static_cast<std::uint32_t>(HexToInt(digits));
}

} // namespace

// Fills the table ahead of the first lookup. Calling it is optional and repeating it changes
// nothing, since FindNamedColor goes through Table() as well.
void qrColor::RegisterNamedColors() {
    (void)Table();
}

// Case is ignored but blanks are not: "Dark Green" is found, " red" is not. On a miss `out` keeps
// its value.
bool qrColor::FindNamedColor(const std::string& name, qrColor& out) {
    const auto& table = Table();
    const auto it = table.find(ToLowerCopy(name));
    if (it == table.end()) return false;
    out = it->second;
    return true;
}

// Dividing by 255 maps 0xFF to exactly 1.0, the value AsString tests for to choose its short form.
void qrColor::SetARGB(std::uint32_t argb) {
    a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
    r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(argb & 0xFF) / 255.0f;
}

// Tries a name, then "#RRGGBB", then "#AARRGGBB", then comma-separated numbers. Text that fits
// none of them returns false and leaves the default colour, not the previous one.
bool qrColor::Parse(const std::string& text) {
    if (FindNamedColor(text, *this)) return true;
    if (text.size() == 7 && text[0] == '#') {
        // Six digits carry no alpha, so it is set to opaque: "#FF8000" becomes 0xFFFF8000.
        SetARGB(0xFF000000u | (ReadHex(text.substr(1)) & 0xFFFFFFu));
        return true;
    }
    if (text.size() == 9 && text[0] == '#') {
        // Alpha comes first here: "#80FF0000" is red with an alpha of 128/255.
        SetARGB(ReadHex(text.substr(1)));
        return true;
    }
    *this = qrColor();
    // A lone number such as "0.5" is refused; at least one comma is needed to count as a component
    // list.
    if (text.find(',') == std::string::npos) return false;
    ParseComponents(text);
    return true;
}

// Reads red, green, blue and alpha in that order, alpha last unlike the hexadecimal form, as
// fractions where 1 is full. Components the text doesn't reach keep their default: "1,0.5" sets
// only red and green.
void qrColor::ParseComponents(const std::string& text) {
    *this = qrColor();
    std::size_t comma = text.find(',');
    // The whole remaining text is passed each time; atof stops at the comma, so no substrings are
    // cut.
    r = static_cast<float>(win32::atof(text.c_str()));
    if (comma == std::string::npos) return;
    g = static_cast<float>(win32::atof(text.c_str() + comma + 1));
    comma = text.find(',', comma + 1);
    if (comma == std::string::npos) return;
    b = static_cast<float>(win32::atof(text.c_str() + comma + 1));
    comma = text.find(',', comma + 1);
    if (comma == std::string::npos) return;
    a = static_cast<float>(win32::atof(text.c_str() + comma + 1));
}

// Limits the value before the cast, since converting a negative or too large double to an unsigned
// integer is undefined. The fraction is dropped: 127.5 gives 127.
std::uint32_t qrColor::SaturatedByte(double scaled) {
    if (!(scaled > 0.0)) return 0; // also NaN
    if (scaled >= 255.0) return 255;
    return static_cast<std::uint32_t>(scaled);
}

std::uint32_t qrColor::ComponentByte(float value) {
    return SaturatedByte(static_cast<double>(value) * 255.0);
}

// Same byte layout as SetARGB reads. Alpha 1, red 1, green 0.5 and blue 0 give 0xFFFF7F00.
std::uint32_t qrColor::ToARGB() const {
    return (ComponentByte(a) << 24) | (ComponentByte(r) << 16) | (ComponentByte(g) << 8) | ComponentByte(b);
}

std::string qrColor::AsString() const {
    // Alpha can be left out only when it is exactly 1, because Parse takes the six-digit form as
    // opaque. Red with alpha 0.5 is written "#7FFF0000".
    if (a == 1.0f)
        return win32::Format("#%02X%02X%02X", ComponentByte(r), ComponentByte(g), ComponentByte(b));
    return win32::Format("#%02X%02X%02X%02X", ComponentByte(a), ComponentByte(r), ComponentByte(g),
                         ComponentByte(b));
}

void qrColor::Lerp(qrColor& out, const qrColor& from, const qrColor& to, float t) {
    // Only the fractional part of `t` counts, without its sign: 1.25 and -0.25 both act as 0.25,
    // and any whole number, 1 included, yields `from`.
    const float f = std::fabs(std::fmod(t, 1.0f));
    // Each component is computed from its own inputs alone, so `out` may be the same object as
    // `from` or `to`.
    out.r = from.r + f * (to.r - from.r);
    out.g = from.g + f * (to.g - from.g);
    out.b = from.b + f * (to.b - from.b);
    out.a = from.a + f * (to.a - from.a);
}
