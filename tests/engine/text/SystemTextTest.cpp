// "SystemText" objects: the raster size rule when the scale changes, placement at the view
// centre plus the world position, the shadow and border passes in the effect colour, the
// typewriter's prefix, the natural size, and fonts of no size or that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TextDrawing.h"
#include "app/qrEngineObjectTypes.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/win32/FontFace.h"
#include "render/qrDXFont.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObjectTypeRegistry.h"
#include "text/qrSystemText.h"
#include "text/qrTextRenderScale.h"

namespace {

// Checks qrSystemText by the point size of the font it holds, by its measurements and by the
// pixels it draws. Load builds an object from XML, and Block gives the pixel tests one solid
// character at a known place. A change of scale reaches the font at the next Update or
// RecreateFont, so the tests call one of them before looking at the font. The text render scale is
// global, and TearDown puts it back to 1.
class SystemText : public test::TextDrawingFixture {
protected:
    void TearDown() override {
        qrTextRenderScale::Set(1.0f);
        TextDrawingFixture::TearDown();
    }
    std::unique_ptr<qrSystemText> Load(const std::string& element) {
        qrXML cursor;
        EXPECT_TRUE(cursor.Parse(element));
        auto object = std::make_unique<qrSystemText>();
        EXPECT_TRUE(object->Load(&cursor));
        return object;
    }
    // A block of 12 points (16 pixels) in white at the view's top-left corner area.
    std::unique_ptr<qrSystemText> Block() {
        // The centre of the 160 x 96 view is (80,48), so this position puts the text's rectangle
        // at (20,18).
        auto text = Load(R"(<SystemText font="DejaVu Sans" text="&#x2588;" position="-60,-30"/>)");
        text->SetFixedSize(true, 12);
        // The fixed size takes effect only when the font is made again, and setting the same text
        // once more then renews the natural size with the new font. Keep the three calls in this
        // order.
        text->RecreateFont();
        text->SetText(text->GetText(), true);
        return text;
    }
    test::Pixels Render(qrObject& object) {
        BeginPixels();
        object.Render();
        return Read();
    }
    // -1 stands for no font at all, which differs from a font that exists with 0 points.
    static int Points(const qrSystemText& text) {
        return text.GetFont() ? text.GetFont()->GetPointSize() : -1;
    }
};

TEST_F(SystemText, TheFontFollowsWorldAndRenderScale) {
    qrSystemText text;
    EXPECT_EQ(text.GetFace(), "Arial");
    EXPECT_EQ(Points(text), 48);
    // The mask leaves out bit 0x2, so that flag may have either value.
    EXPECT_EQ(text.GetEditingFlags() & 0xD, 0xDu);
    text.SetScale(0.5f);
    text.Update(0.0f);
    EXPECT_EQ(Points(text), 24);
    qrTextRenderScale::Set(4.0f);
    text.Update(0.0f);
    // Both scales count: 48 x 0.5 x 4 = 96 points, with a raster scale of 0.5 x 4 = 2.
    EXPECT_EQ(Points(text), 96);
    EXPECT_FLOAT_EQ(text.GetRasterScale(), 2.0f);
    text.SetFixedSize(true, 11);
    text.RecreateFont();
    // A fixed size ignores both scales; with them, 11 points would have become 22.
    EXPECT_EQ(Points(text), 11);

    // The measure is in the object's units: a scaled font measures as the unscaled one.
    qrTextRenderScale::Set(1.0f);
    text.SetFixedSize(false, 0);
    text.SetScale(1.0f);
    text.RecreateFont();
    qrRectF one;
    text.MeasureText(one, u"Hello");
    text.SetScale(2.0f);
    text.RecreateFont();
    qrRectF two;
    text.MeasureText(two, u"Hello");
    // The fonts have 48 and 96 points, yet the widths must agree. The tolerance of 2 leaves room
    // for glyph widths that do not double exactly.
    EXPECT_NEAR(two.right - two.left, one.right - one.left, 2.0f);
}

TEST_F(SystemText, IsPlacedAtTheViewCentrePlusItsWorldPosition) {
    auto text = Block();
    const test::LitBox lit = test::FindLit(Render(*text));
    ASSERT_FALSE(lit.empty);
    // The view is 160 x 96: the text's rectangle starts at (80 - 60, 48 - 30).
    RECT box;
    POINT offset;
    IDirect3DTexture9* sheet = nullptr;
    // The expected place comes from the font itself: the glyph's image starts at an offset from
    // the text's corner, and its box gives the width. GetGlyphData takes a glyph index, not a
    // character code, so the block's code is translated first.
    ID3DXFont* font = text->GetFont()->GetFont();
    ASSERT_EQ(
        font->GetGlyphData(win32::FontFace::FromDC(font->GetDC())->GlyphIndex(0x2588), &sheet, &box, &offset),
        D3D_OK);
    // GetGlyphData hands out a reference to the texture, which the caller has to release.
    if (sheet) sheet->Release();
    // The image's outermost pixels may be too faint to count as lit.
    EXPECT_NEAR(lit.left, 20 + offset.x, 1);
    EXPECT_NEAR(lit.top, 18 + offset.y, 1);
    EXPECT_NEAR(lit.Width(), box.right - box.left, 2);
    // The natural size is the measure plus one.
    qrRectF measured;
    text->MeasureText(measured, text->GetWideText());
    EXPECT_EQ(text->GetSize(),
              (qrVector2{measured.right - measured.left + 1, measured.bottom - measured.top + 1}));

    // Centred in a wider rectangle.
    text->SetWrap(true);
    text->SetSizeXY(101, text->GetHeight());
    text->SetHorizontalAlignment(1);
    const test::LitBox centred = test::FindLit(Render(*text));
    // Half of the width of 101 is about 51, counted from the rectangle's left edge at 20.
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 20 + 51, 2);
}

TEST_F(SystemText, EffectsDrawTheTextAgainAtOffsetsInTheEffectColour) {
    auto text = Block();
    const test::Pixels drawn = Render(*text);
    const test::LitBox plain = test::FindLit(drawn);
    // Two boxes are needed because the block's edge pixels can be faint. Places expected in the
    // effect colour are counted from the solid box, where an offset copy covers fully, and most
    // places expected to be black from the plain box, beyond any faint edge.
    const test::LitBox solid = test::FindLit(drawn, 0, ~0u, 0xF0); // the fully covered part
    ASSERT_FALSE(plain.empty || solid.empty);
    const int middleY = (plain.top + plain.bottom) / 2;
    const int middleX = (plain.left + plain.right) / 2;
    struct Case {
        int effect;
        int x, y;             // around the block's edges
        std::uint32_t colour; // expected there
    };
    const Case cases[] = {
        {qrSystemText::kEffectShadow, solid.right + 1, solid.bottom + 1, 0xFFFF0000},
        {qrSystemText::kEffectShadow, plain.right + 2, middleY, 0xFF000000},
        {qrSystemText::kEffectShadow, plain.left - 1, middleY, 0xFF000000},
        {qrSystemText::kEffectBorder, solid.left - 1, middleY, 0xFFFF0000},
        {qrSystemText::kEffectBorder, middleX, solid.top - 1, 0xFFFF0000},
        {qrSystemText::kEffectBorder, plain.left - 2, middleY, 0xFF000000},
        {qrSystemText::kEffectThickBorder, solid.left - 2, middleY, 0xFFFF0000},
        {qrSystemText::kEffectThickBorder, plain.left - 2, plain.top - 2, 0xFF000000},
        {qrSystemText::kEffectThickBorder, middleX, middleY, 0xFFFFFFFF},
    };
    // The shadow reaches one pixel right and down and nothing to the left, the border one pixel on
    // each side, and the thick border two pixels but not into the far corner. The white middle
    // shows that the text itself is drawn over its effect.
    text->SetEffectColor(qrColor(1, 0, 0, 1));
    for (const Case& c : cases) {
        text->SetEffect(c.effect);
        const test::Pixels pixels = Render(*text);
        EXPECT_TRUE(test::ColorNear(pixels.At(c.x, c.y), c.colour))
            << "effect " << c.effect << " at " << c.x << "," << c.y << ": "
            << test::ColorText(pixels.At(c.x, c.y));
    }
    // Without a "border" colour the effect colour is transparent: nothing shows of it.
    auto loaded = Load(R"(<SystemText font="DejaVu Sans" text="&#x2588;" position="-60,-30" style="1"/>)");
    EXPECT_EQ(loaded->GetEffectColor(), qrColor(0, 0, 0, 0));
    loaded->SetFixedSize(true, 12);
    loaded->RecreateFont();
    const test::LitBox shadowless = test::FindLit(Render(*loaded));
    // Right and bottom are the sides on which a visible shadow would make the lit box larger.
    EXPECT_EQ(shadowless.right, plain.right);
    EXPECT_EQ(shadowless.bottom, plain.bottom);
}

TEST_F(SystemText, TheFrontOfTheColourListDrawsInPlaceOfTheTint) {
    auto text = Block();
    text->SetColor(qrColor(1, 1, 1, 0.5f));
    const test::Pixels drawn = Render(*text);
    // At half opacity white comes out as about 0x80, so the limit is 0x70 here; 0xF0 would find
    // nothing.
    const test::LitBox solid = test::FindLit(drawn, 0, ~0u, 0x70);
    ASSERT_FALSE(solid.empty);
    const int x = (solid.left + solid.right) / 2;
    const int y = (solid.top + solid.bottom) / 2;
    EXPECT_TRUE(test::ColorNear(drawn.At(x, y), 0xFF808080)) << test::ColorText(drawn.At(x, y));
    // The list's front colour, faded with the object's opacity.
    text->GetColorList().push_front(qrColor(0, 1, 0, 1));
    // A second colour at the back shows that only the front one is drawn. Green with alpha 1 times
    // the opacity 0.5 gives 0x80 in the green channel.
    text->GetColorList().push_back(qrColor(1, 0, 0, 1));
    const test::Pixels green = Render(*text);
    EXPECT_TRUE(test::ColorNear(green.At(x, y), 0xFF008000)) << test::ColorText(green.At(x, y));
    text->GetColorList().clear();
    EXPECT_TRUE(test::ColorNear(Render(*text).At(x, y), 0xFF808080));
}

TEST_F(SystemText, TheTypewriterRevealsAPrefixOfCodeUnits) {
    qrSystemText text;
    text.SetAnimation(kTextAnimationTypewriter);
    text.SetSpeed(3.0f);
    text.SetText("abc", false);
    EXPECT_EQ(text.GetWideText().size(), 4u); // bytes + 1
    text.StartAnimation(false);
    text.Update(0.5f);
    // Three bytes at three a second make the progress 0.5, and half of the 4 code units in the
    // wide text is 2.
    EXPECT_EQ(text.GetRevealedText(), u"ab");
    text.Update(1.0f);
    EXPECT_FALSE(text.IsAnimating());
}

TEST_F(SystemText, LoadsSavesAndSizesItself) {
    auto defaults = Load(R"(<SystemText text="x"/>)");
    // Loading without a font attribute clears the face; the "Arial" of a new object does not
    // survive it.
    EXPECT_EQ(defaults->GetFace(), "");
    EXPECT_NE(defaults->GetFont(), nullptr); // the font system picks a face
    EXPECT_EQ(defaults->GetEffectColor(), qrColor(0, 0, 0, 0));

    auto scaled = Load(R"(<SystemText font="DejaVu Sans" text="Hello" scale="2" bold="true" style="2"
                           border="#00FF00"/>)");
    qrRectF measured;
    scaled->MeasureText(measured, scaled->GetWideText());
    const float w = measured.right - measured.left;
    const float h = measured.bottom - measured.top;
    // Loading multiplies the natural size by the scale before rounding up, while SetText leaves
    // the scale out. With a measured width of 50.5, loading gives 51.5 x 2 = 103 and SetText gives
    // 52.
    EXPECT_EQ(scaled->GetSize(), (qrVector2{std::ceil((w + 1) * 2), std::ceil((h + 1) * 2)}));
    scaled->SetText("Hello", true);
    EXPECT_EQ(scaled->GetSize(), (qrVector2{std::ceil(w + 1), std::ceil(h + 1)}));

    qrXML saved("SystemText");
    ASSERT_TRUE(scaled->Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("font", ""), "DejaVu Sans");
    EXPECT_EQ(saved.ReadString("bold", ""), "true");
    EXPECT_FALSE(saved.HasAttribute("italic"));
    EXPECT_EQ(saved.ReadInt("style", 0), 2);
    EXPECT_EQ(saved.ReadString("border", ""), "#00FF00");
    EXPECT_EQ(saved.ReadString("text", ""), "Hello");

    // SetUp does not register the types in this fixture, so it is done here before the registry is
    // asked.
    RegisterEngineObjectTypes();
    std::unique_ptr<qrObject> created(qrObjectTypeRegistry::Create("SystemText"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsA("SystemText"));
    EXPECT_TRUE(created->IsA("TextBase"));

    // The sheet offers the installed faces and leaves out the blending the sprite ignores.
    qrPropertySheet sheet;
    scaled->BuildPropertySheet(&sheet);
    bool blending = false, font = false, colour = false;
    for (const qrPropertySection& section : sheet.GetSections())
        for (const auto& property : section.properties) {
            // The flags gather over all sections, so a label counts wherever it appears, except
            // "Color", which has to be in the "Style" section.
            blending |= property->GetLabel() == "Blending";
            font |= property->GetLabel() == "Font";
            colour |= property->GetLabel() == "Color" && section.title == "Style";
        }
    EXPECT_FALSE(blending);
    EXPECT_TRUE(font);
    EXPECT_TRUE(colour); // an effect is set
}

TEST_F(SystemText, AFontOfNoSizeOrNoFontDrawsNothing) {
    test::LogCapture log;
    auto text = Block();
    // Block fixed the size at 12 points; that has to be switched off for the scale to matter.
    text->SetFixedSize(false, 0);
    text->SetScale(0.01f); // 48 x 0.01 truncates to 0 points
    text->Update(0.0f);
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_EQ(Points(*text), 0);
    EXPECT_TRUE(test::FindLit(Render(*text)).empty);
    qrRectF measured;
    text->MeasureText(measured, u"Hello");
    EXPECT_EQ(measured.right - measured.left, 0.0f);
    // A font of 0 points is a valid result and not a failure, so nothing is logged.
    EXPECT_FALSE(log.Contains("Failed"));

    text->SetName("caption");
    d3d9::InjectFontCreationResult(E_OUTOFMEMORY);
    // Going back to scale 1 asks for 48 points instead of 0, which makes Update create a font and
    // meet the injected failure.
    text->SetScale(1.0f);
    text->Update(0.0f);
    EXPECT_EQ(text->GetFont(), nullptr);
    EXPECT_TRUE(log.Contains("Failed to create font (caption)"));
    text->MeasureText(measured, u"Hello");
    // Without a font the rectangle is still written, as an empty one, so a caller does not read an
    // old measurement.
    EXPECT_EQ(measured, qrRectF{});
    EXPECT_TRUE(test::FindLit(Render(*text)).empty);
    // RecreateFont tries again even though no scale has changed, and the injected failure has been
    // used up.
    text->RecreateFont();
    EXPECT_NE(text->GetFont(), nullptr);
}

} // namespace
