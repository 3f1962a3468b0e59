// The page-transition renderer of the story application: it keeps two render targets at the
// canvas size (0 the outgoing page, 1 the incoming page), starts the transition a page names
// when the story enters it, captures both pages (the incoming one at the start, or at half
// time from the live scene), advances the transition every frame and draws it in the stage's
// space, and says whether the scene may go on updating meanwhile. Its render-target queue
// draws the page snapshots in the next frame's background pass. Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/qrObservable.h"
#include "story/transitions/vylPageTransitionRenderer.h"
#include "story/transitions/vylRenderTargetQueue.h"

class vylStoryHost;
class vylPageTransition;
class vylRenderTarget;
class vylTransitionRenderer;

template <>
class qrObserver<vylTransitionRenderer> {
public:
    virtual ~qrObserver() = default;
    virtual void OnTransitionStarted(vylPageTransition* transition) { (void)transition; }
    virtual void OnTransitionHalfway(vylPageTransition* transition) { (void)transition; }
};

class vylTransitionRenderer : public vylPageTransitionRenderer,
                              public vylRenderTargetQueue,
                              public qrObservable<vylTransitionRenderer> {
public:
    // The application whose stage is rebuilt and drawn; it outlives the renderer.
    explicit vylTransitionRenderer(vylStoryHost* application);
    // The transition and the targets, then the transition registry.
    ~vylTransitionRenderer() override;

    // Advances the transition; at half time of one that captures the incoming page late, the
    // live scene is queued into target 1 and captured; a finished transition is deleted.
    void Update(float dt) override;
    bool IsRunning() const override { return transition_ != nullptr; }
    bool KeepsUpdating() const override { return keepUpdating_; }
    // The live scene first when the transition asks for it, then the transition inside the
    // scene root's transform.
    void Render() override;
    // The area the transition gives, where the outgoing page's snapshot is opaque: its target
    // was cleared opaque, and alpha only adds up while a page is drawn into it.
    std::unique_ptr<qrViewportCrop> CropToLiveScene() override;
    // The transition the page's settings name (false for a page without an enabled transition
    // or with a type that is not registered: nothing changes then). Otherwise the new page is
    // put on stage and its objects get OnCreate (unless its scripts are off), the incoming
    // snapshot is queued when the transition needs it from the start, the outgoing page is
    // captured, and the transition starts; a time of 0 or less starts none, but the rest stays
    // done and the result is true.
    bool StartTransition(vylPage* page) override;
    void StopTransition() override;
    // A snapshot of the live scene root with the page's background, queued for the target.
    void RenderPageInto(int index, qrObject* sceneRoot, vylPage* page) override;
    void FlushQueue() override { Flush(); }
    void DiscardQueue() override { Discard(); }
    // Both targets made anew at the canvas size (each when first asked for); a running
    // transition lays itself out again.
    void CreateTargets(const qrColor& clearColor) override;
    void DestroyTargets() override;

    // Installs and restarts the transition with its time and colour, replacing the running one;
    // nothing (the transition is deleted) when it is null or the time is not above 0. Whether it
    // was installed.
    bool SetTransition(std::unique_ptr<vylPageTransition> transition, float time, const qrColor& color);

    vylPageTransition* GetTransition() const { return transition_.get(); }
    // Target 0 or 1; null when it does not exist.
    vylRenderTarget* GetTarget(int index) const;

private:
    // Fresh copies of the page's objects serialised into a "Scene" document, queued for target 1.
    void QueueIncomingPage(vylPage* page);
    // The live scene (with the current page's background) queued for target 1 and captured.
    void CaptureLiveScene();

    vylStoryHost* application_;
    std::unique_ptr<vylPageTransition> transition_;
    // Made by GetTarget once CreateTargets asked for them, until DestroyTargets.
    mutable std::array<std::unique_ptr<vylRenderTarget>, 2> targets_;
    bool targetsWanted_ = false;
    unsigned targetWidth_ = 0;
    unsigned targetHeight_ = 0;
    std::uint32_t targetClearColor_ = 0;
    bool keepUpdating_ = true;
};
