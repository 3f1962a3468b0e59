// DrawText of the Direct3D font: line breaking and measuring as tables (DT_CALCRECT), then the
// drawn glyphs compared by the bounding box of lit pixels and by colours at points (the
// glyph shapes are FreeType's, so no stored images).
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "GraphicsFixture.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/win32/FontFace.h"
#include "platform/win32/wingdi.h"

namespace {

using test::FindLit;
using Box = test::LitBox;

class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        ASSERT_EQ(D3DXCreateFontW(device_.Device(), -20, 0, 400, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                  u"DejaVu Sans", &font_),
                  D3D_OK);
        face_ = win32::FontFace::FromDC(font_->GetDC());
        device_.Device()->BeginScene();
    }
    void TearDown() override {
        if (device_.Ok()) device_.Device()->EndScene();
        if (font_) font_->Release();
    }

    int Width(const WString& text) const {
        SIZE size;
        GetTextExtentPoint32W(font_->GetDC(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    RECT Measure(const WString& text, DWORD format, int width = 0) {
        RECT rect{0, 0, width, 0};
        font_->DrawTextW(nullptr, text.c_str(), -1, &rect, format | DT_CALCRECT, 0xFFFFFFFF);
        return rect;
    }
    Box Draw(const WString& text, RECT rect, DWORD format, D3DCOLOR color = 0xFFFFFFFF) {
        device_.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        font_->DrawTextW(nullptr, text.c_str(), -1, &rect, format, color);
        pixels_ = test::ReadRenderTarget(device_.Device());
        return FindLit(pixels_);
    }

    test::ScopedDevice device_{256, 128};
    ID3DXFont* font_ = nullptr;
    win32::FontFace* face_ = nullptr;
    test::Pixels pixels_;
};

TEST_F(DrawTextTest, MeasuresLinesAsGdiBreaksThem) {
    const int line = face_->Height();
    const int kanji = Measure(u"\u65E5", 0).right; // from the linked CJK face
    ASSERT_GT(kanji, 10);
    struct Case {
        const char* name;
        WString text;
        DWORD format;
        int width; // of the rectangle
        int lines;
        int widest;
    };
    const Case cases[] = {
        {"one line", u"Hello world", 0, 0, 1, Width(u"Hello world")},
        {"fits exactly", u"Hello world", DT_WORDBREAK, Width(u"Hello world"), 1, Width(u"Hello world")},
        {"breaks at the space", u"Hello world", DT_WORDBREAK, Width(u"Hello wor"), 2, Width(u"world")},
        {"spaces hang past the edge", u"Hello     world", DT_WORDBREAK, Width(u"Hello"), 2, Width(u"world")},
        {"CR, LF and CR LF", u"a\nbb\r\nccc\rd", 0, 0, 4, Width(u"ccc")},
        {"single line ignores breaks", u"ab\ncd", DT_SINGLELINE, 0, 1, Width(u"abcd")},
        {"a long word keeps its line", u"Supercalifragilistic", DT_WORDBREAK, 20, 1,
         Width(u"Supercalifragilistic")},
        {"long word between short ones", u"xx Supercalifragilistic yy", DT_WORDBREAK, 40, 3,
         Width(u"Supercalifragilistic")},
        {"between CJK characters", u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0", DT_WORDBREAK, kanji * 5 / 2, 3,
         kanji * 2},
        {"empty", u"", DT_WORDBREAK, 100, 0, 0},
    };
    for (const Case& c : cases) {
        const RECT rect = Measure(c.text, c.format, c.width);
        EXPECT_EQ(rect.bottom, c.lines * line) << c.name;
        EXPECT_EQ(rect.right, c.widest) << c.name;
        RECT again{0, 0, c.width, 0};
        EXPECT_EQ(font_->DrawTextW(nullptr, c.text.c_str(), -1, &again, c.format | DT_CALCRECT, 0),
                  c.lines * line)
            << c.name;
    }
    // A count stops the text early.
    RECT rect{0, 0, 0, 0};
    font_->DrawTextW(nullptr, u"Hello world", 5, &rect, DT_CALCRECT, 0);
    EXPECT_EQ(rect.right, Width(u"Hello"));
}

TEST_F(DrawTextTest, AlignsInsideTheRectangle) {
    const RECT area{20, 10, 220, 110};
    const Box left = Draw(u"Hi", area, DT_LEFT | DT_TOP);
    ASSERT_FALSE(left.empty);
    EXPECT_GE(left.left, area.left);
    EXPECT_LT(left.left, area.left + 5);
    EXPECT_GE(left.top, area.top);
    const int width = Width(u"Hi");
    const int height = face_->Height();
    const int free = (area.right - area.left) - width;
    const int freeY = (area.bottom - area.top) - height;
    struct Case {
        DWORD format;
        int dx, dy;
    };
    for (const Case& c : {Case{DT_CENTER, free / 2, 0}, Case{DT_RIGHT, free, 0},
                          Case{DT_VCENTER, 0, freeY / 2}, Case{DT_BOTTOM | DT_RIGHT, free, freeY}}) {
        const Box moved = Draw(u"Hi", area, c.format);
        EXPECT_EQ(moved.left, left.left + c.dx) << c.format;
        EXPECT_EQ(moved.right, left.right + c.dx) << c.format;
        EXPECT_EQ(moved.top, left.top + c.dy) << c.format;
        EXPECT_EQ(moved.bottom, left.bottom + c.dy) << c.format;
    }
    // Lines are centred one by one: the narrow second line's ink is centred too.
    const RECT wide{0, 0, 200, 128};
    Draw(u"WWWWWWWWWW ii", wide, DT_WORDBREAK | DT_CENTER | DT_NOCLIP);
    const Box first = FindLit(pixels_, 0, face_->Height());
    const Box second = FindLit(pixels_, face_->Height(), 2 * face_->Height());
    ASSERT_FALSE(first.empty || second.empty);
    EXPECT_NEAR((first.left + first.right) / 2.0, 100, 3);
    EXPECT_NEAR((second.left + second.right) / 2.0, 100, 3);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessToldNot) {
    // Full blocks are solid up to their edges.
    const WString blocks = u"\u2588\u2588\u2588\u2588";
    const RECT narrow{10, 10, 30, 40};
    const Box clipped = Draw(blocks, narrow, 0);
    ASSERT_FALSE(clipped.empty);
    EXPECT_EQ(clipped.left, narrow.left);
    EXPECT_EQ(clipped.right, narrow.right); // the block across the edge is cut, not dropped
    const Box free = Draw(blocks, narrow, DT_NOCLIP);
    EXPECT_GT(free.right, narrow.right + 20);
    const Box shallow = Draw(blocks, RECT{10, 10, 200, 18}, 0);
    EXPECT_EQ(shallow.top, 10);
    EXPECT_EQ(shallow.bottom, 18);
}

TEST_F(DrawTextTest, DrawsInTheColourAndFallsBackForMissingCharacters) {
    // U+2588 is a full block: its middle is fully covered.
    const Box block = Draw(u"\u2588", RECT{0, 0, 256, 128}, 0, 0xFFFF0000);
    ASSERT_FALSE(block.empty);
    const std::uint32_t middle = pixels_.At((block.left + block.right) / 2, (block.top + block.bottom) / 2);
    EXPECT_TRUE(test::ColorNear(middle, 0xFFFF0000)) << test::ColorText(middle);

    // DejaVu has no hiragana; the linked CJK face draws it on the same baseline.
    ASSERT_EQ(face_->GlyphIndex(U'\u3042'), 0u);
    const Box kana = Draw(u"\u3042", RECT{0, 0, 256, 128}, 0);
    ASSERT_FALSE(kana.empty);
    EXPECT_GT(kana.right - kana.left, 10);
    EXPECT_LE(kana.bottom, face_->Height());
}

TEST_F(DrawTextTest, AFontOfNoHeightDrawsAndMeasuresNothing) {
    ID3DXFont* none = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device_.Device(), 0, 0, 400, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0, u"DejaVu Sans",
                              &none),
              D3D_OK);
    RECT rect{0, 0, 0, 0};
    EXPECT_EQ(none->DrawTextW(nullptr, u"Hello", -1, &rect, DT_CALCRECT, 0), 0);
    EXPECT_EQ(rect.right, 0);
    device_.Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    RECT area{0, 0, 256, 128};
    EXPECT_EQ(none->DrawTextW(nullptr, u"Hello", -1, &area, 0, 0xFFFFFFFF), 0);
    EXPECT_TRUE(FindLit(test::ReadRenderTarget(device_.Device())).empty);
    none->Release();
}

