// Stories played without a window (on the offscreen device): a story structure read from text, the story
// player with the project's default settings, the stage built for each page the player enters (as the story
// application builds it), the story's traits, frames, clicks and keys; and "t-note", a test action that notes
// its "id" when it runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "ScopedStoryServices.h"
#include "TestSupport.h"
#include "scene/qrObject.h"
#include "story/vylAction.h"
#include "story/vylActionTexts.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace test {

class NoteAction : public vylActionTexts<NoteAction> {
public:
    static constexpr const char* kKey = "t-note";
    static constexpr const char* kDisplayName = "Note";
    static constexpr const char* kDescription = "Notes its id";
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    static std::vector<std::string>& Notes();
    std::string id;
};

class StoryFixture : public ::testing::Test, public qrObserver<vylStoryPlayer> {
protected:
    StoryFixture();
    ~StoryFixture() override;

    // The story replaces the structure; the project's settings come from `settings` (the
    // attributes of its "Settings" element).
    void Read(const std::string& story, const std::string& settings = "");
    // Plays from the first page of the first chapter, its stage built.
    void Start();
    // One frame: the stage, then the player, as the story application runs them; then the
    // checks of the stacks the story plays on.
    void Frame(float dt = 0.02f);
    void Frames(int count, float dt = 0.02f);
    // A left-button release.
    static void Click();
    static void KeyDown(int key);
    static void KeyUp(int key);

    void OnPageEntered(vylPage* page) override;

    // The live object of that name in the current scene; null when none.
    qrObject* Live(const std::string& name) const;
    // The current action of the runner, or null.
    vylAction* Current() const;
    // The notes since the last call.
    static std::vector<std::string> TakeNotes();

    // First, so it goes last: after the story, its player and the device.
    ScopedStoryServices services;
    ScopedWorkDir dir;
    // Text objects make their fonts on the device.
    ScopedDevice device;
    LogCapture log;
    vylStoryManager story;
    std::unique_ptr<vylStoryPlayer> player;
    qrObject stage;
};

} // namespace test
