// The story application: the engine application that plays a story. It owns the story
// structure and its player, the saved-game manager and the story's own script events ("Novel"
// OnUpdate, OnEnter, OnExit, OnParagraph). Each frame it advances the page transition, the
// scene tree, the story player and the story's update script; it draws the page background,
// the transition or the scene, and a frame that hides whatever lies outside the stage. It puts
// the current page's scene on stage when the page changes, fits the stage to the window,
// switches display modes and starts play. Its constructor registers the story's types.
//
// The host derives its player application from it. It installs the page-transition renderer
// at construction; SetTransitionRenderer replaces it (null: pages change at once).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "app/vylApplicationBase.h"
#include "render/qrPrimitiveBatch.h"
#include "script/vylAngelScriptEvent.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylSceneNotifier.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

class qrScriptContext;
class qrXML;
class vylPage;
class vylPageTransitionRenderer;
class vylSceneManipulator;

class vylApplication : public vylApplicationBase,
                       public vylStoryHost,
                       public qrObserver<vylStoryPlayer>,
                       public qrObserver<vylStoryManager>,
                       public qrObserver<vylSceneNotifier> {
public:
    // The longest paragraph the story's OnParagraph may give back: what one dialogue box shows
    // at once, many times over. The story log keeps every paragraph shown for the rest of play,
    // and saved games keep the log.
    static constexpr std::size_t kMaxParagraphLength = 16384;

    vylApplication();
    // The story's singletons, then the members; the engine's shutdown last, which shuts the
    // script engine down (the constructor installs that step).
    ~vylApplication() override;

    // The current application when it is a story application; else null.
    static vylApplication* GetCurrent();

    // The stage, fitted; input is polled.
    bool OnInit() override;
    void OnUpdate(float dt) override;
    void OnRender() override;
    void OnDeviceReset(IDirect3DDevice9* device) override;
    // The current page's background under the camera, then the transition's queued snapshots.
    void RenderBackground() override;
    // A black frame around the stage; in the unscaled editing view, the grid and the outline.
    void RenderOverlay() override;
    // The current page's scene built anew under the camera.
    void RebuildStage() override;
    // The stage at the canvas size, scaled to show it whole in the view (unless the display
    // settings ask for no fitting). A view without area changes nothing.
    virtual void FitStageToScreen();
    // The transition stopped and its targets deleted, then the engine's switch.
    bool SwitchDisplayMode(bool fullscreen, int width, int height) override;
    // Shown when scripts fail to build; the host shows a message box, the base logs it.
    void ShowMessage(const std::string& text, const std::string& caption) override;

    // A new AngelScript engine installed as the story's; its Init's result.
    bool CreateScriptEngine();
    // The archive's asset definitions into the catalog; false for null.
    bool RegisterResources(qrXML* cursor);
    // Builds the scripts, resets game memory to the project's, and starts the story at the
    // current page with its OnEnter and its objects' OnCreate. False without a current page.
    bool StartPlay();
    void BindScriptEvents() override;
    void UnbindScriptEvents();
    // The story's OnParagraph with the paragraph, which the handler may change; one it makes
    // longer than kMaxParagraphLength and than the written one is logged and shown as written.
    void FireParagraphEvent(std::string* paragraph) override;

    // qrObserver<vylStoryPlayer>
    void OnPageLeaving(vylPage* oldPage) override;
    void OnPageEntered(vylPage* page) override;
    void OnStoryEnded() override;
    // qrObserver<vylStoryManager>
    void OnPageRemoved(vylPage* page) override;
    void OnCurrentPageChanged(vylPage* page) override;
    // qrObserver<vylSceneNotifier>: an object leaving the scene leaves the selection.
    void OnSceneChanged(int code, qrObject* object) override;

    vylStoryManager& GetStoryManager() override { return story_; }
    vylStoryPlayer& GetStoryPlayer() override { return player_; }
    vylGameStateManager& GetGameStateManager() override { return gameState_; }
    bool AreTransitionsEnabled() const override { return transitionsEnabled_; }
    void SetTransitionsEnabled(bool enabled) override { transitionsEnabled_ = enabled; }
    vylPageTransitionRenderer* GetTransitionRenderer() const { return transitions_.get(); }
    void SetTransitionRenderer(std::unique_ptr<vylPageTransitionRenderer> renderer);
    bool GetShowGrid() const { return showGrid_; }
    void SetShowGrid(bool show) { showGrid_ = show; }
    qrScriptContext* GetScriptContext() const { return context_.get(); }
    vylSceneManipulator* GetManipulator() const override { return manipulator_.get(); }
    // Set by the editing aids when they changed the story.
    bool IsChanged() const { return changed_; }
    void SetChanged(bool changed) override { changed_ = changed; }

private:
    enum StoryEvent { kOnUpdate, kOnEnter, kOnExit, kOnParagraph, kStoryEventCount };
    static const unsigned kStoryEventIds[kStoryEventCount];

    static void RegisterStoryTypes();
    // Prepares the context with the event (an event that cannot be prepared is reported and
    // unbound) and runs it with the arguments set; false when it did not run.
    template <class SetArguments>
    bool FireStoryEvent(StoryEvent which, SetArguments setArguments);
    // The engine's update, then the story's OnUpdate, while scripts may run.
    void FireUpdateEvent(float dt);
    bool ScriptsAllowed() const;

    // Before the story: the screens and scenes the story closes as it goes may still hold
    // objects that listen to the saved-game manager.
    vylGameStateManager gameState_;
    vylStoryManager story_;
    vylStoryPlayer player_;
    bool showGrid_ = false;
    int gridStepX_ = 32;
    int gridStepY_ = 32;
    bool transitionsEnabled_ = true;
    std::unique_ptr<vylPageTransitionRenderer> transitions_;
    std::unique_ptr<qrScriptContext> context_;
    std::array<vylAngelScriptEvent, kStoryEventCount> events_;
    std::unique_ptr<vylSceneManipulator> manipulator_;
    // The frame around the stage, drawn every frame: its vertex buffer is kept between frames.
    qrPrimitiveBatch overlay_;
    bool changed_ = false;
};