TEST_F(DrawTextTest, GlyphDataGivesTheBlackBoxAndItsOffsetInTheCell) {
    const unsigned glyph = face_->GlyphIndex(U'T');
    IDirect3DTexture9* sheet = nullptr;
    RECT box;
    POINT offset;
    ASSERT_EQ(font_->GetGlyphData(glyph, &sheet, &box, &offset), D3D_OK);
    ASSERT_NE(sheet, nullptr);
    sheet->Release();
    // A capital's top lies below the cell's top by the ascent less the cap height.
    EXPECT_GT(offset.y, 0);
    EXPECT_LT(offset.y, face_->Ascent() / 2);
    EXPECT_EQ(offset.y + (box.bottom - box.top), face_->Ascent()); // T sits on the baseline
    // A space has no ink: no texture.
    RECT spaceBox;
    POINT spaceOffset;
    ASSERT_EQ(font_->GetGlyphData(face_->GlyphIndex(U' '), &sheet, &spaceBox, &spaceOffset), D3D_OK);
    EXPECT_EQ(sheet, nullptr);
    // Drawing the T at the rectangle's corner puts its ink at the offset.
    const Box drawn = Draw(u"T", RECT{0, 0, 256, 128}, 0);
    EXPECT_EQ(drawn.top, offset.y);
}

