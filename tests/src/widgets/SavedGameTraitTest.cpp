// The saved-game traits over a provider kept in memory: the thumbnail of a slot shown, hidden or
// left alone, and following the generated textures; the caption's title, description and date,
// drawn whole in its box; a save refreshing the captions of its own slot only; nothing outside
// play; their XML; and an application shut down with a save screen open.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "app/vylApplication.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrDebug.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/objects/qrImage.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/vylPlayMode.h"
#include "story/vylProjectManager.h"
#include "story/vylScreenPage.h"
#include "text/qrTextBase.h"
#include "widgets/vylTraitGameStateCaption.h"
#include "widgets/vylTraitGameStateThumbnail.h"
#include "widgets/vylTraitRegistry.h"

namespace {

using storytest::Parse;

// Saved games by slot, each with its summary.
class MemoryProvider : public vylGameStateProvider {
public:
    bool HasState(int slot) override { return games.count(slot) != 0; }
    vylGameStateInfo* GetStateInfo(int slot) override {
        const auto found = games.find(slot);
        return found == games.end() ? nullptr : &found->second;
    }
    bool Save(int slot, const std::string& title) override {
        vylGameStateInfo& info = games[slot];
        info.title = title;
        info.stamp = vylDateTime(2010, 8, 18, 9, 5, 30);
        return true;
    }
    bool Load(int) override { return false; }

    std::map<int, vylGameStateInfo> games;
};

class SavedGameTraits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        storytest::RegisterObjectTypes();
        RegisterTransformTraits();
        RegisterStoryTraits();
    }
    SavedGameTraits() {
        auto owned = std::make_unique<MemoryProvider>();
        provider = owned.get();
        app->GetGameStateManager().SetProvider(std::move(owned));
        vylPlayMode = true;
    }
    ~SavedGameTraits() override {
        vylPlayMode = false;
        objects.clear();
        app.reset();
        qrAssetManager::Destroy();
        qrDebug::Destroy();
    }
    qrObject* Make(const std::string& text) {
        qrXML xml = Parse(text);
        objects.emplace_back(qrObjectTypeRegistry::Create(xml.GetName()));
        EXPECT_TRUE(objects.back()->Load(&xml)) << text;
        return objects.back().get();
    }
    qrImage* Thumbnail(int slot, const char* hide) {
        return static_cast<qrImage*>(Make(
            std::string(R"(<Image texture="null" size="8,8" visible="false"><Traits>)") +
            R"(<GameStateThumbnail slot=")" + std::to_string(slot) + "\"" + hide + "/></Traits></Image>"));
    }
    qrTextBase* Caption(int slot, int type, bool hide = false) {
        return static_cast<qrTextBase*>(
            Make(R"(<Text text="?" font-size="12"><Traits><GameStateInfo slot=")" + std::to_string(slot) +
                 R"(" type=")" + std::to_string(type) + (hide ? R"(" hide="true)" : "") +
                 R"("/></Traits></Text>)"));
    }
    test::Pixels Draw(qrObject& object) { return test::DrawOnBlack(device.Device(), object); }
    static qrTexture* AddThumbnail(int slot) {
        return qrAssetManager::Instance()->AddGeneratedTexture("GameStateThumbnail#" + std::to_string(slot),
                                                               new qrTexture());
    }

    test::ScopedWorkDir dir;
    // Text objects make their fonts on the device.
    test::ScopedDevice device;
    std::unique_ptr<vylApplication> app = std::make_unique<vylApplication>();
    MemoryProvider* provider = nullptr;
    std::vector<std::unique_ptr<qrObject>> objects;
};

