// Font renderer layout without a device: a renderer whose font gives every glyph the same
// metrics (advance 10 times the size factor, images 8 x 16 at offset (1, 2), line height 20,
// the pair A V kerned by -3, space and line feed without image), so markup, line breaks,
// placement, alignment, the height limit and batching can be checked as tables.
#include <gtest/gtest.h>

#include <vector>

#include "core/TextConversion.h"
#include "text/qrFontRenderer.h"

namespace {

// Supplies the metrics that the base class asks for glyph by glyph through GetGlyph. Parsing,
// placement and batching are then the base's own work, and expected positions can be worked out by
// hand.
class FixedRenderer : public qrFontRenderer {
public:
    // Grows by one entry per GetGlyph call and is not cleared between texts, so a test that
    // compares it whole must do so after its first SetText.
    std::vector<WChar> previousSeen;

protected:
    bool GetGlyph(qrGlyph& glyph, WChar previous) override {
        previousSeen.push_back(previous);
        // A blank still gets a record and the full advance; just its image is empty. A tab is not
        // blank here, so it counts as a glyph with an image.
        const bool blank = glyph.character == u' ' || glyph.character == u'\n';
        glyph.hasImage = !blank;
        glyph.width = blank ? 0 : 8;
        glyph.height = blank ? 0 : 16;
        glyph.offsetX = 1;
        glyph.offsetY = 2;
        glyph.lineHeight = 20;
        // The cast truncates: size 0.5 gives 5, and the smallest size, 0.001, gives 0.
        glyph.advance = static_cast<int>(10 * glyph.sizeFactor);
        glyph.kerning = previous == u'A' && glyph.character == u'V' ? -3 : 0;
        // B gets a key of its own so that one text can fill two batches.
        glyph.textureKey = glyph.character == u'B' ? 2 : 1;
        return true;
    }
};

// Reads the text back from the glyph records, so an accepted tag is missing from it while a
// rejected one shows up character by character.
std::string Shown(const FixedRenderer& renderer) {
    WString text;
    for (const qrGlyph& glyph : renderer.GetGlyphs())
        text.push_back(glyph.character);
    return WideToUtf8(text);
}

// Copies the breaks into a vector that compares with the tables. A break is the index of the last
// glyph on the line it ends, not of the first on the next.
std::vector<unsigned> Breaks(const FixedRenderer& renderer) {
    return {renderer.GetLineBreaks().begin(), renderer.GetLineBreaks().end()};
}

} // namespace

TEST(FontRendererLayout, MarkupPushesAndPopsColoursAndSizes) {
    // The index counts glyphs left after the tags are taken out, not characters of the source
    // text.
    struct Expect {
        std::size_t index;
        std::uint32_t argb;
        bool explicitColor;
        float size;
    };
    struct Case {
        const char* text;
        const char* shown;
        std::vector<Expect> glyphs;
    };
    const std::uint32_t base = 0xFF336699; // the renderer's colour, alpha forced to 1
    // Closing tags pop the latest push whatever their name: in "[size=3][#00ff00]x[/size]y[/]z"
    // the [/size] ends the green, so y keeps size 3. Bad hex digits stop the number, so "#12zz56"
    // reads as 0x12 and, having six digits, becomes opaque. A row with an empty glyph list checks
    // just the shown text.
    const Case cases[] = {
        {"a[#ff0000]b[/]c", "abc", {{0, base, false, 1}, {1, 0xFFFF0000, true, 1}, {2, base, false, 1}}},
        {"a[color=80ff0000]b", "ab", {{1, 0x80FF0000, true, 1}}},
        {"[COLOR=FF0000]x", "x", {{0, 0xFFFF0000, true, 1}}},
        {"[#80112233]x", "x", {{0, 0x80112233, true, 1}}},
        {"[size=2]A[/]B", "AB", {{0, base, false, 2}, {1, base, false, 1}}},
        {"[size=0]A", "A", {{0, base, false, 0.001f}}},
        {"[size=x]A", "A", {{0, base, false, 0.001f}}},
        {"[size=]A", "[size=]A", {}},
        {"[/]x", "[/]x", {}},
        {"a[b", "a[b", {}},
        {"a[]b", "a[]b", {}},
        {"[color=red]x", "[color=red]x", {}},
        {"[#12zz56]x", "x", {{0, 0xFF000012, true, 1}}},
        {"[#ff0000]r[size=2]R[/]s[/]n",
         "rRsn",
         {{0, 0xFFFF0000, true, 1}, {1, 0xFFFF0000, true, 2}, {2, 0xFFFF0000, true, 1}, {3, base, false, 1}}},
        {"[size=3][#00ff00]x[/size]y[/]z",
         "xyz",
         {{0, 0xFF00FF00, true, 3}, {1, base, false, 3}, {2, base, false, 1}}},
        {"[#00ff00][size=3]x", "x", {{0, 0xFF00FF00, true, 3}}},
        // A "[" that ends at the next tag's "]" is no tag, and the next one still is.
        {"[[#ff0000]x", "[x", {{0, base, false, 1}, {1, 0xFFFF0000, true, 1}}},
        {"[a[b]c", "[a[b]c", {}},
        // A closing tag of any length closes.
        {"[#ff0000]b[/xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx]c",
         "bc",
         {{0, 0xFFFF0000, true, 1}, {1, base, false, 1}}},
    };
    for (const Case& c : cases) {
        FixedRenderer renderer;
        // Half-transparent on purpose: glyphs without a colour tag must still come out as
        // 0xFF336699.
        renderer.SetColor(qrColor(0x80336699u));
        renderer.SetText(Utf8ToWide(c.text));
        EXPECT_EQ(Shown(renderer), c.shown) << c.text;
        EXPECT_EQ(renderer.GetGlyphCount(), renderer.GetGlyphs().size()) << c.text;
        for (const Expect& e : c.glyphs) {
            // Stops before indexing past the end when a tag was parsed differently and fewer
            // glyphs came out.
            ASSERT_LT(e.index, renderer.GetGlyphs().size()) << c.text;
            const qrGlyph& glyph = renderer.GetGlyphs()[e.index];
            EXPECT_EQ(glyph.color.ToARGB(), e.argb) << c.text << " glyph " << e.index;
            EXPECT_EQ(glyph.usesDefaultColor, !e.explicitColor) << c.text << " glyph " << e.index;
            EXPECT_FLOAT_EQ(glyph.sizeFactor, e.size) << c.text << " glyph " << e.index;
        }
    }
}