// A face taller than any screen (a text scaled far past the stage) keeps its glyphs within one
// sheet of the largest size; the glyphs past it have no sheet and are drawn as nothing.
TEST_F(DrawTextTest, AFaceTallerThanTheScreenKeepsItsGlyphsWithinOneLargestSheet) {
    ID3DXFont* huge = nullptr;
    ASSERT_EQ(D3DXCreateFontW(device_.Device(), -4000, 0, 400, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                              u"DejaVu Sans", &huge),
              D3D_OK);
    const win32::FontFace* face = win32::FontFace::FromDC(huge->GetDC());
    std::vector<IDirect3DTexture9*> sheets;
    for (const char32_t letter : std::u32string_view(U"ABCD")) {
        IDirect3DTexture9* sheet = nullptr;
        RECT box;
        POINT offset;
        EXPECT_EQ(huge->GetGlyphData(face->GlyphIndex(letter), &sheet, &box, &offset), D3D_OK);
        if (!sheet) continue;
        if (std::find(sheets.begin(), sheets.end(), sheet) == sheets.end()) sheets.push_back(sheet);
        sheet->Release();
    }
    EXPECT_EQ(sheets.size(), 1u);
    huge->Release();
}

} // namespace

// Fonts of one description draw from one set of glyph sheets, kept a while after the last of
// them goes (a page's texts go just before the next page makes the same fonts); another
// description has sheets of its own.
TEST_F(DrawTextTest, FontsOfOneDescriptionShareTheirGlyphSheets) {
    const unsigned glyph = face_->GlyphIndex(U'T');
    const auto make = [this](INT height) {
        ID3DXFont* font = nullptr;
        EXPECT_EQ(D3DXCreateFontW(device_.Device(), height, 0, 400, 1, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                  u"DejaVu Sans", &font),
                  D3D_OK);
        return font;
    };
    // The T's sheet (with a reference, so that no later sheet can take its address) and the
    // left and top of its box.
    struct Placed {
        IDirect3DTexture9* sheet = nullptr;
        LONG left = -1;
        LONG top = -1;
    };
    const auto placeT = [glyph](ID3DXFont* font) {
        Placed placed;
        RECT box{};
        POINT offset{};
        if (font && SUCCEEDED(font->GetGlyphData(glyph, &placed.sheet, &box, &offset))) {
            placed.left = box.left;
            placed.top = box.top;
        }
        return placed;
    };
    const Placed first = placeT(font_);
    ASSERT_NE(first.sheet, nullptr);

    struct Case {
        INT height;
        bool releaseFirst; // the first font goes before this one is made
        bool shared;
    };
    const Case cases[] = {{-20, false, true}, {-21, false, false}, {-20, true, true}};
    for (const Case& c : cases) {
        if (c.releaseFirst && font_) {
            font_->Release();
            font_ = nullptr;
        }
        ID3DXFont* font = make(c.height);
        const Placed placed = placeT(font);
        EXPECT_EQ(placed.sheet == first.sheet, c.shared) << c.height;
        if (c.shared) {
            EXPECT_TRUE(placed.left == first.left && placed.top == first.top) << c.height;
        }
        if (placed.sheet) placed.sheet->Release();
        if (font) font->Release();
    }
    first.sheet->Release();
}
