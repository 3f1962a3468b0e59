// The system font calls over fontconfig and FreeType: glyph indices and coverage, extents,
// kerning by character, the family list, and the faces linked to a face for characters it
// lacks. Uses the fonts the setup script installs (DejaVu and a CJK face).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/TextConversion.h"
#include "platform/win32/FontCatalog.h"
#include "platform/win32/FontFace.h"
#include "platform/win32/wingdi.h"

namespace {

constexpr char16_t kHiragana = u'\u3042'; // not in DejaVu Sans

std::unique_ptr<win32::FontFace> DejaVu(int height = -32) {
    return win32::FontFace::Open("DejaVu Sans", 400, false, height, nullptr);
}

bool Covers(HDC dc, char16_t c) {
    std::vector<unsigned char> storage(GetFontUnicodeRanges(dc, nullptr));
    if (storage.size() < sizeof(GLYPHSET)) return false;
    auto* set = reinterpret_cast<GLYPHSET*>(storage.data());
    GetFontUnicodeRanges(dc, set);
    for (DWORD i = 0; i < set->cRanges; ++i)
        if (c >= set->ranges[i].wcLow && c < std::uint32_t(set->ranges[i].wcLow) + set->ranges[i].cGlyphs)
            return true;
    return false;
}

} // namespace

TEST(FontCalls, GlyphIndicesMarkMissingCharactersAndCoverageAgrees) {
    auto face = DejaVu();
    ASSERT_TRUE(face);
    HDC dc = face->GetDC();
    const char16_t text[] = {u'A', kHiragana, 0xD83D, u'z'};
    WORD indices[4] = {};
    ASSERT_EQ(GetGlyphIndicesW(dc, text, 4, indices, GGI_MARK_NONEXISTING_GLYPHS), 4u);
    EXPECT_NE(indices[0], 0xFFFF);
    EXPECT_NE(indices[0], 0);
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(indices[2], 0xFFFF); // a lone surrogate half has no glyph
    EXPECT_NE(indices[3], 0xFFFF);
    ASSERT_EQ(GetGlyphIndicesW(dc, text, 4, indices, 0), 4u);
    EXPECT_EQ(indices[1], 0);

    EXPECT_TRUE(Covers(dc, u'A'));
    EXPECT_TRUE(Covers(dc, u' '));
    EXPECT_FALSE(Covers(dc, kHiragana));

    // The screen's context has no font.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetGlyphIndicesW(screen, text, 1, indices, 0), GDI_ERROR);
    EXPECT_EQ(GetFontUnicodeRanges(screen, nullptr), 0u);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(FontCalls, MetricsFollowTheEmHeightAndExtentsAddAdvances) {
    auto face = DejaVu(-64);
    ASSERT_TRUE(face);
    // DejaVu's Windows ascent and descent are 1901 and 483 of 2048 units.
    EXPECT_EQ(face->Ascent(), 59);
    EXPECT_EQ(face->Descent(), 15);
    SIZE a, v, av;
    ASSERT_TRUE(GetTextExtentPoint32W(face->GetDC(), u"A", 1, &a));
    ASSERT_TRUE(GetTextExtentPoint32W(face->GetDC(), u"V", 1, &v));
    ASSERT_TRUE(GetTextExtentPoint32W(face->GetDC(), u"AV", 2, &av));
    EXPECT_GT(a.cx, 30);
    EXPECT_EQ(av.cx, a.cx + v.cx); // no kerning in extents
    EXPECT_EQ(av.cy, 74);

    // A positive height is the cell height: ascent plus descent.
    auto cell = DejaVu(74);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Height(), 74);

    // A face of no size measures and draws nothing.
    auto none = DejaVu(0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Height(), 0);
    SIZE empty;
    ASSERT_TRUE(GetTextExtentPoint32W(none->GetDC(), u"AV", 2, &empty));
    EXPECT_EQ(empty.cx, 0);
    win32::GlyphImage image;
    EXPECT_TRUE(none->RenderGlyph(none->GlyphIndex(U'A'), image));
    EXPECT_EQ(image.width * image.height, 0);
}

