// The sample story played as the player plays it, on the offscreen device: loaded from its
// archive through the content loader, started, and read to its end with clicks. Every page
// shows its paragraphs in the dialogue box with the speaker's name, the waiting mark appears
// when a paragraph is fully shown, a click changes what the text box shows, and the last page
// lists its paragraphs in the story log. Where a test only waits for the story to get somewhere
// (a paragraph typed, a page turned), it lets the player's clock run 100 ms a frame, or holds
// the skip key, instead of drawing every 16 ms of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "actions/vylActDialogue.h"
#include "actions/vylActTransformCamera.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylContentReceiver.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "platform/win32/TickCount.h"
#include "render/qrDirectXDevice.h"
#include "story/vylActionRegistry.h"
#include "story/vylChapter.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "text/qrTextBase.h"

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
        // The title screen opens over the first page; "Start", in the middle, closes it.
        Wait(640);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 0, 0);
        Click();
        Wait(640);
        EXPECT_EQ(app->GetStoryManager().GetCurrentScreen(), nullptr);
    }
    void TearDown() override {
        app.reset();
        win32::UseRealTickCount();
    }

    void Frames(int count, int milliseconds = 16) {
        for (int i = 0; i < count && Player().IsRunning(); ++i) {
            win32::AdvanceTickCount(milliseconds);
            app->Tick();
        }
    }
    // The story's time passing in frames of kWaitStep.
    static constexpr int kWaitStep = 100;
    void Wait(int milliseconds) { Frames((milliseconds + kWaitStep - 1) / kWaitStep, kWaitStep); }
    // The reader's skip key pressed (again, as the keyboard repeats it: a page change forgets
    // it) or let go. Held, the story runs at the skip speed and passes every paragraph as soon
    // as it is shown.
    static void HoldSkipKey(bool held) {
        qrInputManager::Instance()->DispatchEvent(held ? qrInputManager::kKeyDown : qrInputManager::kKeyUp,
                                                  vylProjectManager::Instance()->GetPlayerSettings().skipKey,
                                                  0);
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
    // Waits (on frames) until the paragraph is shown whole, at most 9.6 s of the story's time;
    // a choice menu on the way is answered with its first option.
    bool ReadParagraph() {
        for (int i = 0; i < 9600 / kWaitStep && Player().IsRunning(); ++i) {
            if (Player().IsWaiting()) return true;
            if (vylChoiceMenuManager::Exists() && vylChoiceMenuManager::Instance()->GetOpenMenu())
                ChooseFirst();
            Frames(1, kWaitStep);
        }
        return false;
    }
    // A click on the first button of the sample's two-option menu (stage 400, 267), the pointer
    // then back in the middle.
    void ChooseFirst() {
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 0, -33);
        Frames(1);
        Click();
        Frames(1);
        qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 0, 0);
    }

    // Reads on (a click whenever the story waits for one) until the current action has the key,
    // at most 48 s of the story's time.
    bool ReadOnTo(const std::string& key) {
        for (int i = 0; i < 48000 / kWaitStep && Player().IsRunning(); ++i) {
            const vylAction* current = Player().GetActionRunner()->GetCurrentAction();
            if (current && current->GetKey() == key) return true;
            if (vylChoiceMenuManager::Exists() && vylChoiceMenuManager::Instance()->GetOpenMenu())
                ChooseFirst();
            if (Player().IsWaiting()) Click();
            Frames(1, kWaitStep);
        }
        return false;
    }
    qrObject* Layer(const std::string& name) {
        const vylSceneLayer* layer = app->GetStoryManager().GetCurrentScene()->GetLayer(name);
        return layer ? layer->GetRoot() : nullptr;
    }
    // The frame as the reader sees it; kept as a picture in the folder VYL_TEST_SHOTS names,
    // when it names one.
    static test::Pixels Shot(const std::string& name) {
        test::Pixels pixels = test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
        if (const char* folder = std::getenv("VYL_TEST_SHOTS"))
            test::WriteFile(std::string(folder) + "/" + name + ".png",
                            test::EncodePng(pixels.width, pixels.height, pixels.argb));
        return pixels;
    }

    test::ScopedWorkDir dir;
    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};

// How many of every other pixel of the rectangle differ between two frames.
int Changed(const test::Pixels& a, const test::Pixels& b, unsigned x0, unsigned y0, unsigned x1,
            unsigned y1) {
    int changed = 0;
    for (unsigned y = y0; y < y1; y += 2)
        for (unsigned x = x0; x < x1; x += 2)
            changed += a.At(x, y) != b.At(x, y);
    return changed;
}

