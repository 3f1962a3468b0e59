// Plays a story: starts on a page, runs the current page's actions through the action runner,
// turns the reader's clicks and keys into skips and into page and story ("Novel") script
// events, moves from page to page (a page entered again starts as it did the first time, from
// the snapshot taken when it was entered), ends the story (the whole structure back to its
// state at the start), and carries out the commands that scripts queue for the end of its
// update. Observers hear of the start, each page left and entered, and the end.
//
// The player is the story's current vylStoryPlayerLink while it exists, and keeps the
// graveyard: what a page change replaces while an action, a script or a handler is still
// running goes there and is deleted at the end of the update.
//
// Also the project's player settings at work: the step key (a skip), the skip key (the
// runner's time times the skip speed, and a skip every frame while an action waits for it)
// and F9 (a tenth of the speed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "core/qrObservable.h"
#include "input/qrKeyboardListener.h"
#include "input/qrMouseListener.h"
#include "script/vylAngelScriptEvent.h"
#include "story/vylActionRunner.h"
#include "story/vylGraveyard.h"
#include "story/vylStoryCommand.h"
#include "story/vylStoryLog.h"
#include "story/vylStoryPlayerLink.h"
#include "story/vylStoryPosition.h"

class qrScriptContext;
class qrXML;
class vylPage;
class vylPageThread;
class vylPlayerSettings;
class vylStoryManager;
class vylStoryPlayer;

template <>
class qrObserver<vylStoryPlayer> {
public:
    virtual ~qrObserver() = default;
    virtual void OnStoryStarted() {}
    // The page being left (null for none); the new page is not current yet.
    virtual void OnPageLeaving(vylPage* oldPage) { (void)oldPage; }
    virtual void OnPageEntered(vylPage* page) { (void)page; }
    virtual void OnStoryEnded() {}
};

