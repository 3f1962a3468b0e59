// "Text" objects: the reveal modes driven by the update's time step, markup drawn in its
// colours, layout into the object's rectangle, the raster size rule of installed fonts when
// the scale changes, fonts that cannot be made, bitmap font assets, and the XML round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "TextDrawing.h"
#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetDependencies.h"
#include "assets/qrBitmapFont.h"
#include "platform/d3d9/GLTestControls.h"
#include "render/qrDXFont.h"
#include "scene/qrObjectTypeRegistry.h"
#include "text/qrSmartText.h"
#include "text/qrTextRenderScale.h"

namespace {

// Checks qrSmartText through its renderer's glyph list and through the pixels it draws. A test
// makes a text with SystemText or Load, changes it, calls Update so that the reveal or a new scale
// takes effect, and then reads the glyphs or calls Render. The text render scale is a global
// setting, so TearDown puts it back to 1 before the next test.
class SmartText : public test::TextDrawingFixture {
protected:
    void SetUp() override {
        TextDrawingFixture::SetUp();
        RegisterEngineObjectTypes();
    }
    void TearDown() override {
        qrTextRenderScale::Set(1.0f);
        TextDrawingFixture::TearDown();
    }
    // The size is set before the font so that the font is made at that size at once, and the text
    // comes last so that there is a font to lay it out with. The check is an EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<qrSmartText> SystemText(const std::string& text, int points = 16) {
        auto object = std::make_unique<qrSmartText>();
        object->SetFontSize(points);
        EXPECT_TRUE(object->SetFont("DejaVu Sans", qrSmartText::kSystemFont));
        object->SetText(text, true);
        return object;
    }
    // Returns null when the object refuses the element, so a test can check for success or for
    // failure.
    std::unique_ptr<qrSmartText> Load(const std::string& element) {
        qrXML cursor;
        EXPECT_TRUE(cursor.Parse(element));
        auto object = std::make_unique<qrSmartText>();
        if (!object->Load(&cursor)) return nullptr;
        return object;
    }
    test::Pixels Render(qrObject& object) {
        BeginPixels();
        object.Render();
        return Read();
    }
    // The reveal works on the alpha of glyphs already laid out, so their colours tell how far it
    // has come without drawing.
    static std::vector<float> Alphas(qrSmartText& text) {
        std::vector<float> alphas;
        for (const qrGlyph& glyph : text.GetRenderer().GetGlyphs())
            alphas.push_back(glyph.color.a);
        return alphas;
    }
};

