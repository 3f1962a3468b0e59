// The stage under the story application: scene root and camera, window points in stage
// pixels, the camera's reset, the "Menu" type, and menu templates with their sample buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/vylApplicationBase.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/objects/qrButton.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylMenu.h"
#include "story/vylMenuTemplate.h"

namespace {

// Each test gets its own application, already initialised, so changes to the scene root or camera
// do not carry over to the next test's objects.
class ApplicationBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.OnInit()); }
    // Returns void because the ASSERT macros leave a function with a plain return.
    void LoadCatalog(const std::string& children) {
        qrXML catalog;
        ASSERT_TRUE(catalog.Parse("<Resources>" + children + "</Resources>"));
        ASSERT_TRUE(qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0));
    }
    vylApplicationBase app;
};

TEST_F(ApplicationBase, StageAndCameraAndWindowPointsInStagePixels) {
    EXPECT_EQ(vylApplicationBase::GetCurrent(), &app);
    ASSERT_NE(app.GetSceneRoot(), nullptr);
    ASSERT_NE(app.GetCamera(), nullptr);
    EXPECT_EQ(app.GetSceneRoot()->GetName(), "Scene root");
    EXPECT_EQ(app.GetCamera()->GetName(), "Camera");
    EXPECT_EQ(app.GetCamera()->GetParent(), app.GetSceneRoot());
    EXPECT_TRUE(qrObjectTypeRegistry::IsRegistered("Menu"));

    qrObject* root = app.GetSceneRoot();
    root->SetSizeXY(800, 600);
    // x and y count from the window's centre. The expected point is half the stage size plus
    // (point - offset) / scale: at scale 0.5, (100, 50) becomes (400 + 200, 300 + 100) = (600,
    // 400).
    struct Case {
        float scale;
        qrVector2 offset;
        int x, y;
        qrVector2 expected;
    };
    const Case cases[] = {
        {1.0f, {0, 0}, 0, 0, {400, 300}},       // the window centre is the stage centre
        {1.28f, {0, 0}, 0, 0, {400, 300}},      // whatever the scale
        {2.0f, {0, 0}, -800, -600, {0, 0}},     // the top-left corner
        {2.0f, {10, -20}, 10, -20, {400, 300}}, // the offset moves the stage
        {0.5f, {0, 0}, 100, 50, {600, 400}},
    };
    // The cases share one root and application, so each sets both scale and offset; otherwise the
    // offset of one would leak into the next.
    for (const Case& c : cases) {
        root->SetScale(c.scale);
        app.SetViewOffset(c.offset);
        EXPECT_EQ(app.WindowToScene(c.x, c.y), c.expected) << c.scale << " " << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(app.GetStageScale(), c.scale);
    }

    // The frame centres the stage around the window's centre.
    root->SetScale(1.5f);
    app.SetViewOffset({4, 6});
    app.OnUpdate(0.016f);
    // Half the scaled stage is 800 * 1.5 / 2 = 600 across and 600 * 1.5 / 2 = 450 down. The offset
    // is added in window pixels, unscaled, and y alone moves up another half pixel, giving (-596,
    // -444.5).
    EXPECT_EQ(root->GetPosition(), (qrVector2{-600 + 4, -450 + 6 - 0.5f}));
}

TEST_F(ApplicationBase, ResetCameraPutsItBackAtTheStageCentre) {
    app.GetSceneRoot()->SetSizeXY(640, 480);
    qrObject* camera = app.GetCamera();
    // Position, scale, rotation and modifiers are all disturbed first, so a reset that skipped one
    // of them would show.
    camera->SetPositionXY(5, 5);
    camera->SetScale(3.0f);
    camera->SetRotation(1.0f);
    camera->AddModifier(qrObjectModifierFactory::Instance()->Create("alpha"));
    app.ResetCamera();
    EXPECT_EQ(camera->GetPosition(), (qrVector2{320, 240}));
    EXPECT_FLOAT_EQ(camera->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetRotation(), 0.0f);
    EXPECT_TRUE(camera->GetModifiers().empty());
}

