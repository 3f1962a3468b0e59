// The choice lists of the editor's property sheets, filled from a story application on the
// offscreen device: objects and layers of the current scene (nothing without one), assets of
// the catalog in folders (merged by letter case, filtered by audio class), fonts from the
// catalog and the installed faces, script handlers per event, and the type text shown beside a
// value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "app/vylApplication.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "script/vylScriptEventId.h"
#include "story/editing/vylPropDynamicAssetProvider.h"
#include "story/editing/vylPropDynamicFileProvider.h"
#include "story/editing/vylPropDynamicFontProvider.h"
#include "story/editing/vylPropDynamicLayerProvider.h"
#include "story/editing/vylPropDynamicObjectProvider.h"
#include "story/vylAction.h"
#include "story/vylActionRegistry.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAssetTreeProvider.h"
#include "story/vylPropDynamicAudioProvider.h"
#include "story/vylPropDynamicScriptProvider.h"
#include "story/vylScreenPage.h"
#include "text/qrSystemFontList.h"

namespace {

using storytest::Parse;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Badge is declared in the global HUD layer, and the page pulls that layer in with import="true"
// between Back and Front. The expected lists rely on that position: Badge has to come after Door
// and before Lamp.
const char* const kStory = R"(<Story>
  <Global><Layer name="HUD"><Group name="Badge" size="4,4"/></Layer></Global>
  <Chapter name="One">
    <Page name="Hall" uid="11">
      <Scene>
        <Layer name="Back"><Image name="Wall" size="10,10"/><Group name="Door" size="10,10"/></Layer>
        <Layer name="HUD" import="true"/>
        <Layer name="Front"><Image name="Lamp" size="2,2"/></Layer>
      </Scene>
    </Page>
  </Chapter>
</Story>)";

// The filter attribute gives the folder and the Meta class the audio class. Entries stand out of
// name order so that the expected lists show sorting. "ambience" has no Meta and "wind" a class
// that none of the tested masks selects, which covers audio that cannot be matched to a class.
const char* const kCatalog = R"(<Resources>
  <Audio name="theme" filter="Music"><Meta class="bgm"/></Audio>
  <Audio name="door" filter="sfx"><Meta class="effect"/></Audio>
  <Audio name="hello" filter="Voice"><Meta class="vocal"/></Audio>
  <Audio name="ambience" filter="Music"/>
  <Audio name="wind"><Meta class="weather"/></Audio>
  <Texture name="sky" filter="Backgrounds"/>
  <Texture name="cloud" filter="backgrounds"/>
  <Texture name="logo"/>
  <Texture name="ground" filter="Backgrounds"/>
  <Font name="Title" filter="Fonts"/>
  <Font name="Body"/>
</Resources>)";

template <class Provider>
Pairs Choices(Provider& provider) {
    // Filling comes first because the choices, and the tree that Tree() reads, are results of
    // Populate(). The pairs are copied out, so an earlier result stays comparable after the
    // provider is filled again.
    provider.Populate();
    Pairs out;
    for (const auto& choice : provider.GetChoices())
        out.emplace_back(choice.label, choice.value);
    return out;
}

// Gives (folder, asset) pairs, with an empty folder for assets at the root. It does not fill the
// provider, so Choices() has to run on the same provider beforehand.
Pairs Tree(vylPropDynamicTreeProvider& provider) {
    return Pairs(provider.TreeRoot().begin(), provider.TreeRoot().end());
}

class PropDynamicProviderTest : public ScriptEngineFixture {
protected:
    // Runs once before the first test of the suite, so the object types are registered by the time
    // SetUp() reads a story containing layers, groups and images.
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override {
        // A fatal failure here leaves SetUp() at once and the test body is not run, so the tests
        // can use the application without checking it.
        ASSERT_TRUE(context.Ok());
        test::RegisterTestActions();
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        settings.width = 320;
        settings.height = 240;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        qrXML story = Parse(kStory);
        app->GetStoryManager().ReadStructure(&story);
        qrXML catalog = Parse(kCatalog);
        ASSERT_TRUE(app->RegisterResources(&catalog));
    }
    // Destroys the application while the GL context, a member that lives as long as the fixture,
    // still exists.
    void TearDown() override { app.reset(); }
    // Makes Hall, the first page of the first chapter, current and then rebuilds the stage from
    // it. SetUp() leaves this out on purpose for the tests: without the call there is no current
    // scene.
    void EnterHall() {
        vylStoryManager& story = app->GetStoryManager();
        story.SetCurrentPage(story.GetChapter(0)->GetPage(0), 0);
        app->RebuildStage();
    }

