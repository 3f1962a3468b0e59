// Bitmap font assets: pages from the root and the page list, glyphs and kerning tables, and a
// save that loads back into the same tables.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "assets/qrBitmapFont.h"

namespace {

// Reads Font definitions and checks the page, glyph and kerning tables built from them. The first
// test goes through a catalog and the manager's lookup by name; the second loads fonts held on the
// stack and passes one through Save into another. The inherited fixture registers the asset types
// before each test and destroys the manager afterwards, so no definition carries over.
class BitmapFont : public test::AssetFixture {
protected:
    // Null means either no such asset or one of another class, so tests assert on the result
    // before using it.
    qrBitmapFont* Font(const std::string& name) {
        return dynamic_cast<qrBitmapFont*>(Manager()->GetAsset("Font", name));
    }
};

TEST_F(BitmapFont, PagesGlyphsAndKerningsFromTheDefinition) {
    test::LoadCatalogText(R"(<R>
        <Font name="Rooted" texture="rooted_0"/>
        <Font name="Title" texture="root_page">
            <common lineHeight="32" base="26" scaleW="256" scaleH="128"/>
            <pages><page id="0" texture="title_0"/><page id="1" texture=""/><page id="65538" texture="title_2"/></pages>
            <chars>
                <char id="65" x="1" y="2" width="10" height="20" xoffset="-1" yoffset="3" xadvance="11" page="2"/>
                <char id="66" x="12"/>
                <char id="65" x="5" width="9" height="19" xadvance="10"/>
            </chars>
            <kernings><kerning first="65" second="86" amount="-2"/><kerning first="65" second="86" amount="-3"/>
                      <kerning first="86" second="65" amount="-1"/></kernings>
        </Font>
        <Font name="NoPairs"><kernings/></Font></R>)");
    qrBitmapFont* rooted = Font("Rooted");
    ASSERT_NE(rooted, nullptr);
    // Without a page list, the root's texture becomes page 0.
    EXPECT_EQ(rooted->GetPages(), (std::map<std::uint16_t, std::string>{{0, "rooted_0"}}));
    EXPECT_FALSE(rooted->HasKerning());

    // The definition is named "Title", so this lookup also checks that case does not matter.
    qrBitmapFont* title = Font("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetLineHeight(), 32);
    EXPECT_EQ(title->GetBase(), 26);
    EXPECT_EQ(title->GetScaleWidth(), 256);
    EXPECT_EQ(title->GetScaleHeight(), 128);
    // Page 0 of the list wins over the root's "root_page", and page 1 is dropped for its empty
    // texture. Ids are kept in 16 bits: 65538 is 65536 + 2, so it lands on page 2.
    EXPECT_EQ(title->GetPages(), (std::map<std::uint16_t, std::string>{{0, "title_0"}, {2, "title_2"}}));
    const qrBitmapGlyph* a = title->GetGlyph(65);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 5); // the later record replaced the first
    EXPECT_EQ(a->width, 9);
    // The later record names no page, so 0 instead of the earlier 2 shows that records are
    // replaced whole, not merged.
    EXPECT_EQ(a->page, 0);
    EXPECT_EQ(title->GetGlyph(66)->x, 12);
    EXPECT_EQ(title->GetGlyph(67), nullptr);
    EXPECT_EQ(title->GetKerning(65, 86), -3);
    EXPECT_EQ(title->GetKerning(86, 65), -1);
    // A pair without an entry gives 0, whether its first character has other pairs (65) or none at
    // all (70).
    EXPECT_EQ(title->GetKerning(65, 65), 0);
    EXPECT_EQ(title->GetKerning(70, 65), 0);

    qrBitmapFont* noPairs = Font("NoPairs");
    ASSERT_NE(noPairs, nullptr);
    // An empty kernings element still counts as having kerning, unlike Rooted, which has no such
    // element; Save must keep that difference.
    EXPECT_TRUE(noPairs->HasKerning());
    EXPECT_EQ(noPairs->GetKerning(65, 86), 0);
    qrXML saved("Font");
    noPairs->Save(&saved);
    EXPECT_EQ(saved.CountChildren("kernings"), 1);
}

TEST_F(BitmapFont, SaveLoadsBackIntoTheSameTables) {
    qrXML source;
    ASSERT_TRUE(source.Parse(R"(<Font name="Body" texture="body_0">
        <common lineHeight="18" base="14" scaleW="128" scaleH="64"/>
        <pages><page id="1" texture="body_1"/></pages>
        <chars><char id="97" x="3" y="4" width="5" height="6" xoffset="1" yoffset="2" xadvance="7" page="1"/></chars>
        <kernings><kerning first="97" second="98" amount="1"/></kernings></Font>)"));
    qrBitmapFont original;
    ASSERT_TRUE(original.Load(&source));
    qrXML saved("Font");
    ASSERT_TRUE(original.Save(&saved));
    // The root texture is not written back as an attribute, yet the copy's pages match, so page 0
    // has to travel in the saved page list.
    EXPECT_FALSE(saved.HasAttribute("texture"));
    qrBitmapFont copy;
    ASSERT_TRUE(copy.Load(&saved));
    EXPECT_EQ(copy.GetName(), "Body");
    EXPECT_EQ(copy.GetPages(), original.GetPages());
    EXPECT_EQ(copy.GetLineHeight(), 18);
    EXPECT_EQ(copy.GetScaleHeight(), 64);
    const qrBitmapGlyph* glyph = copy.GetGlyph(97);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->xoffset, 1);
    EXPECT_EQ(glyph->yoffset, 2);
    EXPECT_EQ(glyph->xadvance, 7);
    EXPECT_EQ(glyph->page, 1);
    EXPECT_EQ(copy.GetKerning(97, 98), 1);
    EXPECT_FALSE(copy.Load(nullptr));
    EXPECT_EQ(copy.CreatePreview(), nullptr); // until the scene graph installs its hook
}

} // namespace
