// The story player started once per process, for the fuzz targets that play stories: the story
// application on the offscreen device (EGL, no display) with the archived-asset provider and
// the save-file provider, wired as the player wires them. It plays silently, as the player
// does without a sound device: decoding the same music again teaches a fuzzer nothing. Content
// is loaded as the player loads an archive (project, catalog, scripts built), each in place of
// the one before, whose assets and scripts it never sees; the script engine is made once. A
// target puts the story back between inputs by ending it, which returns its whole structure to
// what it was when play started, and playing it again, or loads a new story; a new application
// for every input would cost many times more. Time runs on the settable clock; saved games go
// to kSaveFolder in the working folder.
#pragma once

#include <memory>
#include <string>

class vylApplication;
class vylWxGameStateProvider;
namespace d3d9 {
class EglContextProvider;
}

namespace fuzz {

class StoryHarness {
public:
    static constexpr const char* kSaveFolder = "Save/";

    // The harness of the process, made on the first call; null when the device cannot start
    // (the reason is printed).
    static StoryHarness* Get();

    // A content archive's bytes, loaded as the player loads one, replacing the content before;
    // false when the archive or its index is refused.
    bool Load(const std::string& archive);
    // Plays the story from its first page (ending the one that plays); false without content
    // or a page.
    bool Play();
    // `frames` updates of a thirtieth of a second each, then one frame drawn.
    void Run(int frames);
    // Ends the story (nothing when none plays).
    void Stop();

    vylApplication& Application();
    vylWxGameStateProvider& Saves();

    ~StoryHarness();
    StoryHarness(const StoryHarness&) = delete;
    StoryHarness& operator=(const StoryHarness&) = delete;

private:
    class Player;
    StoryHarness();
    bool Start();

    // The context first: the application's device is made on it and goes before it.
    std::unique_ptr<d3d9::EglContextProvider> context_;
    std::unique_ptr<Player> player_;
};

} // namespace fuzz