// Needs no application: the layout works only from the XML and the area passed to it.
TEST(MenuTemplate, ColumnIsCentredWithItsGaps) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse(R"(<Menu><Buttons size="200,40" button="Pill" spacing="10"/></Menu>)"));
    vylMenuTemplate layout;
    layout.Read(xml);
    // Reading must leave the XML positioned on the element it was given, not inside "Buttons".
    EXPECT_EQ(xml.GetName(), "Menu");
    EXPECT_EQ(layout.buttonName, "Pill");
    const qrVector2 area{800, 600};
    // Three buttons of 40 and two gaps of 10 make 140, so the column starts at (600 - 140) / 2 =
    // 230 and each slot is 50 further down. Across, (800 - 200) / 2 = 300.
    EXPECT_EQ(layout.Position(0, 3, area), (qrVector2{300, 230}));
    EXPECT_EQ(layout.Position(1, 3, area), (qrVector2{300, 280}));
    EXPECT_EQ(layout.Position(2, 3, area), (qrVector2{300, 330}));

    // "Buttons" without a size keeps 640 x 64; no "Buttons" at all names no button.
    ASSERT_TRUE(xml.Parse(R"(<Menu><Buttons button="Pill"/></Menu>)"));
    // The same layout object is read again, so the default size has to replace the earlier 200 x
    // 40.
    layout.Read(xml);
    EXPECT_EQ(layout.buttonSize, (qrVector2{640, 64}));
    ASSERT_TRUE(xml.Parse(R"(<Menu/>)"));
    layout.Read(xml);
    EXPECT_TRUE(layout.buttonName.empty());
}

TEST_F(ApplicationBase, MenuTemplateShowsThreeSampleButtonsAndSavesItsDefinition) {
    // The menu's XML gives no size of its own; the loaded menu is expected to have the stage's, so
    // this comes before the load.
    app.GetSceneRoot()->SetSizeXY(800, 600);
    // The samples are built from this definition, which must be in the catalog before the menu
    // loads.
    LoadCatalog(R"(<Button name="Pill"/>)");
    qrXML xml;
    ASSERT_TRUE(xml.Parse(R"(<Menu name="Choices"><Buttons size="200,40" button="Pill" spacing="10"/>)"
                          R"(<Group name="frame"/></Menu>)"));
    std::unique_ptr<qrObject> menu(qrObjectTypeRegistry::Create("Menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsA("Menu"));
    EXPECT_TRUE(menu->IsA("Group"));
    ASSERT_TRUE(menu->Load(&xml));
    EXPECT_EQ(menu->GetSize(), (qrVector2{800, 600}));
    ASSERT_EQ(menu->GetChildCount(), 4u); // the template's own child, then the samples
    // Child 0 is the template's "frame" group, so the index matches the caption's number, while
    // the slot is i - 1: the third button sits at 230 + 100 = 330.
    for (unsigned i = 1; i < 4; ++i) {
        auto* button = dynamic_cast<qrButton*>(menu->GetChild(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetCaption(), "Option " + std::to_string(i));
        EXPECT_EQ(button->GetPosition(), (qrVector2{300, 230 + 50.0f * static_cast<float>(i - 1)}));
        EXPECT_EQ(button->GetSize(), (qrVector2{200, 40}));
    }

    // Saved as it was loaded: no samples.
    qrXML saved;
    ASSERT_TRUE(saved.Parse("<Menu/>"));
    ASSERT_TRUE(menu->Save(&saved, 0));
    EXPECT_EQ(saved.GetName(), "Menu");
    EXPECT_EQ(saved.ReadString("name", ""), "Choices");
    // The live menu still holds three buttons here; only the saved XML lacks them.
    EXPECT_EQ(saved.CountChildren("Button"), 0);
    EXPECT_EQ(saved.CountChildren("Group"), 1);

    // A button definition that is missing gives no samples and no error.
    ASSERT_TRUE(xml.Parse(R"(<Menu><Buttons button="Missing"/></Menu>)"));
    vylMenu other;
    ASSERT_TRUE(other.Load(&xml));
    EXPECT_EQ(other.GetChildCount(), 0u);
    vylMenu empty;
    // Parsing again drops the earlier content, so the name read below can only come from this
    // save.
    ASSERT_TRUE(saved.Parse("<Menu/>"));
    empty.SetName("Bare");
    EXPECT_TRUE(empty.Save(&saved, 0));
    EXPECT_EQ(saved.ReadString("name", ""), "Bare");
    // A null XML is reported as a failed load.
    EXPECT_FALSE(empty.Load(nullptr));
}

} // namespace