TEST_F(SmartText, RevealModesShowGlyphsByProgress) {
    struct Case {
        const char* name;
        qrTextAnimation mode;
        float dt; // four glyphs of one byte each, four bytes a second
        std::vector<float> alphas;
    };
    const Case cases[] = {
        {"typewriter shows the first glyph at once", kTextAnimationTypewriter, 0.0f, {1, 0, 0, 0}},
        {"typewriter at 0.625", kTextAnimationTypewriter, 0.625f, {1, 1, 1, 0}},
        {"simple fade starts with nothing", kTextAnimationSimpleFade, 0.0f, {0, 0, 0, 0}},
        {"simple fade at 0.625", kTextAnimationSimpleFade, 0.625f, {1, 1, 0.5f, 0}},
        {"smooth fade at 0", kTextAnimationSmoothFade, 0.0f, {0, 0, 0, 0}},
        {"smooth fade at 0.5 over two glyphs", kTextAnimationSmoothFade, 0.5f, {1, 1, 0.5f, 0}},
        {"every mode ends fully shown", kTextAnimationSmoothFade, 2.0f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto text = SystemText("");
        text->SetAnimation(c.mode);
        text->SetSpeed(4.0f);
        // Only the smooth fade rows depend on this range. They fit a front that crosses the four
        // glyphs plus the range: at progress 0.5 it stands at 0.5 x 6 = 3, and glyph i gets (3 -
        // i) / 2 held within 0 to 1, so 1, 1, 0.5 and 0.
        text->SetRange(2);
        text->SetText("abcd", false);
        // The text has to be set first, because StartAnimation(false) does nothing for an empty
        // one.
        text->StartAnimation(false);
        text->Update(c.dt);
        EXPECT_EQ(Alphas(*text), c.alphas) << c.name;
    }

    // A running reveal hides the glyphs of a new text; appending keeps what was shown.
    auto text = SystemText("");
    text->SetAnimation(kTextAnimationTypewriter);
    text->SetSpeed(4.0f);
    text->SetText("ab", false);
    text->StartAnimation(false);
    text->Update(0.25f);
    ASSERT_FLOAT_EQ(text->GetProgress(), 0.5f);
    text->AppendText("cd", false, false);
    // One byte of two was shown. It stays shown while the text grows to four bytes, so the
    // progress falls from 1/2 to 1/4.
    EXPECT_FLOAT_EQ(text->GetProgress(), 0.25f);
    text->SetText("wxyz", true);
    EXPECT_EQ(Alphas(*text), (std::vector<float>{0, 0, 0, 0}));
    text->FinishAnimation();
    EXPECT_EQ(Alphas(*text), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(SmartText, MarkupColoursAndSizesAreDrawn) {
    // Full blocks: a red one, then one in the white tint, then one at twice the size.
    auto text = SystemText("[#ff0000]\u2588[/]\u2588[size=2]\u2588");
    text->SetPositionXY(10, 10);
    const test::Pixels pixels = Render(*text);
    const std::vector<qrGlyph>& glyphs = text->GetRenderer().GetGlyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    // Glyph corners are relative to the text's position, so its 10 is added to reach the pixel.
    // The middle is sampled because a block's edges may be covered only in part.
    auto middle = [&](const qrGlyph& g) {
        return pixels.At(10 + int(g.left + g.right) / 2, 10 + int(g.top + g.bottom) / 2);
    };
    EXPECT_TRUE(test::ColorNear(middle(glyphs[0]), 0xFFFF0000)) << test::ColorText(middle(glyphs[0]));
    EXPECT_TRUE(test::ColorNear(middle(glyphs[1]), 0xFFFFFFFF)) << test::ColorText(middle(glyphs[1]));
    EXPECT_EQ(glyphs[2].bottom - glyphs[2].top, 2 * (glyphs[1].bottom - glyphs[1].top));

    // The tint's opacity fades everything.
    text->SetOpacity(0.5f);
    const test::Pixels faded = Render(*text);
    const std::uint32_t half = faded.At(10 + int(glyphs[1].left + glyphs[1].right) / 2,
                                        10 + int(glyphs[1].top + glyphs[1].bottom) / 2);
    EXPECT_TRUE(test::ColorNear(half, 0xFF808080, 3)) << test::ColorText(half);
}

// Without saturation, -0.05 x 255 is about -12 and would wrap to 244 in a byte, nearly opaque,
// while 1.2 x 255 = 306 would wrap to 50, nearly gone. The two glyphs get their colour by
// different paths, so both are sampled.
TEST_F(SmartText, AnOpacitySteppedPastItsEndDrawsAsTheEndItPassed) {
    // A script's fade, a step a frame: down by 0.15 from 1 while above 0 ends at -0.05, up by 0.3
    // from 0 while below 1 ends at 1.2. The markup's glyph takes its byte of alpha times the
    // opacity, the tint's glyph its packed colour: both saturate as a packed colour does.
    struct Case {
        const char* name;
        float start, step, ends;
        std::uint32_t red, white;
    };
    const Case cases[] = {
        {"faded out by 0.15", 1.0f, -0.15f, -0.05f, 0xFF000000u, 0xFF000000u},
        {"faded in by 0.3", 0.0f, 0.3f, 1.2f, 0xFFFF0000u, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = SystemText("[#ff0000]\u2588[/]\u2588");
        text->SetPositionXY(10, 10);
        qrColor colour = text->GetColor();
        colour.a = c.start;
        text->SetColor(colour);
        // Fading out takes seven steps, from 1 through 0.1 to -0.05, and fading in takes four:
        // 0.3, 0.6, 0.9, 1.2.
        for (int frame = 0; c.step < 0.0f ? colour.a > 0.0f : colour.a < 1.0f; ++frame) {
            ASSERT_LT(frame, 20);
            colour.a += c.step;
            text->SetColor(colour);
            text->Update(1.0f / 30);
            Render(*text);
        }
        // The object keeps the overshoot as it was set; the limit applies only when it is drawn.
        EXPECT_NEAR(text->GetOpacity(), c.ends, 1e-5f);
        const test::Pixels pixels = Render(*text);
        const std::vector<qrGlyph>& glyphs = text->GetRenderer().GetGlyphs();
        ASSERT_EQ(glyphs.size(), 2u);
        const auto middle = [&](const qrGlyph& g) {
            return pixels.At(10 + int(g.left + g.right) / 2, 10 + int(g.top + g.bottom) / 2);
        };
        EXPECT_TRUE(test::ColorNear(middle(glyphs[0]), c.red)) << test::ColorText(middle(glyphs[0]));
        EXPECT_TRUE(test::ColorNear(middle(glyphs[1]), c.white)) << test::ColorText(middle(glyphs[1]));
    }
}

TEST_F(SmartText, LaysOutIntoItsRectangleOrTakesTheTextsSize) {
    // The rectangle runs from (20,10) to (120,50), and the checks on the lit box allow one pixel
    // more on the right and at the bottom. Eight words do not fit into it at this font size, which
    // brings about both the line breaks and the cut.
    auto sized = Load(R"(<Text font="DejaVu Sans" font-size="12" size="100,40" wrap="false" trim="true"
                          position="20,10" text="one two three four five six seven eight"/>)");
    ASSERT_TRUE(sized);
    EXPECT_TRUE(sized->GetWrap()); // a size forces wrapping
    EXPECT_EQ(sized->GetSize(), (qrVector2{100, 40}));
    EXPECT_FALSE(sized->GetRenderer().GetLineBreaks().empty());
    EXPECT_LT(sized->GetRenderer().GetLaidOutCount(), sized->GetGlyphCount()); // cut at the height
    const test::LitBox lit = test::FindLit(Render(*sized));
    ASSERT_FALSE(lit.empty);
    EXPECT_GE(lit.left, 20);
    EXPECT_LE(lit.right, 121);
    EXPECT_LE(lit.bottom, 51);

    // Without a size the object takes its text's. Loading keeps the measured extent with its
    // fractions, while SetText rounds it up to whole units.
    auto natural =
        Load(R"(<Text font="DejaVu Sans" font-size="12" text="Hello" pivot="50%,50%" trim="false"/>)");
    ASSERT_TRUE(natural);
    float width = 0, height = 0;
    natural->GetRenderer().GetExtent(width, height);
    EXPECT_EQ(natural->GetSize(), (qrVector2{width, height}));
    natural->SetText("Hello again", true);
    natural->GetRenderer().GetExtent(width, height);
    EXPECT_EQ(natural->GetSize(), (qrVector2{std::ceil(width), std::ceil(height)}));
    // The pivot was given in percent, so it follows the new size: a text measured at 70.4 wide
    // becomes 71, with its pivot at 35.5.
    EXPECT_EQ(natural->GetPivot(), (qrVector2{std::ceil(width) / 2, std::ceil(height) / 2}));
    qrRectF measured;
    // The string passed in plays no part: the result is the extent of the text already laid out,
    // not rounded.
    natural->MeasureText(measured, u"ignored");
    EXPECT_EQ(measured, (qrRectF{0, 0, width, height}));
}

// With s for scale x render scale, the rows fit one rule: points x s, truncated and held to 4 to
// 150, is the size made, and the truncated product over s x size made is the drawing scale. 100
// points at 2 ask for 200, get 150 and are drawn at 200 / (2 x 150) = 0.667; 48 at 0.05 ask for 2,
// get 4 and are drawn at 2 / (0.05 x 4) = 10. Where s is 1 the drawing scale stays 1, even if the
// size was held, and with sizeToScale off the scale is ignored.
TEST_F(SmartText, InstalledFontsAreRasterisedAtTheirOnScreenSize) {
    struct Case {
        int points;
        float scale;
        float renderScale;
        bool sizeToScale;
        int made;
        float drawnAt;
    };
    const Case cases[] = {
        {48, 1, 1, true, 48, 1},     {200, 1, 1, true, 150, 1},  {2, 1, 1, true, 4, 1},
        {48, 2, 1, true, 96, 0.5f},  {48, 1, 2, true, 96, 0.5f}, {100, 2, 1, true, 150, 200.0f / 300},
        {48, 0.05f, 1, true, 4, 10}, {48, 2, 1, false, 48, 1},
    };
    for (const Case& c : cases) {
        qrTextRenderScale::Set(c.renderScale);
        auto text = std::make_unique<qrSmartText>();
        text->SetFontSize(c.points);
        text->SetSizeToScale(c.sizeToScale);
        text->SetScale(c.scale);
        ASSERT_TRUE(text->SetFont("DejaVu Sans", qrSmartText::kSystemFont));
        text->SetText("Hi", true);
        // SetFont made the font at the unscaled size; this Update makes it again for the scale,
        // though no time passes.
        text->Update(0.0f);
        EXPECT_EQ(text->GetNativeRenderer().GetHeight(), c.made) << c.points << " at " << c.scale;
        EXPECT_FLOAT_EQ(text->GetNativeRenderer().GetScale(), c.drawnAt) << c.points << " at " << c.scale;
        EXPECT_FALSE(text->GetRenderer().GetGlyphs().empty());
    }

    // Another face for a scaled text is made at the unscaled size first, then for the scale.
    auto scaled = SystemText("Hi", 48);
    scaled->SetScale(2.0f);
    scaled->Update(0.0f);
    ASSERT_EQ(scaled->GetNativeRenderer().GetHeight(), 96);
    ASSERT_TRUE(scaled->SetFont("DejaVu Serif", qrSmartText::kSystemFont));
    EXPECT_EQ(scaled->GetNativeRenderer().GetHeight(), 48);
    EXPECT_FLOAT_EQ(scaled->GetNativeRenderer().GetScale(), 1.0f);
    // The scale is the same as at the last Update, but the new face was made for scale 1, so
    // Update still has to make it again at 96.
    scaled->Update(0.0f);
    EXPECT_EQ(scaled->GetNativeRenderer().GetHeight(), 96);
    EXPECT_FLOAT_EQ(scaled->GetNativeRenderer().GetScale(), 0.5f);
}

TEST_F(SmartText, AScaleThatOnlyChangesTheDrawingScaleLaysTheTextOutAgain) {
    // 10 points at scale 1.09 is still a 10-point font (10.9 truncated), drawn at 10 / 10.9:
    // a wrapped line holds 9 % more raster pixels.
    auto text = SystemText("", 10);
    text->SetWrap(true);
    // The width of 120 units holds 120 raster pixels at scale 1 and 120 x 1.09 = 130.8 after the
    // change. The many short words give enough breaks for that difference to save whole lines.
    text->SetSizeXY(120, 0);
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "a ";
    text->SetText(words, true);
    const std::set<unsigned> before = text->GetRenderer().GetLineBreaks();
    const qrDXFont* font = text->GetNativeRenderer().GetPrimaryFont();
    text->SetScale(1.09f);
    // The layout has to be renewed here although the font stays; renewing it only with a new font
    // would keep the breaks of the old drawing scale. The Reflow at the end finds the same breaks,
    // so nothing was left to do.
    text->Update(0.0f);
    EXPECT_EQ(text->GetNativeRenderer().GetPrimaryFont(), font); // not made again
    EXPECT_EQ(text->GetNativeRenderer().GetHeight(), 10);
    EXPECT_FLOAT_EQ(text->GetNativeRenderer().GetScale(), 10.0f / (1.09f * 10.0f));
    const std::set<unsigned> after = text->GetRenderer().GetLineBreaks();
    EXPECT_LT(after.size(), before.size());
    text->GetRenderer().Reflow();
    EXPECT_EQ(text->GetRenderer().GetLineBreaks(), after);
}

TEST_F(SmartText, AFontThatCannotBeMadeDrawsNothingUntilOneCanBe) {
    auto text = SystemText("Hello");
    text->SetPositionXY(10, 10);
    ASSERT_FALSE(test::FindLit(Render(*text)).empty);
    // The failure is used up by one font creation, which is why the later Update succeeds without
    // clearing it. Scale 2 asks for 32 points instead of 16 and so forces that creation.
    d3d9::InjectFontCreationResult(E_OUTOFMEMORY);
    text->SetScale(2.0f);
    text->Update(0.0f);
    EXPECT_FALSE(text->GetNativeRenderer().HasFont());
    EXPECT_TRUE(text->GetRenderer().GetGlyphs().empty());
    EXPECT_TRUE(test::FindLit(Render(*text)).empty);
    text->SetScale(1.0f);
    text->Update(0.0f);
    EXPECT_TRUE(text->GetNativeRenderer().HasFont());
    EXPECT_FALSE(test::FindLit(Render(*text)).empty);

    // SetFont fails the same way, and the text has no font afterwards.
    d3d9::InjectFontCreationResult(E_OUTOFMEMORY);
    // The face in use before is not kept as a fallback when the new one fails.
    EXPECT_FALSE(text->SetFont("DejaVu Serif", qrSmartText::kSystemFont));
    EXPECT_FALSE(text->GetNativeRenderer().HasFont());
    EXPECT_TRUE(test::FindLit(Render(*text)).empty);

    // Loading with a font that cannot be had says so and fails.
    test::LogCapture log;
    d3d9::InjectFontCreationResult(E_OUTOFMEMORY);
    EXPECT_EQ(Load(R"(<Text font="DejaVu Serif" text="x"/>)"), nullptr);
    EXPECT_TRUE(log.Contains("Failed to load font: DejaVu Serif"));
}

TEST_F(SmartText, ChoosingFontsKeepsOneUseOfABitmapFontAndReusesTheSameSystemFont) {
    // The asset has to exist before SetFont is called with kind 0, which prefers a bitmap font of
    // that name and otherwise takes an installed face. The name is matched without regard to case,
    // and the text reports the asset's own spelling.
    MakeTinyFont();
    qrAssetManager* assets = qrAssetManager::Instance();
    auto text = std::make_unique<qrSmartText>();
    ASSERT_TRUE(text->SetFont("tiny", 0));
    EXPECT_EQ(text->GetFontKind(), qrSmartText::kBitmapFont);
    EXPECT_EQ(text->GetFontName(), "Tiny");
    qrBitmapFont* tiny = text->GetBitmapFont();
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(assets->GetUseCount(tiny), 1);
    // Choosing the same font again must not add a use, or the switch to a system font below could
    // not bring the count to 0 with a single release.
    ASSERT_TRUE(text->SetFont("tiny", 0));
    EXPECT_EQ(assets->GetUseCount(tiny), 1);

    ASSERT_TRUE(text->SetFont("DejaVu Sans", 0));
    EXPECT_EQ(text->GetFontKind(), qrSmartText::kSystemFont);
    EXPECT_EQ(assets->GetUseCount(tiny), 0);
    EXPECT_EQ(text->GetBitmapRenderer().GetFont(), nullptr); // it may be purged now
    const qrDXFont* font = text->GetNativeRenderer().GetPrimaryFont();
    ASSERT_TRUE(text->SetFont("DejaVu Sans", 0));
    EXPECT_EQ(text->GetNativeRenderer().GetPrimaryFont(), font);
    // Kind 2 never looks for an asset.
    ASSERT_TRUE(text->SetFont("Tiny", qrSmartText::kSystemFont));
    EXPECT_EQ(text->GetFontKind(), qrSmartText::kSystemFont);
}

TEST_F(SmartText, BitmapFontTextsDrawTheirPagesAndCollectTheirAssets) {
    MakeTinyFont();
    auto text = Load(R"(<Text font="Tiny" text="AB" position="10,20"/>)");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetSize(), (qrVector2{13, 9})); // B (kerned) ends at 13, both glyphs at 9
    const test::Pixels pixels = Render(*text);
    // The text starts at (10,20), so (11,21) is one pixel inside A, and x = 18 is 8 units into the
    // 13-unit width, inside B.
    EXPECT_TRUE(test::ColorNear(pixels.At(11, 21), 0xFFFF0000)) << test::ColorText(pixels.At(11, 21));
    EXPECT_TRUE(test::ColorNear(pixels.At(18, 21), 0xFF00FF00)) << test::ColorText(pixels.At(18, 21));

    // A bitmap font is listed together with its textures. An installed face is not an asset and
    // goes into the externals instead.
    qrAssetDependencies assets;
    text->CollectAssets(assets);
    EXPECT_EQ(assets.GetAssets().count("Font.Tiny"), 1u);
    EXPECT_EQ(assets.GetAssets().count("Texture.tiny_0"), 1u);
    EXPECT_EQ(assets.GetAssets().count("Texture.tiny_missing"), 1u);
    auto system = SystemText("x");
    qrAssetDependencies external;
    system->CollectAssets(external);
    EXPECT_EQ(external.GetExternals().at("DejaVu Sans"), "System font");

    // The caller owns the preview. It is a text of its own on the same font, so the use count is 2
    // while both exist.
    std::unique_ptr<qrObject> preview(text->GetBitmapFont()->CreatePreview());
    ASSERT_NE(preview, nullptr);
    auto* shown = dynamic_cast<qrSmartText*>(preview.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetText(), "Text object");
    EXPECT_EQ(shown->GetBitmapFont(), text->GetBitmapFont());
    EXPECT_EQ(qrAssetManager::Instance()->GetUseCount(text->GetBitmapFont()), 2);
}

TEST_F(SmartText, SavesItsFontAttributes) {
    auto text = Load(R"(<Text font="DejaVu Sans" font-size="20" bold="true" ideal="false" text="a"/>)");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetNativeRenderer().GetHeight(), 20);
    EXPECT_TRUE(text->GetNativeRenderer().IsBold());
    qrXML saved("Text");
    ASSERT_TRUE(text->Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("font", ""), "DejaVu Sans");
    EXPECT_EQ(saved.ReadInt("font-size", 0), 20);
    EXPECT_EQ(saved.ReadString("bold", ""), "true");
    EXPECT_FALSE(saved.HasAttribute("italic"));
    EXPECT_EQ(saved.ReadString("ideal", ""), "false");
    EXPECT_EQ(saved.ReadString("text", ""), "a");

    MakeTinyFont();
    // The tiny font has to exist before this Load, or its name would be taken for an installed
    // face. The attributes font-size and ideal are saved for system fonts only, so the 20 given
    // here is dropped.
    auto bitmap = Load(R"(<Text font="Tiny" font-size="20" text="A"/>)");
    ASSERT_TRUE(bitmap);
    qrXML plain("Text");
    ASSERT_TRUE(bitmap->Save(&plain, 0));
    EXPECT_EQ(plain.ReadString("font", ""), "Tiny");
    EXPECT_FALSE(plain.HasAttribute("font-size"));
    EXPECT_FALSE(plain.HasAttribute("ideal"));

    std::unique_ptr<qrObject> created(qrObjectTypeRegistry::Create("Text"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsA("Text"));
    EXPECT_TRUE(created->IsA("TextBase"));
    EXPECT_FALSE(created->IsA("SystemText"));
}

} // namespace