TEST_F(SavedGameTraits, AThumbnailShowsItsSlotsPictureAndFollowsTheGeneratedTextures) {
    qrTexture* three = AddThumbnail(3);
    qrImage* shown = Thumbnail(3, R"( hide="true")");
    EXPECT_EQ(shown->GetTexture(), three);
    EXPECT_TRUE(shown->IsVisible());

    qrImage* hidden = Thumbnail(4, R"( hide="true")");
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(hidden->GetTexture(), qrAssetManager::GetNullTexture());
    qrImage* kept = Thumbnail(5, "");
    kept->SetVisible(true);
    qrAssetManager::Instance()->NotifyAll(&qrObserver<qrAssetManager>::OnAssetsChanged);
    EXPECT_TRUE(kept->IsVisible()); // without "hide" an empty slot leaves the image as it is
    EXPECT_EQ(kept->GetTexture(), qrAssetManager::GetNullTexture());

    // A game saved into slot 4 later: its picture arrives through the asset manager.
    qrTexture* four = AddThumbnail(4);
    EXPECT_EQ(hidden->GetTexture(), four);
    EXPECT_TRUE(hidden->IsVisible());
    qrAssetManager::Instance()->ClearGeneratedTextures();
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_EQ(shown->GetTexture(), qrAssetManager::GetNullTexture());

    // Outside play the image stays as the author made it.
    vylPlayMode = false;
    qrImage* editing = Thumbnail(6, R"( hide="true")");
    editing->SetVisible(true);
    AddThumbnail(6);
    EXPECT_TRUE(editing->IsVisible());
    EXPECT_NE(editing->GetTexture(),
              qrAssetManager::Instance()->FindGeneratedTexture("GameStateThumbnail#6"));
}

TEST_F(SavedGameTraits, TheirSettingsAreReadAndWrittenAsTheEditorAndTheFilesExpect) {
    struct Case {
        const char* element;
        int slot;
        bool hide;
        const char* saved;
    };
    const Case cases[] = {
        {R"(<GameStateThumbnail slot="-5"/>)", 0, false, "<GameStateThumbnail slot=\"0\"/>\n"},
        {R"(<GameStateThumbnail slot="7" hide="true"/>)", 7, true,
         "<GameStateThumbnail slot=\"7\" hide=\"true\"/>\n"},
        {R"(<GameStateInfo slot="-5" type="2"/>)", 0, false, "<GameStateInfo slot=\"0\" type=\"2\"/>\n"},
        {R"(<GameStateInfo slot="101" hide="true"/>)", 101, true,
         "<GameStateInfo slot=\"101\" type=\"0\" hide=\"true\"/>\n"},
    };
    for (const Case& c : cases) {
        qrXML in = Parse(c.element);
        std::unique_ptr<qrObjectModifier> trait(qrObjectModifierFactory::Instance()->Create(in.GetName()));
        ASSERT_TRUE(trait && trait->Load(&in)) << c.element;
        qrXML out(in.GetName());
        trait->Save(&out, 1);
        EXPECT_EQ(out.ToString(), c.saved);
        if (auto* thumbnail = dynamic_cast<vylTraitGameStateThumbnail*>(trait.get())) {
            EXPECT_EQ(thumbnail->GetSlot(), c.slot);
            EXPECT_EQ(thumbnail->GetHideIfUnavailable(), c.hide);
        } else {
            auto* caption = dynamic_cast<vylTraitGameStateCaption*>(trait.get());
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->GetSlot(), c.slot);
            EXPECT_EQ(caption->GetHideIfUnavailable(), c.hide);
        }
    }
    // Made in the editor they hide by default; read from a file only when it says so.
    EXPECT_TRUE(vylTraitGameStateThumbnail().GetHideIfUnavailable());
    EXPECT_TRUE(vylTraitGameStateCaption().GetHideIfUnavailable());
    qrImage* image = Thumbnail(9, "");
    image->RemoveModifier("GameStateThumbnail");
    image->SetVisible(true);
    auto* fresh = new vylTraitGameStateThumbnail();
    fresh->SetSlot(9);
    image->AddModifier(fresh);
    EXPECT_FALSE(image->IsVisible());
}

TEST_F(SavedGameTraits, ACaptionShowsTheTitleDescriptionOrDateOfItsSlot) {
    provider->Save(2, "At the lantern");
    provider->games[2].description = "Night falls";
    EXPECT_EQ(Caption(2, 0)->GetText(), "At the lantern");
    EXPECT_EQ(Caption(2, 1)->GetText(), "Night falls");
    EXPECT_EQ(Caption(2, 2)->GetText(), "8/18/2010 9:05");
    EXPECT_EQ(Caption(2, 7)->GetText(), "?"); // an unknown display leaves the text

    qrTextBase* empty = Caption(3, 0);
    EXPECT_EQ(empty->GetText(), "");
    EXPECT_TRUE(empty->IsVisible());
    qrTextBase* hidden = Caption(3, 0, true);
    EXPECT_FALSE(hidden->IsVisible());

    // Outside play a caption keeps what the author wrote.
    vylPlayMode = false;
    EXPECT_EQ(Caption(2, 0)->GetText(), "?");
}

