// What fontconfig knows about the installed fonts, in the shapes the system font calls need:
// the installed families (one representative face each, as a family enumeration reports them)
// and, for a face, the families to fall back to for characters it lacks: fontconfig's own
// fallback order, each family adding coverage the ones before it lack (the font links).
#pragma once

#include <string>
#include <vector>

namespace win32 {

struct FontFamilyInfo {
    std::string family;      // as fontconfig spells it
    std::string style;       // of the representative face (the one nearest regular upright)
    bool fixedPitch = false; // monospaced (also dual-width and character-cell fonts)
    bool scalable = true;
};

// Every family name of the installed outline fonts, sorted byte-wise, each once.
std::vector<FontFamilyInfo> ListFontFamilies();

// The lower-case names of the families that follow `face` in fontconfig's fallback order, each
// adding characters the ones before lack, without the family that serves `face` itself.
// Computed once per face (case-insensitive) and kept for the process.
const std::vector<std::string>& LinkedFamilies(const std::string& face);

} // namespace win32
