// The sample story played as the player plays it, on the offscreen device: loaded from its
// archive through the content loader, started, and read to its end with clicks. Every page
// shows its paragraphs in the dialogue box with the speaker's name, the waiting mark appears
// when a paragraph is fully shown, a click changes what the text box shows, and the last page
// lists its paragraphs in the story log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "actions/vylActDialogue.h"
#include "actions/vylActionRegistry.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "story/vylApplication.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "text/qrTextBase.h"
#include "vylArchivedAssetProvider.h"
#include "vylContentLoader.h"
#include "vylContentReceiver.h"

namespace {

// Hands the index to the application as the host does.
class Receiver : public vylContentReceiver {
public:
    explicit Receiver(vylApplication& app) : app_(app) {}
    void ClearContent() override {}
    void ReadProject(qrXML& root) override {
        EXPECT_TRUE(vylProjectManager::Instance()->Load(&root));
        if (!root.EnterChild("Story")) return;
        app_.GetStoryManager().ReadStructure(&root);
        root.LeaveChild();
    }
    void ReadResources(qrXML& resources) override { EXPECT_TRUE(app_.RegisterResources(&resources)); }
    void FinishContent(qrXML&) override {
        vylStoryManager& story = app_.GetStoryManager();
        story.SetCurrentPage(story.GetChapter(0)->GetPage(0), 0);
    }

private:
    vylApplication& app_;
};

class SampleDialogue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.Ok());
        win32::UseManualTickCount(1000);
        app = std::make_unique<vylApplication>();
        qrDisplaySettings settings;
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        auto* provider = new vylArchivedAssetProvider();
        qrAssetManager::Instance()->SetExternalProvider(provider);
        Receiver receiver(*app);
        vylContentLoader loader(*provider, receiver);
        ASSERT_TRUE(loader.LoadFile(VYL_SAMPLE_ARCHIVE));
        app->FitStageToScreen();
        ASSERT_TRUE(app->StartPlay());
    }
    void TearDown() override {
        app.reset();
        win32::UseRealTickCount();
    }

    void Frames(int count) {
        for (int i = 0; i < count && Player().IsRunning(); ++i) {
            win32::AdvanceTickCount(16);
            app->Tick();
        }
    }
    static void Click() {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftDown, 0, 0);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kLeftUp, 0, 0);
    }
    vylStoryPlayer& Player() { return app->GetStoryPlayer(); }
    qrObject* Live(const std::string& name) {
        const vylScene* scene = app->GetStoryManager().GetCurrentScene();
        const vylObject* object = scene ? scene->FindObject(name) : nullptr;
        return object ? object->GetInstance() : nullptr;
    }
    std::string Shown(const std::string& name) {
        const auto* text = dynamic_cast<const qrTextBase*>(Live(name));
        return text ? text->GetText() : "<none>";
    }
    // Waits (on frames) until the paragraph is shown whole.
    bool ReadParagraph() {
        for (int i = 0; i < 600 && Player().IsRunning(); ++i) {
            if (Player().IsWaiting()) return true;
            Frames(1);
        }
        return false;
    }

    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

TEST_F(SampleDialogue, EveryPageSpeaksAndTheStoryWaitsForEachClick) {
    struct Paragraph {
        std::string page, speaker;
    };
    std::vector<Paragraph> read;
    for (int guard = 0; guard < 40 && Player().IsRunning(); ++guard) {
        if (!ReadParagraph()) break;
        const vylPage* page = app->GetStoryManager().GetCurrentPage();
        ASSERT_NE(page, nullptr);
        if (!dynamic_cast<vylActDialogue*>(Player().GetActionRunner()->GetCurrentAction())) {
            Click(); // a pause the reader may pass
            Frames(1);
            continue;
        }
        read.push_back({page->GetName(), Shown("speaker")});
        Frames(1); // the mark follows the waiting flag from the next frame on
        EXPECT_TRUE(Live("continue")->IsVisible()) << page->GetName();
        EXPECT_TRUE(Live("line")->IsVisible());
        EXPECT_NE(Shown("line"), "");
        // The text box before and after the click that ends the paragraph.
        const test::Pixels before = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
        Click();
        win32::AdvanceTickCount(16);
        app->Tick(); // also when that was the story's last paragraph
        const test::Pixels after = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
        int changed = 0;
        for (unsigned y = 456; y < 576; y += 2)
            for (unsigned x = 44; x < 756; x += 2)
                changed += before.At(x, y) != after.At(x, y);
        EXPECT_GT(changed, 0) << "the text box did not change on page " << page->GetName() << " after "
                              << read.back().speaker;
    }
    EXPECT_FALSE(Player().IsRunning()); // read to its end

    // Every page spoke, narration and Mira both.
    std::vector<std::string> pages;
    bool narration = false, mira = false;
    for (const Paragraph& p : read) {
        if (pages.empty() || pages.back() != p.page) pages.push_back(p.page);
        narration |= p.speaker.empty();
        mira |= p.speaker.find("Mira") != std::string::npos;
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"Arrival", "The lantern", "Stars"}));
    EXPECT_TRUE(narration);
    EXPECT_TRUE(mira);
}

TEST_F(SampleDialogue, TheLastPageListsItsParagraphsInTheStoryLog) {
    vylStoryManager& story = app->GetStoryManager();
    for (int guard = 0; guard < 40 && Player().IsRunning(); ++guard) {
        if (story.GetCurrentPage() && story.GetCurrentPage()->GetName() == "Stars") break;
        ASSERT_TRUE(ReadParagraph());
        Click();
        Click();
        Frames(1);
    }
    ASSERT_EQ(story.GetCurrentPage()->GetName(), "Stars");
    ASSERT_TRUE(ReadParagraph());
    Click();
    ASSERT_TRUE(ReadParagraph());
    const std::string log = Shown("log");
    EXPECT_NE(log.find("Night falls."), std::string::npos) << log;
    EXPECT_NE(log.find("Mira: Everything we said"), std::string::npos) << log;
}

} // namespace