// The caption is set while its text loads; it is laid out in the box the author gave, as the
// same title written into the text is.
TEST_F(SavedGameTraits, ACaptionIsDrawnWholeInItsOwnBox) {
    provider->Save(1, "Saved game #1");
    const std::string text = R"(<Text font="DejaVu Sans" font-size="20" position="10,10" size="300,40")";
    qrObject* caption = Make(text + R"(><Traits><GameStateInfo slot="1"/></Traits></Text>)");
    qrObject* written = Make(text + R"( text="Saved game #1"/>)");
    EXPECT_EQ(caption->GetSize(), (qrVector2{300, 40}));
    const test::LitBox whole = test::FindLit(Draw(*written));
    const test::LitBox drawn = test::FindLit(Draw(*caption));
    ASSERT_FALSE(whole.empty);
    EXPECT_EQ(drawn.right, whole.right); // "#1" at the end is drawn
    EXPECT_EQ(drawn.Height(), whole.Height());
}

TEST_F(SavedGameTraits, ASaveRefreshesTheCaptionsOfItsOwnSlotOnly) {
    qrTextBase* two = Caption(2, 0, true);
    qrTextBase* alsoTwo = Caption(2, 2);
    qrTextBase* three = Caption(3, 0);
    EXPECT_FALSE(two->IsVisible());
    provider->Save(3, "Behind the manager's back");

    ASSERT_TRUE(app->GetGameStateManager().SaveState(2, "Stars"));
    EXPECT_EQ(two->GetText(), "Stars");
    EXPECT_TRUE(two->IsVisible());
    EXPECT_EQ(alsoTwo->GetText(), "8/18/2010 9:05");
    EXPECT_EQ(three->GetText(), ""); // not told: slot 3 was not saved through the manager

    // A caption taken off no longer listens.
    two->RemoveModifier("GameStateInfo");
    ASSERT_TRUE(app->GetGameStateManager().SaveState(2, "Again"));
    EXPECT_EQ(two->GetText(), "Stars");
    EXPECT_EQ(alsoTwo->GetText(), "8/18/2010 9:05");
}

const char* const kProject = R"(<Project type="Vyloria Visual Novel" name="Saves">
  <Settings canvas-size="800,600"/>
</Project>)";

const char* const kStory = R"(<Story>
  <Chapter name="One">
    <Page name="Hall" uid="11"><Action type="t-block" ticks="100000"/></Page>
  </Chapter>
  <Screens><Screen name="Saves" uid="60"><Scene><Layer>
    <Image name="thumbnail" texture="null" size="8,8"><Traits><GameStateThumbnail slot="1" hide="true"/></Traits></Image>
    <Text name="date" font-size="12"><Traits><GameStateInfo slot="1" type="2"/></Traits></Text>
  </Layer></Scene></Screen></Screens>
</Story>)";

class SavedGameScreen : public ScriptEngineFixture {
protected:
    static qrObject* Find(qrObject* object, const std::string& name) {
        if (!object || object->GetName() == name) return object;
        for (qrObject* child : object->GetChildren())
            if (qrObject* found = Find(child, name)) return found;
        return nullptr;
    }
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    test::ScopedGLContext context;
};

// The screen's objects go with the story, which the application keeps until its very end: they
// must not reach for the saved-game manager, which has gone before.
TEST_F(SavedGameScreen, AnApplicationShutDownWithASaveScreenOpenLeavesCleanly) {
    ASSERT_TRUE(context.Ok());
    test::RegisterTestActions();
    auto app = std::make_unique<vylApplication>();
    ASSERT_TRUE(app->Init(nullptr, qrDisplaySettings(), false, false));
    qrXML project = Parse(kProject);
    ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
    qrXML story = Parse(kStory);
    vylStoryManager& manager = app->GetStoryManager();
    manager.ReadStructure(&story);
    manager.SetCurrentPage(manager.ResolveDestination(11), 0);
    app->GetGameStateManager().SetProvider(std::make_unique<MemoryProvider>());
    ASSERT_TRUE(app->StartPlay());
    ASSERT_TRUE(app->GetGameStateManager().SaveState(1, "Before"));
    manager.OpenScreen(static_cast<vylScreenPage*>(manager.ResolveDestination(60)));
    app->Tick();
    const vylOpenScreen* top = manager.GetTopScreen();
    ASSERT_NE(top, nullptr);
    qrObject* date = Find(top->root, "date");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(static_cast<qrTextBase*>(date)->GetText(), "8/18/2010 9:05");
    app.reset();
}

} // namespace