TEST(FontRendererLayout, GlyphsAreAskedForWithThePreviousCharacter) {
    FixedRenderer renderer;
    // The length 13 takes in the written NUL and the literal's own terminator, after the 11
    // characters of text and tag.
    renderer.SetText(WString(u"A[#ff0000]V\0", 13)); // trailing NUL padding makes no glyph
    EXPECT_EQ(renderer.GetGlyphCount(), 2u);
    // The first glyph sees 0, and V sees A although a colour tag stands between them, so markup
    // does not interrupt kerning pairs.
    EXPECT_EQ(renderer.previousSeen, (std::vector<WChar>{0, u'A'}));
    renderer.SetText(u"");
    EXPECT_TRUE(renderer.GetGlyphs().empty());
    EXPECT_TRUE(renderer.GetBatches().empty());
    // Start from nonzero values so that the zeros must have been written by GetExtent.
    float w = 1, h = 1;
    renderer.GetExtent(w, h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
}

TEST(FontRendererLayout, WrapsAtSpacesAndBreaksOnlyAnOverlongFirstWord) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        float scale;
        std::vector<unsigned> breaks;
    };
    // At 10 a glyph, 100 holds ten. In the first row the space at 4 ends line one, and the
    // 16-letter word, too long for a line of its own, is cut after glyphs 5 to 14. At scale 0.5
    // the width counts as 200, so the word fits on its line and one break remains.
    const Case cases[] = {
        {"long word after a space", "abcd abcdefghijklmnop", 100, 1, {4, 14}},
        {"words that fit stay", "aaaa bbbb cccc", 100, 1, {9}},
        {"a line feed is no break", "aaaa\nbbbb", 100, 1, {}},
        {"the space stays on its line", "aaaaaaaaa bbb", 100, 1, {9}},
        {"no wrap width", "abcd abcdefghijklmnop", 0, 1, {}},
        {"the scale widens the line", "abcd abcdefghijklmnop", 100, 0.5f, {4}},
        {"tabs break like spaces", "aaaa\tbbbbbbbbb", 100, 1, {4}},
    };
    for (const Case& c : cases) {
        FixedRenderer renderer;
        renderer.SetScale(c.scale);
        renderer.SetWrapWidth(c.width);
        renderer.SetText(Utf8ToWide(c.text));
        EXPECT_EQ(Breaks(renderer), c.breaks) << c.name;
    }
}