    // Declared before app, so it is constructed first and destroyed last.
    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(PropDynamicProviderTest, ObjectsAndLayersOfTheCurrentScene) {
    // An empty type name lists objects of all types; "Image" below narrows the list to one.
    vylPropDynamicObjectProvider objects("");
    vylPropDynamicObjectProvider images("Image");
    vylPropDynamicLayerProvider layers;
    // No current scene: nothing at all, and no type texts.
    EXPECT_TRUE(Choices(objects).empty());
    EXPECT_TRUE(Choices(layers).empty());
    EXPECT_EQ(objects.ValueText("Wall"), "");
    EXPECT_EQ(layers.ValueText("Back"), "");

    EnterHall();
    EXPECT_EQ(
        Choices(objects),
        (Pairs{{"(None)", ""}, {"Wall", "Wall"}, {"Door", "Door"}, {"Badge", "Badge"}, {"Lamp", "Lamp"}}));
    // The groups Door and Badge drop out, while the "(None)" entry stays whatever the type filter.
    EXPECT_EQ(Choices(images), (Pairs{{"(None)", ""}, {"Wall", "Wall"}, {"Lamp", "Lamp"}}));
    EXPECT_EQ(Choices(layers), (Pairs{{"(None)", ""}, {"Back", "Back"}, {"HUD", "HUD"}, {"Front", "Front"}}));
    // A second fill starts again.
    EXPECT_EQ(Choices(layers).size(), 4u);

    // Each value is put to both providers. An unknown name such as "Nobody" has no object text but
    // still reads as "Layer", HUD reads as "Global" because it is the imported layer, and the
    // "(None)" label gives an empty text in both.
    const struct {
        const char* value;
        const char* object;
        const char* layer;
    } texts[] = {
        {"Wall", "Image", "Layer"}, {"Door", "Group", "Layer"}, {"HUD", "", "Global"},
        {"Back", "", "Layer"},      {"Nobody", "", "Layer"},    {"(None)", "", ""},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(objects.ValueText(t.value), t.object) << t.value;
        EXPECT_EQ(layers.ValueText(t.value), t.layer) << t.value;
    }
    EXPECT_EQ(objects.Placeholder(), "<Select object>");
    EXPECT_EQ(layers.Placeholder(), "<Select layer>");
    EXPECT_EQ(objects.Kind(), vylPropDynamicProviderBase::kList);
}

TEST_F(PropDynamicProviderTest, AssetsInFoldersMergedByLetterCase) {
    vylPropDynamicAssetTreeProvider textures("Texture");
    const Pairs choices = Choices(textures);
    // The catalog lists by name: "cloud" comes first, so its "backgrounds" is the folder's
    // form; "ground" and "sky", whose folder differs in letter case, are in no folder and not
    // at the root either.
    EXPECT_EQ(Tree(textures), (Pairs{{"backgrounds", "cloud"}, {"", "logo"}}));
    // For textures "(None)" stands for the value "null", whereas the font list below uses an empty
    // value.
    EXPECT_EQ(choices, (Pairs{{"(None)", "null"}, {"cloud", "cloud"}, {"logo", "logo"}}));
    EXPECT_EQ(textures.Kind(), vylPropDynamicProviderBase::kTree);
    // The type text does not depend on the list: "sky" is missing from the tree and still gets
    // one.
    EXPECT_EQ(textures.ValueText("sky"), "Texture");

    vylPropDynamicAssetTreeProvider fonts("Font");
    EXPECT_EQ(Choices(fonts).front(), (std::pair<std::string, std::string>{"(None)", ""}));

    // The second argument is the text shown beside a value. When it is empty, as in the last
    // check, the provider reports that it has no value text.
    vylPropDynamicAssetProvider menus("Texture", "menu");
    EXPECT_EQ(Choices(menus), (Pairs{{"(None)", ""},
                                     {"cloud", "cloud"},
                                     {"ground", "ground"},
                                     {"logo", "logo"},
                                     {"sky", "sky"}})); // flat, every one
    EXPECT_TRUE(menus.HasValueText());
    EXPECT_EQ(menus.ValueText("sky"), "menu");
    EXPECT_FALSE(vylPropDynamicAssetProvider("Texture", "").HasValueText());
}

TEST_F(PropDynamicProviderTest, AudioByClassMask) {
    // Mask 0 lists everything. Bit 2 selects "bgm" and bit 4 "vocal"; 5 is 4 + 1, which adds the
    // "effect" sound "door" to "hello". "ambience" and "wind" appear under every mask here, as
    // neither has a class the masks know. Folders sort with capitals first, so "Voice" precedes
    // "sfx", and root entries come last.
    const struct {
        int mask;
        Pairs tree;
    } cases[] = {
        {0, {{"Music", "ambience"}, {"Music", "theme"}, {"Voice", "hello"}, {"sfx", "door"}, {"", "wind"}}},
        {2, {{"Music", "ambience"}, {"Music", "theme"}, {"", "wind"}}},
        {4, {{"Music", "ambience"}, {"Voice", "hello"}, {"", "wind"}}},
        {5, {{"Music", "ambience"}, {"Voice", "hello"}, {"sfx", "door"}, {"", "wind"}}},
    };
    for (const auto& c : cases) {
        vylPropDynamicAudioProvider audio(c.mask);
        const Pairs choices = Choices(audio);
        EXPECT_EQ(Tree(audio), c.tree) << c.mask;
        // The extra one is the "(None)" entry: mask 2 gives three assets in the tree and four
        // choices.
        ASSERT_EQ(choices.size(), c.tree.size() + 1) << c.mask;
        EXPECT_EQ(choices.front().first, "(None)");
        // "theme" is filtered out under masks 4 and 5, yet its text remains "Audio".
        EXPECT_EQ(audio.ValueText("theme"), "Audio");
    }
}

TEST_F(PropDynamicProviderTest, FontsFromTheCatalogThenTheSystem) {
    vylPropDynamicFontProvider fonts;
    const Pairs choices = Choices(fonts);
    const Pairs tree = Tree(fonts);
    // Fatal, because the next checks index the first two entries.
    ASSERT_GE(tree.size(), 2u);
    EXPECT_EQ(tree[0], (std::pair<std::string, std::string>{"Assets\\Fonts", "Title"}));
    // A font without a filter keeps the trailing separator in its folder, and it follows the fonts
    // of the subfolder although "Body" sorts before "Title".
    EXPECT_EQ(tree[1], (std::pair<std::string, std::string>{"Assets\\", "Body"}));
    // The expected faces come from the running system, so the test holds for any number of
    // installed fonts, including none.
    const std::vector<std::string>& faces = GetSystemFontList();
    ASSERT_EQ(tree.size(), 2 + faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(tree[2 + i], (std::pair<std::string, std::string>{"System\\", faces[i]}));
    EXPECT_EQ(choices.front(), (std::pair<std::string, std::string>{"(Default)", ""}));
    EXPECT_EQ(choices.size(), tree.size() + 1);
    EXPECT_EQ(fonts.ValueText("Title"), "Text");
    // A name that is not a font of the catalog is reported as a system face; whether this one is
    // installed is not checked.
    EXPECT_EQ(fonts.ValueText("DejaVu Sans"), "SystemText");
}

TEST_F(PropDynamicProviderTest, ScriptHandlersPerEventAndFiles) {
    ASSERT_TRUE(BuildScripts(
        {{"a", "event Door.OnMouseClick {}\nevent Lamp.OnMouseClick {}\nevent Door.OnShow {}"}}));
    vylPropDynamicScriptProvider clicks(kScriptOnMouseClick);
    const Pairs choices = Choices(clicks);
    // "(None)" plus Door and Lamp. The order of the two handlers is left open; just the first
    // entry is compared.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0], (std::pair<std::string, std::string>{"(None)", ""}));
    vylPropDynamicScriptProvider shows(kScriptOnShow);
    EXPECT_EQ(Choices(shows), (Pairs{{"(None)", ""}, {"Door", "Door"}}));
    EXPECT_EQ(shows.ValueText("Door"), "script");
    EXPECT_EQ(shows.ValueText("(None)"), "");

    // A file chooser offers no choices of its own and hands back the filter string unchanged.
    vylPropDynamicFileProvider videos("*.avi;*.mp4");
    EXPECT_TRUE(Choices(videos).empty());
    EXPECT_EQ(videos.Kind(), vylPropDynamicProviderBase::kFileChooser);
    EXPECT_EQ(videos.FileFilter(), "*.avi;*.mp4");
    EXPECT_FALSE(videos.HasValueText());
}

// Every choice list of a sheet filled, as the editor fills them when it shows the sheet.
int FillChoiceLists(qrPropertySheet& sheet) {
    int filled = 0;
    for (const qrPropertySection& section : sheet.GetSections()) {
        for (const auto& property : section.properties) {
            // A sheet mixes property kinds. The cast gives null for those that are not dynamic,
            // and these are skipped, as are dynamic ones without a provider.
            auto* dynamic = dynamic_cast<vylPropDynamic*>(property.get());
            if (!dynamic || !dynamic->GetProvider()) continue;
            vylPropDynamicProviderBase* provider = dynamic->GetProvider();
            provider->Populate();
            // The returned texts are discarded, since making the calls is the point; the value
            // text is asked for only where the provider says it has one.
            if (provider->HasValueText()) provider->ValueText(dynamic->GetString());
            provider->Placeholder();
            ++filled;
        }
    }
    return filled;
}

// The editor's sheets of every action, scene-object type, page and screen, built with a scene
// on stage and their choice lists filled (ASan watches).
TEST_F(PropDynamicProviderTest, EverySheetFillsItsChoiceLists) {
    // Entered first so that object and layer lists have a scene to read instead of staying empty.
    EnterHall();
    int filled = 0;
    vylActionRegistry* actions = vylActionRegistry::Instance();
    for (const std::string& key : actions->GetKeys()) {
        SCOPED_TRACE(key);
        std::unique_ptr<vylAction> action(actions->Create(key));
        ASSERT_NE(action, nullptr);
        // Declared after the action, so the sheet and its properties are destroyed while the
        // action they were built from is still alive.
        qrPropertySheet sheet;
        action->BuildPropertySheet(&sheet);
        filled += FillChoiceLists(sheet);
    }
    for (const std::string& type : qrObjectTypeRegistry::Instance().GetKeys()) {
        SCOPED_TRACE(type);
        std::unique_ptr<qrObject> object(qrObjectTypeRegistry::Create(type));
        // Unlike an action key, a registered object type may yield no object, and it is then
        // passed over.
        if (!object) continue;
        qrPropertySheet sheet;
        object->BuildPropertySheet(&sheet);
        filled += FillChoiceLists(sheet);
    }
    vylPage* page = app->GetStoryManager().GetChapter(0)->GetPage(0);
    vylScreenPage screen;
    // Both elements are cast to the common base because a braced list in a range-for needs a
    // single element type.
    for (qrPropertyOwner* owner :
         {static_cast<qrPropertyOwner*>(page), static_cast<qrPropertyOwner*>(&screen)}) {
        qrPropertySheet sheet;
        owner->BuildPropertySheet(&sheet);
        filled += FillChoiceLists(sheet);
    }
    // Keeps the test from passing when no sheet offered a provider at all.
    EXPECT_GT(filled, 0);
}

} // namespace
