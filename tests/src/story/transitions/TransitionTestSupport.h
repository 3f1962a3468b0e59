// The fixture of the page-transition tests that play a story: a story application on the
// offscreen device (800 x 600, the canvas's size) whose story has a red page "Hall" and a
// blue page "Yard" entered through the transition each test gives, with the story's scripts
// and the tests' actions; and helpers to run frames and read them back.
#pragma once

#include <memory>
#include <string>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "StoryTestSupport.h"
#include "TestActions.h"
#include "app/vylApplication.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "story/transitions/vylTransitionRenderer.h"
#include "story/vylAudioManager.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"

namespace transitiontest {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

class StoryFixture : public ScriptEngineFixture {
protected:
    static void SetUpTestSuite() { storytest::RegisterObjectTypes(); }
    void SetUp() override { ASSERT_TRUE(context.Ok()); }
    void TearDown() override { app.reset(); }

    // The application with the story whose "Yard" page holds `transition` (a "Transition"
    // element, or nothing), each page holding its extra objects too, and the scripts; play
    // started on "Hall".
    void Start(const std::string& transition, const std::string& scripts = "",
               const std::string& hallObjects = "", const std::string& yardObjects = "") {
        app = std::make_unique<vylApplication>();
        // Again for every application: the end of the one before took the script engine and
        // the action registry with it.
        InstallEngine();
        test::RegisterTestActions();
        qrDisplaySettings settings;
        settings.width = 800;
        settings.height = 600;
        settings.clearColor = qrColor(0.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(app->Init(nullptr, settings, false, false));
        app->SetResolution(800, 600);
        qrXML project = storytest::Parse(R"(<Project type="Vyloria Visual Novel" name="Test">
            <Settings canvas-size="800,600"/></Project>)");
        ASSERT_TRUE(vylProjectManager::Instance()->Load(&project));
        qrXML story = storytest::Parse(R"(<Story><Chapter name="One">
            <Page name="Hall" uid="11" color="#FF0000">
              <Scene><Layer name="Main"><Group name="Door" size="10,10"/>)" +
                                       hallObjects + R"(</Layer></Scene>
              <Action type="t-block" id="hall" ticks="100000"/></Page>
            <Page name="Yard" uid="12" color="#0000FF">)" +
                                       transition + R"(
              <Scene><Layer name="Court"><Group name="Gate" size="10,10"/>)" +
                                       yardObjects + R"(</Layer></Scene>
              <Action type="t-block" id="yard" ticks="100000"/></Page>
            </Chapter></Story>)");
        Story().ReadStructure(&story);
        Story().SetCurrentPage(Story().GetChapter(0)->GetPage(0), 0);
        if (!resources.empty()) {
            qrXML catalog = storytest::Parse("<Resources>" + resources + "</Resources>");
            ASSERT_TRUE(app->RegisterResources(&catalog));
        }
        app->FitStageToScreen();
        if (!scripts.empty()) {
            ASSERT_TRUE(BuildScripts({{"story", scripts}}));
        }
        ASSERT_TRUE(app->StartPlay());
    }
    void GoToYard() { app->GetStoryPlayer().GotoPage(Story().ResolveDestination(12), true); }
    vylStoryManager& Story() { return app->GetStoryManager(); }
    vylTransitionRenderer& Renderer() {
        return *static_cast<vylTransitionRenderer*>(app->GetTransitionRenderer());
    }
    vylPage* Yard() { return Story().GetChapter(0)->GetPage(1); }
    // One frame drawn (no update) and read back from the back buffer.
    test::Pixels Frame() {
        app->Render();
        return test::ReadRenderTarget(qrDirectXDevice::Instance()->GetDevice());
    }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
    // Asset definitions catalogued before play starts (their files in the working folder).
    std::string resources;
};

} // namespace transitiontest
