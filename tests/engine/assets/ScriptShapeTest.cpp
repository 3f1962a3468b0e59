// Script and shape assets: inline and file sources (and paths that would leave the folder),
// shape types, normalisation of points and their automatic texture coordinates, saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "AssetTestSupport.h"
#include "assets/qrScript.h"
#include "assets/qrShape.h"

namespace {

using ScriptAsset = test::AssetFixture;

// Checks where a script's text comes from and how a shape's points are read, normalised, saved and
// previewed. Script tests define assets in a catalog and fetch them by name, while shape tests
// parse one element straight into a qrShape. Both rely on the fixture, which registers the asset
// types first and clears the manager and scene hooks at the end.
TEST_F(ScriptAsset, InlineTextOrTheFileItNames) {
    std::filesystem::create_directory("scripts");
    // The carriage return and the bytes 0xFF 0xFE would change under newline translation or text
    // decoding, so an exact match later proves a raw read.
    const std::string bytes = "void main()\r\n{\xff\xfe}\n";
    test::WriteFile("scripts/main.as", bytes);
    test::WriteFile("empty.as", "");
    test::WriteFile("outside.as", "void f() {}");
    // File has both a source and inline text, and the source wins. Its backslash must work as a
    // separator, since the file was written with a forward slash.
    test::LoadCatalogText(R"(<R>
        <Script name="Inline">void f() {}</Script>
        <Script name="File" source="scripts\main.as">ignored inline text</Script>
        <Script name="Empty" source="empty.as"/>
        <Script name="Blank"/>
        <Script name="Missing" source="none.as"/>
        <Script name="Escape" source="scripts/../../outside.as"/>
        <Script name="Absolute" source="/etc/hostname"/></R>)");
    auto script = [this](const char* name) {
        return dynamic_cast<qrScript*>(Manager()->GetAsset("Script", name));
    };

    qrScript* inline_ = script("Inline");
    ASSERT_NE(inline_, nullptr);
    EXPECT_EQ(inline_->GetText(), "void f() {}");
    EXPECT_TRUE(inline_->GetSource().empty());
    EXPECT_TRUE(inline_->IsLoaded());
    qrScript* file = script("File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetText(), bytes); // bytes as they are
    // The source keeps the spelling of the definition; the separator is not rewritten in the
    // stored value.
    EXPECT_EQ(file->GetSource(), "scripts\\main.as");
    // An empty file still makes a valid script with empty text, whereas Blank, which has neither
    // text nor source, gives no asset.
    qrScript* empty = script("Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetText().empty());
    // From the working folder, Escape goes down one level and up two, so it ends one level above
    // it.
    for (const char* name : {"Blank", "Missing", "Escape", "Absolute"})
        EXPECT_EQ(script(name), nullptr) << name;

    qrXML saved("Script");
    ASSERT_TRUE(inline_->Save(&saved));
    EXPECT_EQ(saved.ReadString("name", ""), "Inline");
    // Save writes the source attribute even when it is empty, and leaves the inline text out.
    EXPECT_TRUE(saved.HasAttribute("source"));
    EXPECT_TRUE(saved.GetText().empty());

    qrScript direct;
    EXPECT_FALSE(direct.LoadSource("none.as"));
    EXPECT_FALSE(direct.Load(nullptr));
}

class ShapeAsset : public test::AssetFixture {
protected:
    // Uses EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns a shape. The cursor ends with this call, so the shape handed back has
    // to stand without it.
    qrShape Load(const std::string& xml) {
        qrXML cursor;
        EXPECT_TRUE(cursor.Parse(xml)) << cursor.GetError();
        qrShape shape;
        EXPECT_TRUE(shape.Load(&cursor));
        return shape;
    }
};

TEST_F(ShapeAsset, TypesFromAnyCase) {
    // An unknown, empty or absent type falls back to the same value as strip, 5.
    const std::pair<const char*, int> cases[] = {
        {"fan", 6}, {"FAN", 6}, {"List", 4}, {"strip", 5}, {"triangles", 5}, {"", 5},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(Load(std::string("<Shape type='") + type + "'/>").GetPrimitiveType(), expected) << type;
    EXPECT_EQ(Load("<Shape/>").GetPrimitiveType(), 5);
    EXPECT_TRUE(Load("<Shape/>").GetPoints().empty());
}

TEST_F(ShapeAsset, PointsAreNormalisedIntoTheUnitSquare) {
    const qrShape triangle = Load(R"(<Shape name="Tri" type="fan">
        <Point coord="0,0,3"/><Point coord="10,0"/><Point coord="10,20" uv="0.5,0.25" mask-uv="1,1"/></Shape>)");
    const auto& points = triangle.GetPoints();
    ASSERT_EQ(points.size(), 3u);
    // Each axis is scaled by its own extent: x runs from 0 to 10 and y from 0 to 20, so (10, 20)
    // becomes (1, 1). z is left as given, hence the 3 below.
    const float expected[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(points[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(points[i].y, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(points[0].z, 3.0f);
    // Without a uv, both coordinate sets follow the normalised position, here (1, 0), and the auto
    // flags stay set.
    EXPECT_FLOAT_EQ(points[1].u, 1.0f);
    EXPECT_FLOAT_EQ(points[1].maskV, 0.0f);
    EXPECT_TRUE(points[1].autoUV);
    EXPECT_FLOAT_EQ(points[2].u, 0.5f); // given coordinates stay
    EXPECT_FLOAT_EQ(points[2].v, 0.25f);
    EXPECT_FALSE(points[2].autoMaskUV);
    EXPECT_EQ(points[2].color, (qrColor{1, 1, 1, 1}));

    // All x are 5, so the width is zero; the result must be 0, not a division by zero. y still
    // scales by its own extent: 4 / 10 = 0.4.
    const qrShape line =
        Load(R"(<Shape><Point coord="5,0"/><Point coord="5,10"/><Point coord="5,4"/></Shape>)");
    for (const qrGeometryVertex& point : line.GetPoints())
        EXPECT_FLOAT_EQ(point.x, 0.0f);
    EXPECT_FLOAT_EQ(line.GetPoints()[2].y, 0.4f);
}

TEST_F(ShapeAsset, SaveWritesNormalisedPointsAndOnlyTheirOwnCoordinates) {
    qrShape triangle = Load(R"(<Shape name="Tri" type="list">
        <Point coord="0,0"/><Point coord="4,0"/><Point coord="4,8" uv="0.5,0.25"/></Shape>)");
    qrXML saved("Shape");
    ASSERT_TRUE(triangle.Save(&saved));
    EXPECT_EQ(saved.ReadString("name", ""), "Tri");
    EXPECT_EQ(saved.ReadString("type", ""), "list");
    ASSERT_EQ(saved.CountChildren("Point"), 3);
    // Entering the child moves the cursor off the root, so the name, type and point count have to
    // be read before this.
    ASSERT_TRUE(saved.EnterChild("Point"));
    EXPECT_EQ(saved.ReadString("coord", ""), "0,0,0");
    EXPECT_FALSE(saved.HasAttribute("uv"));
    ASSERT_TRUE(saved.NextSibling("Point"));
    ASSERT_TRUE(saved.NextSibling("Point"));
    // The saved position is the normalised one, (4, 8) having become (1, 1), so the original
    // extents are not kept.
    EXPECT_EQ(saved.ReadString("coord", ""), "1,1,0");
    EXPECT_EQ(saved.ReadString("uv", ""), "0.5,0.25");
    EXPECT_FALSE(saved.HasAttribute("mask-uv"));
}

TEST_F(ShapeAsset, PreviewNeedsThreePointsAndTheSceneHook) {
    // Only the address of this byte matters: it stands in for a preview object and is never read
    // through.
    static char preview;
    qrShape* seen = nullptr;
    // The hook is in place before either shape is tried, so the null for two points comes from the
    // point count and not from a missing hook. It captures a local by reference, which is why it
    // must not be called after this test; TearDown resets it.
    AssetSceneHooks().createShapePreview = [&seen](qrShape* shape) {
        seen = shape;
        return reinterpret_cast<qrObject*>(&preview);
    };
    qrShape two = Load(R"(<Shape><Point coord="0,0"/><Point coord="1,1"/></Shape>)");
    EXPECT_EQ(two.CreatePreview(), nullptr);
    EXPECT_EQ(seen, nullptr);
    qrShape three = Load(R"(<Shape><Point coord="0,0"/><Point coord="1,1"/><Point coord="0,1"/></Shape>)");
    EXPECT_EQ(three.CreatePreview(), reinterpret_cast<qrObject*>(&preview));
    EXPECT_EQ(seen, &three);
}

} // namespace
