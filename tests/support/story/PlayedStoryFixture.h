// A story played through the story application as the player plays it, offscreen at 800 x 600:
// the tests' actions registered, the test project and the story's structure read, its scripts
// built by an engine that reads the pointer through the stage, as the application's own does,
// and the story started at its first page, with saved games kept by the real provider in
// the scratch folder when a test asks. What the tests of the stage, of what scripts reach and
// of the texts on stage share. Leans on the script engine fixture and the offscreen device.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "GraphicsFixture.h"
#include "ScriptEngineFixture.h"
#include "app/vylApplication.h"
#include "story/vylStoryManager.h"

// What a test adds to the story's start.
struct PlayedStorySetup {
    // Run once the project is read, before the story's structure (assets, lowered bounds).
    std::function<void()> beforeStory;
    // The real saved-game provider, over "Save/" of the scratch folder.
    bool saves = false;
};

class PlayedStoryFixture : public ScriptEngineFixture {
protected:
    using Setup = PlayedStorySetup;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the story anew: an application played before goes first, with its script engine.
    void PlayStory(const std::string& structure, const std::string& scripts, const Setup& setup = {});
    void Frame();
    void Frames(int count);
    // A statement, then the frame that carries out the story commands it queued.
    void Step(const std::string& statement);
    // An action element of the story's ("Action" with its type, or the type's own element) run on
    // the current scene: the top screen's, else the page's.
    static void Execute(const std::string& element);
    vylStoryManager& Story() const { return app->GetStoryManager(); }
    bool Playing() const { return app->GetStoryPlayer().IsRunning(); }

    test::ScopedGLContext context;
    std::unique_ptr<vylApplication> app;
};
