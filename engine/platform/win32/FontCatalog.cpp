// Font lists from fontconfig. The link lists come from FcFontSort with trimming, which is
// fontconfig's fallback order with every font dropped that adds no coverage; a family appears
// once, at its first place.
#include "platform/win32/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace win32 {

namespace {

// Only A to Z change, whatever the locale, so the bytes of UTF-8 names outside ASCII stay intact.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Returns a copy, because fontconfig's string belongs to the pattern and goes away with it. An
// index past the last value gives an empty string, which the loops over family names use as their
// end.
std::string StringOf(FcPattern* pattern, const char* object, int index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value) return std::string();
    return reinterpret_cast<const char*>(value);
}

// The fallback covers a property that is missing as well as one that is not held as an integer.
int IntOf(FcPattern* pattern, const char* object, int fallback) {
    int value = fallback;
    if (FcPatternGetInteger(pattern, object, 0, &value) != FcResultMatch) return fallback;
    return value;
}

// How far a face is from regular upright: the one with the least represents its family.
int DistanceFromRegular(int weight, int slant) {
    // The slant penalty outweighs any difference in weight: an upright bold is 200 - 80 = 120
    // away, a regular italic 1000, so the bold represents a family that has only these two.
    return std::abs(weight - FC_WEIGHT_REGULAR) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
}

} // namespace

std::vector<FontFamilyInfo> ListFontFamilies() {
    std::vector<FontFamilyInfo> result;
    if (!FcInit()) return result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The listed fonts carry only these properties. A property read further down but not named
    // here would silently take its fallback value.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_SPACING, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!fonts) return result;

    struct Best {
        FontFamilyInfo info;
        int distance = 0;
    };
    // The map supplies both promises of the result: one entry per name, and byte-wise order when
    // it is walked at the end.
    std::map<std::string, Best> families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        const int weight = IntOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        const int slant = IntOf(font, FC_SLANT, FC_SLANT_ROMAN);
        const int spacing = IntOf(font, FC_SPACING, FC_PROPORTIONAL);
        const int distance = DistanceFromRegular(weight, slant);
        // A font can carry several family names, such as translations; each gets its own entry,
        // described by the same face.
        for (int k = 0;; ++k) {
            const std::string family = StringOf(font, FC_FAMILY, k);
            if (family.empty()) break;
            auto found = families.find(family);
            // On equal distance the face found first stays.
            if (found != families.end() && found->second.distance <= distance) continue;
            Best best;
            best.info.family = family;
            best.info.style = StringOf(font, FC_STYLE, 0);
            best.info.fixedPitch = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
            best.distance = distance;
            families[family] = best;
        }
    }
    // The set can go now because every string was copied into the entries.
    FcFontSetDestroy(fonts);
    for (auto& [name, best] : families)
        result.push_back(best.info);
    return result;
}

// The returned reference stays valid after the lock is released: entries are never erased, and a
// std::map does not move its elements when others are added.
const std::vector<std::string>& LinkedFamilies(const std::string& face) {
    static std::mutex lock;
    static std::map<std::string, std::vector<std::string>> cache;
    const std::string key = LowerAscii(face);
    // Held through the whole computation, so two threads asking for the same face cannot both
    // build its list or see it half filled.
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    // The entry exists before fontconfig is asked, so a failure is remembered too, as an empty
    // list that is not tried again.
    std::vector<std::string>& links = cache[key];
    if (!FcInit()) return links;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before the sort: they add the configured aliases and the
    // default values that fontconfig's matching works with.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted) return links;
    // The first font is the one that serves the face; its families are not links of it.
    std::vector<std::string> own;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcBool outline = FcTrue;
        // A font that does not state the property counts as an outline font; only an explicit "no"
        // drops it.
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
        const std::string family = LowerAscii(StringOf(font, FC_FAMILY, 0));
        if (family.empty()) continue;
        // An empty list of own names marks the first usable font. All its names are collected, so
        // a later font known by any of them is not linked. Families in the order A, B, A, C give
        // the links B, C.
        if (own.empty()) {
            for (int k = 0;; ++k) {
                const std::string name = LowerAscii(StringOf(font, FC_FAMILY, k));
                if (name.empty()) break;
                own.push_back(name);
            }
            continue;
        }
        if (std::find(own.begin(), own.end(), family) != own.end()) continue;
        // A linear search instead of a set keeps fontconfig's order, with each family at its first
        // place.
        if (std::find(links.begin(), links.end(), family) != links.end()) continue;
        links.push_back(family);
    }
    FcFontSetDestroy(sorted);
    return links;
}

} // namespace win32