class vylStoryPlayer : public qrMouseListener,
                       public qrKeyboardListener,
                       public qrObservable<vylStoryPlayer>,
                       public vylStoryPlayerLink {
public:
    // The slow key (F9 in the host's key codes): a tenth of the speed while held.
    static constexpr std::int32_t kSlowKey = 348;
    static constexpr float kSlowSpeed = 0.1f;

    // Listens to the mouse and the keyboard, becomes the current player, and has the story's
    // cast hear it (the story outlives its player).
    explicit vylStoryPlayer(vylStoryManager& story);
    // Stops listening and is no longer the current player.
    ~vylStoryPlayer() override;
    vylStoryPlayer(const vylStoryPlayer&) = delete;
    vylStoryPlayer& operator=(const vylStoryPlayer&) = delete;

    // The installed player, or null.
    static vylStoryPlayer* Current();

    // Keys, whether they work, and the skip speed (a negative one counts as 0).
    void ApplySettings(const vylPlayerSettings& settings);
    // Ignored while running and for null. Does not fire the page's OnEnter (the story
    // application does that once the stage is built).
    void StartStory(vylPage* page);
    // Leaves the current page (its objects' OnDestroy and its OnExit with fireEvents; then it
    // reads itself back from its snapshot) and enters the page. Nothing for null, for a screen
    // that is open (said in the log) or while no story runs.
    void GotoPage(vylPage* page, bool fireEvents);
    // Clears the runner, drops the queued commands, closes the choice menu, puts the structure
    // back as it was at the start, stops sound and video, and tells the observers. Nothing
    // while no story runs.
    void EndStory();
    // One frame; nothing while no story runs. Empties the graveyard at its end.
    void Update(float dt);

    // Carried out at the end of this (or, when queued while commands are carried out, the
    // next) update. A change to a page (not the next page or chapter) drops the page changes
    // still waiting.
    void QueueCommand(vylStoryCommand command);
    // What a queued load calls: a load rebuilds the page and its scripts, so it never runs
    // under a script. Commands queued behind a load are dropped.
    void SetStateLoader(std::function<void(int slot)> loader) { stateLoader_ = std::move(loader); }
    // Carries out the commands queued so far in order; those queued meanwhile wait for the next
    // call, and the rest are dropped once the story ends.
    void ProcessCommands();
    // The page a jump code (or page uid) leads to; the next page also crosses into the next
    // chapter, as the story's own flow does. Null when none.
    vylPage* ResolveJump(std::int32_t code) const;

    // False for an empty name or when no running list holds the label.
    bool GotoLabel(const std::string& name);
    // The page's list moves past its current action and the thread runs on top of it; false
    // while no story runs, for null or for a thread without actions.
    bool PlayThread(vylPageThread* thread);

    // The six "Novel" input events, and a context when one binds.
    void BindScriptEvents();
    void UnbindScriptEvents();
    // The story structure back at the position play started from.
    void RestoreStartPosition();
    // QR_ASSERTs the invariants of the stacks the story plays on: the structure's open
    // screens, the runner's contexts and the project's game-memory scopes. The story
    // application runs it after every frame of a sanitizer build.
    void Validate() const;

    // Input: recorded for the next update; a left release and the step key skip at once.
    void OnMouseDown(qrMouseEvent& event) override;
    void OnMouseUp(qrMouseEvent& event) override;
    void OnMouseMove(qrMouseEvent& event) override;
    void OnRightDown(qrMouseEvent& event) override;
    void OnRightUp(qrMouseEvent& event) override;
    void OnMiddleDown(qrMouseEvent& event) override;
    void OnMiddleUp(qrMouseEvent& event) override;
    void OnMouseWheel(qrMouseEvent& event) override;
    void OnKeyDown(std::int32_t key) override;
    void OnKeyUp(std::int32_t key) override;

    // vylStoryPlayerLink
    bool IsRunning() const override { return running_; }
    // Moves with every page change, start and end of the story: what was worked out of the
    // current pages before stays true while it stands.
    std::uint64_t GetPageChanges() const { return pageChanges_; }
    vylPage* GetPreviousPage() const override { return previousPage_; }
    vylActionRunner* GetActionRunner() override { return &runner_; }

    // Set by actions that the held skip key may pass; cleared when they complete and on every
    // start, page change and end.
    bool IsWaiting() const { return waiting_; }
    void SetWaiting(bool waiting) { waiting_ = waiting; }
    float GetSpeed() const { return speed_; }
    bool IsSkipHeld() const { return skipHeld_; }
    bool IsSlowHeld() const { return slowHeld_; }
    float GetSkipSpeed() const { return skipSpeed_; }
    bool AreKeysEnabled() const { return keysEnabled_; }
    vylPage* GetCurrentPage() const { return currentPage_; }
    vylPage* GetNextPage() const { return nextPage_; }
    vylStoryLog& GetStoryLog() { return storyLog_; }
    vylStoryManager& GetStory() { return story_; }
    const std::list<vylStoryCommand>& GetCommands() const { return commands_; }
    const vylStoryPosition& GetStartPosition() const { return startPosition_; }
    qrScriptContext* GetScriptContext() const { return context_.get(); }
    vylGraveyard& GetGraveyard() { return graveyard_; }

private:
    // The "Novel" events, in binding order.
    enum NovelEvent {
        kKeyDown,
        kKeyUp,
        kMouseClick,
        kMouseMove,
        kMouseRelease,
        kMouseWheel,
        kNovelEventCount
    };
    static const unsigned kNovelEventIds[kNovelEventCount];

    void Frame(float dt);
    // False when the story stopped in the events.
    bool FireMouseEvents();
    bool FireKeyEvents();
    // Runs the bound "Novel" event with the arguments set; false when the story stopped.
    template <class SetArguments>
    bool FireNovelEvent(NovelEvent which, SetArguments setArguments);
    void ClearPendingInput();
    // The page's state as it is now, kept to restore it when it is left.
    void TakePageSnapshot(vylPage* page);
    void StopMedia();
    void ResetCamera();

    // First: it closes last, after the runner and the log gave up what they bury.
    vylGraveyard graveyard_;
    std::function<void(int slot)> stateLoader_;
    vylStoryManager& story_;
    bool running_ = false;
    bool skipHeld_ = false;
    bool slowHeld_ = false;
    bool waiting_ = false;
    float speed_ = 1.0f;
    bool pendingMove_ = false;
    bool pendingDown_ = false;
    bool pendingUp_ = false;
    bool pendingWheel_ = false;
    std::uint8_t downButton_ = 0; // 1 left, 2 middle, 3 right
    std::uint8_t upButton_ = 0;
    std::int32_t wheelSteps_ = 0;
    bool pendingKeyDown_ = false;
    bool pendingKeyUp_ = false;
    std::int32_t keyDownCode_ = 0;
    std::int32_t keyUpCode_ = 0;
    std::int32_t skipKey_ = 308;
    std::int32_t stepKey_ = 32;
    bool keysEnabled_ = false;
    float skipSpeed_ = 8.0f;
    std::int32_t skipMode_ = 0;
    vylActionRunner runner_;
    vylPage* currentPage_ = nullptr;
    vylPage* nextPage_ = nullptr;
    vylPage* previousPage_ = nullptr;
    std::unique_ptr<qrXML> pageSnapshot_;
    std::unique_ptr<qrXML> storySnapshot_;
    vylStoryPosition startPosition_;
    // Counts page changes, so a change made from inside another's events ends the outer one.
    std::uint64_t pageChanges_ = 0;
    vylStoryLog storyLog_;
    std::unique_ptr<qrScriptContext> context_;
    std::array<vylAngelScriptEvent, kNovelEventCount> events_;
    std::list<vylStoryCommand> commands_;
};