TEST_F(SampleDialogue, EveryPageSpeaksAndTheStoryWaitsForEachClick) {
    struct Paragraph {
        std::string page, speaker;
    };
    std::vector<Paragraph> read;
    for (int guard = 0; guard < 60 && Player().IsRunning(); ++guard) {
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
    EXPECT_EQ(pages, (std::vector<std::string>{"Arrival", "The fork", "The lantern", "The path", "The spark",
                                               "Nightfall", "The sky", "Stars"}));
    EXPECT_TRUE(narration);
    EXPECT_TRUE(mira);
    // The stranger speaks under the new name once renamed.
    std::vector<std::string> stranger;
    for (const Paragraph& p : read)
        if (p.speaker.find("Stranger") != std::string::npos || p.speaker.find("Wren") != std::string::npos)
            stranger.push_back(p.speaker.find("Wren") != std::string::npos ? "Wren" : "Stranger");
    EXPECT_EQ(stranger, (std::vector<std::string>{"Stranger", "Wren", "Wren"}));
}

TEST_F(SampleDialogue, TheLastPageListsItsParagraphsInTheStoryLog) {
    // Skipped through to the last page, the menu on the way answered.
    vylStoryManager& story = app->GetStoryManager();
    for (int guard = 0; guard < 600 && Player().IsRunning(); ++guard) {
        if (story.GetCurrentPage() && story.GetCurrentPage()->GetName() == "Stars") break;
        if (vylChoiceMenuManager::Exists() && vylChoiceMenuManager::Instance()->GetOpenMenu()) ChooseFirst();
        HoldSkipKey(true);
        Frames(1, kWaitStep);
    }
    HoldSkipKey(false);
    ASSERT_EQ(story.GetCurrentPage()->GetName(), "Stars");
    ASSERT_TRUE(ReadParagraph());
    Click();
    ASSERT_TRUE(ReadParagraph());
    const std::string log = Shown("log");
    EXPECT_NE(log.find("Night falls."), std::string::npos) << log;
    EXPECT_NE(log.find("Mira: Everything we said"), std::string::npos) << log;
}

} // namespace

TEST_F(SampleDialogue, TheViewClosesInOnMiraAndThePurseFadesIn) {
    // Mira has faded in; the view is about to move.
    ASSERT_TRUE(ReadOnTo("camera"));
    const test::Pixels before = Shot("camera-before");
    ASSERT_TRUE(ReadOnTo("say"));
    Frames(1);
    const test::Pixels after = Shot("camera-after");
    // The landscape and the characters moved together; the dialogue box stayed.
    const auto end = vylActTransformCamera::ComputeEndState({800, 600}, {140, -80}, 1.6f, 0.0f);
    for (const char* name : {"Landscape", "Characters"}) {
        EXPECT_EQ(Layer(name)->GetPosition(), end.position) << name;
        EXPECT_FLOAT_EQ(Layer(name)->GetScale(), 1.6f) << name;
    }
    EXPECT_EQ(Layer("Interface")->GetPosition(), (qrVector2{400, 300}));
    EXPECT_GT(Changed(before, after, 0, 0, 800, 440), 20000); // most of the stage above the box

    // The purse's layer fades in over 0.6 seconds on the next page.
    for (int guard = 0; guard < 20; ++guard) {
        ASSERT_TRUE(ReadOnTo("showhidelayer"));
        if (!Layer("Purse")->IsVisible()) break;
        Frames(1);
    }
    ASSERT_NE(Layer("Purse"), nullptr);
    EXPECT_FALSE(Layer("Purse")->IsVisible());
    Frames(19); // about half the fade
    const test::Pixels half = Shot("purse-half");
    EXPECT_TRUE(Layer("Purse")->IsVisible());
    EXPECT_NEAR(Layer("Purse")->GetOpacity(), 0.5f, 0.1f);
    ASSERT_TRUE(ReadOnTo("say"));
    Frames(1);
    const test::Pixels full = Shot("purse-full");
    EXPECT_FLOAT_EQ(Layer("Purse")->GetOpacity(), 1.0f);
    EXPECT_GT(Changed(half, full, 20, 16, 220, 60), 100); // the purse panel grew stronger
}
