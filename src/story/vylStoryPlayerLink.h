// What the story structure, its objects and the cast ask of the story player: whether a story
// is playing, the page that was current before, and the action runner that screens push their
// actions onto. The story player answers through this interface and installs itself as the
// current one while it exists; without a player no story is playing.
#pragma once

class vylActionRunner;
class vylPage;

class vylStoryPlayerLink {
public:
    virtual ~vylStoryPlayerLink() = default;

    // True between the start and the end of a story.
    virtual bool IsRunning() const = 0;
    // The page that was current before the current one; null when none.
    virtual vylPage* GetPreviousPage() const = 0;
    virtual vylActionRunner* GetActionRunner() = 0;

    // The installed player, or null.
    static vylStoryPlayerLink* Current() { return current_; }
    // Null uninstalls. The player uninstalls itself before it goes.
    static void SetCurrent(vylStoryPlayerLink* link) { current_ = link; }
    static bool IsStoryRunning() { return current_ && current_->IsRunning(); }

private:
    static inline vylStoryPlayerLink* current_ = nullptr;
};
