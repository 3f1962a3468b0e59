// The two font renderers drawing for real: a bitmap font asset made in the test and installed
// fonts (DejaVu, with a CJK face to fall back to). Checked by colours at points and by the
// bounding box of lit pixels against the glyph quads the layout reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "TextDrawing.h"
#include "assets/qrBitmapFont.h"
#include "assets/qrTexture.h"
#include "core/TextConversion.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/win32/FontCatalog.h"
#include "platform/win32/FontFace.h"
#include "render/qrDXFont.h"
#include "text/qrBitmapFontRenderer.h"
#include "text/qrNativeFontRenderer.h"

namespace {

class FontRendererDraw : public test::TextDrawingFixture {
protected:
    test::Pixels DrawAt(qrFontRenderer& renderer, float x, float y) {
        BeginPixels(x, y);
        renderer.BuildVertices();
        renderer.Draw(Device());
        return Read();
    }
    qrBitmapFont* Tiny() {
        MakeTinyFont();
        return dynamic_cast<qrBitmapFont*>(qrAssetManager::Instance()->GetAsset("Font", "Tiny"));
    }
    // The union of the quads of the glyphs with images, in window pixels from (x, y).
    static test::LitBox Quads(const qrFontRenderer& renderer, float x, float y) {
        test::LitBox box;
        for (unsigned i = 0; i < renderer.GetLaidOutCount(); ++i) {
            const qrGlyph& g = renderer.GetGlyphs()[i];
            if (!g.hasImage || g.right <= g.left) continue;
            const test::LitBox quad{
                int(g.left * renderer.GetScale() + x), int(g.top * renderer.GetScale() + y),
                int(g.right * renderer.GetScale() + x), int(g.bottom * renderer.GetScale() + y), false};
            if (box.empty) box = quad;
            box.left = std::min(box.left, quad.left);
            box.top = std::min(box.top, quad.top);
            box.right = std::max(box.right, quad.right);
            box.bottom = std::max(box.bottom, quad.bottom);
        }
        return box;
    }
};

TEST_F(FontRendererDraw, BitmapGlyphsComeFromTheirPageWithKerning) {
    qrBitmapFont* font = Tiny();
    ASSERT_NE(font, nullptr);
    qrBitmapFontRenderer renderer;
    renderer.SetFont(font);
    renderer.SetText(u"AB");
    ASSERT_EQ(renderer.GetGlyphCount(), 2u);
    // A at pen 0 + offset 1; B at pen 8 + offset 1, kerned by -2 (its advance includes it too).
    EXPECT_EQ(renderer.GetGlyphs()[0].left, 1.0f);
    EXPECT_EQ(renderer.GetGlyphs()[1].left, 7.0f);
    EXPECT_EQ(renderer.GetGlyphs()[1].advance, 6);
    const test::Pixels pixels = DrawAt(renderer, 10, 20);
    EXPECT_TRUE(test::ColorNear(pixels.At(11, 21), 0xFFFF0000)) << test::ColorText(pixels.At(11, 21));
    EXPECT_TRUE(test::ColorNear(pixels.At(16, 28), 0xFFFF0000)) << test::ColorText(pixels.At(16, 28));
    EXPECT_TRUE(test::ColorNear(pixels.At(17, 21), 0xFF00FF00)) << test::ColorText(pixels.At(17, 21));
    EXPECT_TRUE(test::ColorNear(pixels.At(22, 28), 0xFF00FF00)) << test::ColorText(pixels.At(22, 28));
    const test::LitBox lit = test::FindLit(pixels);
    EXPECT_EQ(lit.left, 11);
    EXPECT_EQ(lit.right, 23);
    EXPECT_EQ(lit.top, 21);
    EXPECT_EQ(lit.bottom, 29);

    // The renderer's colour tints the glyphs.
    renderer.SetColor(qrColor(0.0f, 1.0f, 1.0f, 1.0f));
    const test::Pixels tinted = DrawAt(renderer, 10, 20);
    EXPECT_TRUE(test::ColorNear(tinted.At(11, 21), 0xFF000000)) << test::ColorText(tinted.At(11, 21));
    EXPECT_TRUE(test::ColorNear(tinted.At(17, 21), 0xFF00FF00)) << test::ColorText(tinted.At(17, 21));
}

TEST_F(FontRendererDraw, BitmapPagesStayLoadedWhileShownAndMissingPagesDrawNothing) {
    qrBitmapFont* font = Tiny();
    ASSERT_NE(font, nullptr);
    qrAssetManager* assets = qrAssetManager::Instance();
    auto renderer = std::make_unique<qrBitmapFontRenderer>();
    renderer->SetFont(font);
    renderer->SetText(u"AC");
    qrResource* page = assets->FindLoaded("Texture", "tiny_0");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(assets->GetUseCount(page), 1);
    assets->PurgeUnused();
    EXPECT_EQ(assets->FindLoaded("Texture", "tiny_0"), page);

    // C's page has no texture: its batch is left out instead of drawing a solid box.
    const test::Pixels pixels = DrawAt(*renderer, 10, 20);
    const test::LitBox lit = test::FindLit(pixels);
    EXPECT_EQ(lit.left, 11);
    EXPECT_EQ(lit.right, 17);

    // A new text gives the previous uses back once it has taken its own.
    renderer->SetText(u"A");
    EXPECT_EQ(assets->GetUseCount(page), 1);
    renderer.reset();
    EXPECT_EQ(assets->GetUseCount(page), 0);
}

TEST_F(FontRendererDraw, NativeGlyphsAreDrawnInsideTheirQuadsInTheMarkupColour) {
    qrNativeFontRenderer renderer;
    ASSERT_TRUE(renderer.SetFont("DejaVu Sans", 18, false, false, true));
    EXPECT_FALSE(renderer.SetFont("DejaVu Sans", 18, false, false, true)); // nothing changed
    ASSERT_TRUE(renderer.HasFont());
    EXPECT_EQ(renderer.GetLineHeight(), 28); // 18 points at 96 per inch: a 24-pixel em
    renderer.SetText(u"Hi\nAV");
    const std::vector<qrGlyph>& glyphs = renderer.GetGlyphs();
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_FALSE(glyphs[2].hasImage); // the line feed
    EXPECT_EQ(glyphs[3].top > glyphs[0].top + 20, true);
    // Kerning moves V's quad left but leaves the pen: V's advance is its own width.
    EXPECT_LT(glyphs[4].kerning, 0);
    SIZE v;
    GetTextExtentPoint32W(renderer.GetPrimaryFont()->GetFont()->GetDC(), u"V", 1, &v);
    EXPECT_EQ(glyphs[4].advance, v.cx);
    EXPECT_EQ(glyphs[4].left, glyphs[3].advance + glyphs[4].offsetX + glyphs[4].kerning);

    const test::Pixels pixels = DrawAt(renderer, 20, 10);
    const test::LitBox lit = test::FindLit(pixels);
    const test::LitBox quads = Quads(renderer, 20, 10);
    ASSERT_FALSE(lit.empty);
    EXPECT_GE(lit.left, quads.left);
    EXPECT_LE(lit.right, quads.right);
    EXPECT_GE(lit.top, quads.top);
    EXPECT_LE(lit.bottom, quads.bottom);
    EXPECT_LE(quads.Width() - lit.Width(), 2);

    // A red full block: solid red in its middle.
    renderer.SetText(u"[#ff0000]\u2588");
    const test::Pixels red = DrawAt(renderer, 20, 10);
    const test::LitBox block = test::FindLit(red);
    ASSERT_FALSE(block.empty);
    const std::uint32_t middle = red.At((block.left + block.right) / 2, (block.top + block.bottom) / 2);
    EXPECT_TRUE(test::ColorNear(middle, 0xFFFF0000)) << test::ColorText(middle);

    // The height limit: glyphs below it are not drawn.
    renderer.SetWrapHeight(renderer.GetLineHeight());
    renderer.SetText(u"Hi\nAV");
    EXPECT_EQ(renderer.GetLaidOutCount(), 3u);
    const test::LitBox cut = test::FindLit(DrawAt(renderer, 20, 10));
    EXPECT_LE(cut.bottom, 10 + renderer.GetLineHeight());
}

TEST_F(FontRendererDraw, MissingCharactersComeFromLinkedFaces) {
    qrNativeFontRenderer renderer;
    ASSERT_TRUE(renderer.SetFont("DejaVu Sans", 18, false, false, true));
    renderer.SetText(u"a\u3042");
    const std::vector<qrGlyph>& glyphs = renderer.GetGlyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    ASSERT_TRUE(glyphs[1].hasImage);
    EXPECT_NE(glyphs[1].textureKey, glyphs[0].textureKey); // another font's glyph texture
    EXPECT_GT(glyphs[1].advance, 10);
    EXPECT_EQ(renderer.GetFallbackFontCount(), 1u);
    const std::string remembered = renderer.GetLastFallbackFace();
    EXPECT_FALSE(remembered.empty());
    const test::LitBox lit = test::FindLit(DrawAt(renderer, 10, 10));
    EXPECT_GT(lit.right, 10 + glyphs[1].left + 5);

    // A character of another script that the remembered face lacks is looked up anew, in the
    // links' order: the first linked face that maps it serves it. The character is one that face
    // draws; some faces map characters (even unassigned ones) to empty glyphs.
    auto remembered_face = win32::FontFace::Open(remembered, 400, false, -24, nullptr);
    auto primary = win32::FontFace::Open("DejaVu Sans", 400, false, -24, nullptr);
    ASSERT_TRUE(remembered_face && primary);
    std::vector<std::pair<std::string, std::unique_ptr<win32::FontFace>>> linked;
    for (const std::string& family : win32::LinkedFamilies("DejaVu Sans"))
        linked.emplace_back(family, win32::FontFace::Open(family, 400, false, -24, nullptr));
    const auto draws = [](const win32::FontFace& face, char32_t c) {
        win32::GlyphImage image;
        return face.RenderGlyph(face.GlyphIndex(c), image) && image.width > 0 && image.height > 0;
    };
    char16_t other = 0;
    std::string otherFace;
    for (char32_t c = 0x0370; c < 0xD800 && !other; ++c) {
        if (primary->GlyphIndex(c) || remembered_face->GlyphIndex(c)) continue;
        const auto serving = std::find_if(linked.begin(), linked.end(), [&](const auto& link) {
            return link.second && link.second->GlyphIndex(c);
        });
        if (serving == linked.end() || !draws(*serving->second, c)) continue;
        other = static_cast<char16_t>(c);
        otherFace = serving->first;
    }
    if (!other) GTEST_SKIP() << "no linked face draws a character the first two lack";
    renderer.SetText(WString(u"\u3042") + other);
    EXPECT_TRUE(renderer.GetGlyphs()[1].hasImage);
    EXPECT_EQ(renderer.GetLastFallbackFace(), otherFace);
    EXPECT_EQ(renderer.GetFallbackFontCount(), 2u);
}

TEST_F(FontRendererDraw, ACharacterNoFaceHasIsLookedForOnce) {
    qrNativeFontRenderer renderer;
    ASSERT_TRUE(renderer.SetFont("DejaVu Sans", 18, false, false, true));
    const WString missing = u"a\uFDD0b\uFDD0"; // a noncharacter: no font has it
    renderer.SetText(missing);
    ASSERT_EQ(renderer.GetGlyphs().size(), 4u);
    const std::size_t fallbacks = renderer.GetFallbackFontCount();
    // Laid out again, it makes no font: a fault set for the next one stays unused.
    test::LogCapture log;
    d3d9::InjectFontCreationResult(E_OUTOFMEMORY);
    renderer.SetText(missing + missing);
    EXPECT_FALSE(log.Contains("Failed to create font"));
    EXPECT_EQ(renderer.GetFallbackFontCount(), fallbacks);
    EXPECT_EQ(renderer.GetGlyphs()[1].advance, renderer.GetGlyphs()[5].advance); // drawn as before
    d3d9::ClearInjectedFaults();
}

TEST_F(FontRendererDraw, AFontThatCannotBeMadeDropsTheGlyphsOfTheOldOne) {
    qrNativeFontRenderer renderer;
    ASSERT_TRUE(renderer.SetFont("DejaVu Sans", 18, false, false, true));
    renderer.SetText(u"Hello");
    ASSERT_FALSE(renderer.GetBatches().empty());
    test::LogCapture log;
    d3d9::InjectFontCreationResult(E_OUTOFMEMORY);
    EXPECT_FALSE(renderer.SetFont("DejaVu Sans", 20, false, false, true));
    EXPECT_TRUE(log.Contains("Failed to create font: Out of memory")); // the reason reaches the log
    EXPECT_FALSE(renderer.HasFont());
    EXPECT_TRUE(renderer.GetGlyphs().empty());
    EXPECT_TRUE(renderer.GetBatches().empty());
    EXPECT_TRUE(test::FindLit(DrawAt(renderer, 10, 10)).empty);
    // Laid out again without a font: no images, nothing drawn.
    renderer.SetText(u"Hello");
    EXPECT_EQ(renderer.GetBatches().size(), 0u);
    // The next font that can be made shows the text again.
    EXPECT_TRUE(renderer.RecreateFont());
    renderer.SetText(u"Hello");
    EXPECT_FALSE(test::FindLit(DrawAt(renderer, 10, 10)).empty);
}

TEST_F(FontRendererDraw, ADeviceResetRebuildsTheGlyphsFromTheNewFont) {
    qrNativeFontRenderer renderer;
    ASSERT_TRUE(renderer.SetFont("DejaVu Sans", 18, false, false, true));
    renderer.SetText(u"Hello");
    const test::LitBox before = test::FindLit(DrawAt(renderer, 10, 10));
    ASSERT_FALSE(before.empty);
    Device()->EndScene();
    ASSERT_TRUE(qrDirectXDevice::Instance()->Reset(false, 0, 0));
    Device()->BeginScene();
    EXPECT_TRUE(renderer.HasFont());
    EXPECT_EQ(renderer.GetGlyphCount(), 5u);
    const test::LitBox after = test::FindLit(DrawAt(renderer, 10, 10));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
}

} // namespace