TEST(FontCalls, KerningPairsComeByCharacterAndScaleWithTheFont) {
    auto small = DejaVu(-16);
    auto large = DejaVu(-64);
    ASSERT_TRUE(small && large);
    const DWORD count = GetKerningPairsW(large->GetDC(), 0, nullptr);
    ASSERT_GT(count, 100u);
    std::vector<KERNINGPAIR> pairs(count);
    ASSERT_EQ(GetKerningPairsW(large->GetDC(), count, pairs.data()), count);
    auto amount = [](const std::vector<KERNINGPAIR>& list, char16_t first, char16_t second) {
        for (const KERNINGPAIR& pair : list)
            if (pair.wFirst == first && pair.wSecond == second) return pair.iKernAmount;
        return 0;
    };
    const int av = amount(pairs, u'A', u'V');
    EXPECT_LT(av, -2);
    std::vector<KERNINGPAIR> smallPairs(GetKerningPairsW(small->GetDC(), 0, nullptr));
    GetKerningPairsW(small->GetDC(), static_cast<DWORD>(smallPairs.size()), smallPairs.data());
    const int smallAv = amount(smallPairs, u'A', u'V');
    EXPECT_LT(smallAv, 0);
    EXPECT_NEAR(av, smallAv * 4, 3);
    // Asking for fewer copies fewer.
    KERNINGPAIR two[2];
    EXPECT_EQ(GetKerningPairsW(large->GetDC(), 2, two), 2u);
}

// A font's kerning table is read once for a size: a face opened after every face of that font
// was closed (the texts of a page that is left, then those of the next page) finds the table
// read before.
TEST(FontCalls, AKerningTableOutlivesTheFacesThatReadIt) {
    const std::vector<win32::FaceKerningPair>* read = nullptr;
    {
        auto face = DejaVu(-21);
        ASSERT_TRUE(face);
        read = &face->KerningPairs();
        ASSERT_FALSE(read->empty());
    }
    auto again = DejaVu(-21);
    ASSERT_TRUE(again);
    EXPECT_EQ(&again->KerningPairs(), read);
}

TEST(FontCalls, FamilyEnumerationListsEachFamilyOnceWithItsPitch) {
    struct Seen {
        std::vector<std::string> names;
        std::vector<BYTE> pitches;
        int stopAfter = -1;
    };
    auto proc = [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM param) -> int {
        auto* seen = reinterpret_cast<Seen*>(param);
        const auto* entry = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
        seen->names.push_back(WideToUtf8(entry->elfFullName));
        seen->pitches.push_back(font->lfPitchAndFamily);
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        EXPECT_EQ(font->lfEscapement, 0);
        return seen->stopAfter < 0 || static_cast<int>(seen->names.size()) < seen->stopAfter ? 1 : 0;
    };
    HDC screen = GetDC(nullptr);
    LOGFONTW request;
    request.lfCharSet = DEFAULT_CHARSET;
    Seen all;
    EXPECT_EQ(EnumFontFamiliesExW(screen, &request, proc, reinterpret_cast<LPARAM>(&all), 0), 1);
    ASSERT_FALSE(all.names.empty());
    EXPECT_TRUE(std::is_sorted(all.names.begin(), all.names.end()));
    EXPECT_EQ(std::adjacent_find(all.names.begin(), all.names.end()), all.names.end());
    const auto sans = std::find(all.names.begin(), all.names.end(), "DejaVu Sans");
    const auto mono = std::find(all.names.begin(), all.names.end(), "DejaVu Sans Mono");
    ASSERT_NE(sans, all.names.end());
    ASSERT_NE(mono, all.names.end());
    EXPECT_EQ(all.pitches[sans - all.names.begin()], VARIABLE_PITCH);
    EXPECT_EQ(all.pitches[mono - all.names.begin()], FIXED_PITCH);

    Seen two;
    two.stopAfter = 2;
    EXPECT_EQ(EnumFontFamiliesExW(screen, &request, proc, reinterpret_cast<LPARAM>(&two), 0), 0);
    EXPECT_EQ(two.names.size(), 2u);
}

TEST(FontCalls, LinkedFamiliesLeadToAFaceWithTheMissingCharacter) {
    const std::vector<std::string>& links = win32::LinkedFamilies("DejaVu Sans");
    ASSERT_FALSE(links.empty());
    for (const std::string& link : links) {
        EXPECT_NE(link, "dejavu sans");
        EXPECT_EQ(link, [&] {
            std::string lower = link;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            return lower;
        }());
    }
    EXPECT_EQ(&win32::LinkedFamilies("DEJAVU SANS"), &links); // computed once per face

    auto face = DejaVu();
    ASSERT_TRUE(face);
    win32::FontFace* fallback = face->FallbackFor(kHiragana);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->GlyphIndex(kHiragana), 0u);
    EXPECT_NE(std::find(links.begin(), links.end(),
                        [&] {
                            std::string lower = fallback->RequestedFamily();
                            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                            return lower;
                        }()),
              links.end());
    EXPECT_EQ(face->FallbackFor(kHiragana), fallback);
    EXPECT_EQ(face->FallbackFor(0x10FFFD), nullptr); // a private-use character nobody has
}
