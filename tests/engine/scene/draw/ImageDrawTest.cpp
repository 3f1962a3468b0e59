// Images drawn and read back: texture coordinates for the plain, mirrored, flipped, tiled and
// source-rectangle cases, the mask modulating the picture, the mask's coordinates, and an
// animation changing frames over time.
#include <string>
#include <vector>

#include "SceneDrawSupport.h"
#include "assets/qrAnimation.h"
#include "assets/qrShape.h"
#include "scene/objects/qrImage.h"

namespace scenedraw {
namespace {

using ImageDrawTest = SceneDrawTest;

// Drawn 32 pixels wide, each quadrant covers 16 of them, so 8 and 24 are the middles, where linear
// filtering has only the quadrant's own colour to mix. With a tile of 2 each copy is 16 wide and
// its quadrants 8: the sample at 28,12 is 12,12 within the second copy, its lower right quadrant,
// hence yellow.
TEST_F(ImageDrawTest, TextureCoordinatesFollowMirrorFlipTileAndSourceRectangle) {
    AddQuadrants("quad");
    // In the last case the clip starts at half the texture's width and is half of it wide, so two
    // tiles run u from 0.5 to 1.5. Pixel 41 lies at 1.5 / 8 of the square, u = 0.69, which is
    // green; pixel 46 lies at 6.5 / 8, u = 1.31, which wraps to 0.31 and is red.
    ExpectDrawn({
        {R"(<Image texture="quad" size="32,32"/>)",
         {{8, 8, kRed}, {24, 8, kGreen}, {8, 24, kBlue}, {24, 24, kYellow}}},
        {R"(<Image texture="quad" size="32,32" mirror="true"/>)",
         {{8, 8, kGreen}, {24, 8, kRed}, {8, 24, kYellow}, {24, 24, kBlue}}},
        {R"(<Image texture="quad" size="32,32" flip="true"/>)",
         {{8, 8, kBlue}, {24, 8, kYellow}, {8, 24, kRed}, {24, 24, kGreen}}},
        {R"(<Image texture="quad" size="32,32" tile="2,2"/>)",
         {{4, 4, kRed}, {12, 4, kGreen}, {20, 4, kRed}, {28, 12, kYellow}, {4, 20, kRed}}},
        // Mirrored and tiled: leftwards from the right edge of the picture, twice over.
        {R"(<Image texture="quad" size="32,32" tile="2,1" mirror="true"/>)",
         {{4, 8, kGreen}, {12, 8, kRed}, {20, 8, kGreen}, {28, 8, kRed}}},
        // Two texels over 32 pixels; linear filtering mixes in the neighbours only near the edges.
        {R"(<Image texture="quad" size="32,32" rect="2,0,2,2"/>)", {{8, 8, kGreen}, {23, 23, kGreen}}},
        {R"(<Image texture="quad" position="40,40" rect="2,2,2,2"/>)",
         {{40, 40, kYellow}, {41, 41, kYellow}, {42, 42, kGrey}, {39, 39, kGrey}}},
        // "clip" wins over "rect"; tiled, the coordinates run on past the clipped part into the
        // whole repeated texture.
        {R"(<Image texture="quad" position="40,40" rect="2,2,2,2" clip="0,2,2,2"/>)",
         {{40, 40, kBlue}, {41, 41, kBlue}, {42, 42, kGrey}}},
        {R"(<Image texture="quad" position="40,40" size="8,8" clip="2,0,2,2" tile="2,2"/>)",
         {{41, 41, kGreen}, {46, 41, kRed}, {41, 46, kYellow}, {46, 46, kBlue}, {48, 48, kGrey}}},
    });
}

// Where the mask is transparent the picture vanishes and the grey background shows, so grey stands
// for "masked out" in every row below.
TEST_F(ImageDrawTest, TheMaskModulatesThePicture) {
    AddSolid("red", kRed);
    const std::uint32_t W = kWhite, C = kClear;
    // Two opaque columns, then two transparent ones. Stretched over 32 pixels the change falls at
    // 16 and filtering softens it from 12 to 20, so the samples at 6 and 26 keep clear of it. The
    // rectangle in the last case takes only the transparent columns, which leaves even the centre
    // grey.
    AddTexture("half", 4, 4, {W, W, C, C, W, W, C, C, W, W, C, C, W, W, C, C});
    ExpectDrawn({
        {R"(<Image texture="red" size="32,32"><Mask texture="half"/></Image>)",
         {{6, 16, kRed}, {26, 16, kGrey}}},
        {R"(<Image texture="red" size="32,32"><Mask texture="half" mirror="true"/></Image>)",
         {{6, 16, kGrey}, {26, 16, kRed}}},
        {R"(<Image texture="red" size="32,32"><Mask texture="half" tile="2,1"/></Image>)",
         {{3, 16, kRed}, {12, 16, kGrey}, {19, 16, kRed}, {28, 16, kGrey}}},
        {R"(<Image texture="red" size="32,32"><Mask texture="half" rect="2,0,2,4"/></Image>)",
         {{16, 16, kGrey}}},
    });
}

TEST_F(ImageDrawTest, MaskCoordinatesComeFromTheRectangleOfTheActualTexture) {
    AddSolid("red", kRed);
    // The width is twice the height, so dividing by the wrong side, or by a fixed size, gives
    // other numbers.
    AddTexture("wide", 128, 64, std::vector<std::uint32_t>(128 * 64, kWhite));
    struct Case {
        const char* mask;
        qrRectF uv;
    };
    // The expected values are left, top, right and bottom edges: 64 / 128 and 32 / 64 are both
    // 0.5. Mirroring swaps left and right, and two tiles double the right edge to 1. Halves are
    // exact in a float, so the comparison needs no tolerance.
    const Case cases[] = {
        {R"(<Mask texture="wide" rect="0,0,64,32"/>)", {0, 0, 0.5f, 0.5f}},
        {R"(<Mask texture="wide" rect="0,0,64,32" mirror="true"/>)", {0.5f, 0, 0, 0.5f}},
        {R"(<Mask texture="wide" rect="0,0,64,32" tile="2,1"/>)", {0, 0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Nothing is rendered here: the coordinates are already there once the element is made.
        auto image = Make(std::string(R"(<Image texture="red">)") + c.mask + "</Image>");
        auto* drawn = dynamic_cast<qrImage*>(image.get());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->GetMask().uvRect, c.uv);
    }
}

TEST_F(ImageDrawTest, AnAnimationShowsItsFramesOverTime) {
    qrTexture* quad = AddQuadrants("quad");
    auto* animation = new qrAnimation();
    qrAnimationSequence* sequence = animation->AddNamedSequence("cycle", 0.1f, true);
    // The frames are rectangles in texels: the red quadrant first, then the yellow one diagonally
    // opposite, so a frame that moved along one axis only would show green or blue.
    sequence->AddFrameRect(qrRect(0, 0, 2, 2), 0.1f, false, false);
    sequence->AddFrameRect(qrRect(2, 2, 2, 2), 0.1f, false, false);
    sequence->SetTexture(quad);
    // Registered under the name that the element's animation attribute gives, so this comes before
    // the image is made.
    qrAssetManager::Instance()->AddLoaded("cycle", animation);

    auto image = Make(R"(<Image texture="quad" animation="cycle" size="16,16"/>)");
    image->Update(0.0f);
    image->Render();
    ExpectColours({{8, 8, kRed}});
    // The step is exactly one frame's duration, so the next frame is due when the time reaches the
    // duration, not only once it is past it.
    image->Update(0.1f);
    Clear();
    image->Render();
    ExpectColours({{8, 8, kYellow}});
    // The second full step ends the two-frame sequence, which starts over at red.
    image->Update(0.1f);
    Clear();
    image->Render();
    ExpectColours({{8, 8, kRed}});
}

TEST_F(ImageDrawTest, PreviewsOfTexturesAndShapesAreImages) {
    qrTexture* texture = AddQuadrants("quad");
    // The caller owns the preview that is returned, here and for the shape below.
    std::unique_ptr<qrObject> preview(texture->CreatePreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsA("Image"));
    EXPECT_EQ(preview->GetSize(), (qrVector2{4, 4}));
    EXPECT_EQ(preview->GetTexture(), texture);

    // Declared before its preview, so it is destroyed after it.
    qrShape shape;
    qrXML xml;
    ASSERT_TRUE(xml.Parse(
        R"(<Shape type="list"><Point coord="0,0"/><Point coord="1,0"/><Point coord="0,1"/></Shape>)"));
    ASSERT_TRUE(shape.Load(&xml));
    std::unique_ptr<qrObject> outline(shape.CreatePreview());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetSize(), (qrVector2{256, 256}));
    EXPECT_TRUE(outline->HasShape());
    EXPECT_EQ(outline->GetGeometry().GetVertexCount(), 3u);
    // No pixel is read back: this only runs the drawing code.
    outline->Render(); // the mesh's outline drawn over it
}

} // namespace
} // namespace scenedraw