TEST(FontRendererLayout, PlacesGlyphsOnLinesWithAlignmentAndBaselines) {
    struct Place {
        std::size_t index;
        float left, top;
    };
    // A width or height of 0 sets no limit. Alignment 0 is left or top, 1 is centre, 2 is right or
    // bottom.
    struct Case {
        const char* name;
        const char* text;
        int width, height, alignX, alignY;
        unsigned laidOut;
        std::vector<Place> places;
    };
    // Horizontally the line's advances are aligned: "ab" is 20 wide, so centred in 100 it starts
    // at 40, plus offset 1 gives 41. Vertically the block ends at the image's bottom, 2 + 16 = 18,
    // not at the line height: bottom in 100 gives 82 + 2 = 84, centre 41 + 2 = 43, and in a height
    // of 10 it gives -8 + 2 = -6.
    const Case cases[] = {
        {"pen advances", "ab", 0, 0, 0, 0, 2, {{0, 1, 2}, {1, 11, 2}}},
        {"kerning moves the quad, not the pen", "AVx", 0, 0, 0, 0, 3, {{1, 8, 2}, {2, 21, 2}}},
        {"two line feeds make an empty line", "a\n\nb", 0, 0, 0, 0, 4, {{0, 1, 2}, {3, 1, 42}}},
        {"a wrapped line starts again at the left", "aaaa bbbb cccc", 100, 0, 0, 0, 14, {{10, 1, 22}}},
        {"centre without a wrap width stays", "ab", 0, 0, 1, 0, 2, {{0, 1, 2}}},
        {"centre", "ab", 100, 0, 1, 0, 2, {{0, 41, 2}, {1, 51, 2}}},
        {"right", "ab", 100, 0, 2, 0, 2, {{0, 81, 2}}},
        {"a smaller glyph sits lower", "[size=0.5]a[/]b", 0, 0, 0, 0, 2, {{0, 1, 9}, {1, 6, 2}}},
        {"height of one line cuts the second", "ab\ncd", 0, 20, 0, 0, 3, {}},
        {"height of one line cuts a wrapped line", "aaaa bbbb", 50, 20, 0, 0, 5, {}},
        {"bottom", "ab", 0, 100, 0, 2, 2, {{0, 1, 84}}},
        {"vertical centre", "ab", 0, 100, 0, 1, 2, {{0, 1, 43}}},
        {"a line taller than the height moves up", "ab", 0, 10, 0, 2, 2, {{0, 1, -6}}},
    };
    for (const Case& c : cases) {
        // The limits and alignments go in before SetText, which lays the text out with them; a
        // later change needs Reflow.
        FixedRenderer renderer;
        renderer.SetWrapWidth(c.width);
        renderer.SetWrapHeight(c.height);
        renderer.SetHorizontalAlignment(c.alignX);
        renderer.SetVerticalAlignment(c.alignY);
        renderer.SetText(Utf8ToWide(c.text));
        EXPECT_EQ(renderer.GetLaidOutCount(), c.laidOut) << c.name;
        for (const Place& p : c.places) {
            const qrGlyph& glyph = renderer.GetGlyphs()[p.index];
            EXPECT_EQ(glyph.left, p.left) << c.name << " glyph " << p.index;
            EXPECT_EQ(glyph.top, p.top) << c.name << " glyph " << p.index;
            EXPECT_EQ(glyph.right - glyph.left, 8 * glyph.sizeFactor) << c.name;
        }
    }
}

TEST(FontRendererLayout, ExtentBatchesAndReflow) {
    FixedRenderer renderer;
    renderer.SetScale(2.0f);
    renderer.SetText(u"aB c\nBB");
    float w = 0, h = 0;
    renderer.GetExtent(w, h);
    // The line feed sits at pen 40 plus offset 1 with no width, which reaches past the c's right
    // edge at 30 + 1 + 8 = 39.
    EXPECT_EQ(w, 2.0f * (40 + 1)); // the line feed's record, placed after the c, counts too
    EXPECT_EQ(h, 2.0f * (20 + 2 + 16));
    // One batch per texture key, only glyphs with images.
    const auto& batches = renderer.GetBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches.at(1).glyphCount, 2u); // a, c
    EXPECT_EQ(batches.at(2).glyphCount, 3u); // the three Bs
    // GetGlyph sets no texture, so the batch has none to carry.
    EXPECT_EQ(batches.at(2).texture, nullptr);

    // A wrap height set later cuts the second line on reflow, and the batches follow.
    renderer.SetWrapHeight(40);
    renderer.Reflow();
    // At scale 2 the height 40 is one line of 20; the five are a, B, the space, c and the line
    // feed, leaving one B in its batch.
    EXPECT_EQ(renderer.GetLaidOutCount(), 5u);
    EXPECT_EQ(renderer.GetBatches().at(2).glyphCount, 1u);
    renderer.SetWrapHeight(0);
    renderer.SetWrapWidth(2 * 30); // 30 before the scale
    renderer.Reflow();
    // Three glyphs fill 30, so the first line ends with the space at index 2 and c starts the
    // next.
    EXPECT_EQ(Breaks(renderer), (std::vector<unsigned>{2}));
    EXPECT_EQ(renderer.GetLaidOutCount(), 7u);

    // Zero is raised to a small positive scale, and a negative wrap width becomes 0, which means
    // no wrapping.
    renderer.SetScale(0.0f);
    EXPECT_FLOAT_EQ(renderer.GetScale(), 0.001f);
    renderer.SetWrapWidth(-5);
    EXPECT_EQ(renderer.GetWrapWidth(), 0u);
}
