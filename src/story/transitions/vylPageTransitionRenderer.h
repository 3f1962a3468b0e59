// What the story application asks of the page-transition renderer: advance and draw the
// running transition, start one on entering a page, capture the outgoing page, and keep the
// two render targets at the screen's size. The story application installs the page-transition
// framework's renderer; without one, pages change without a transition.
#pragma once

#include <memory>

#include "render/qrViewportCrop.h"

class qrColor;
class qrObject;
class vylPage;

class vylPageTransitionRenderer {
public:
    virtual ~vylPageTransitionRenderer() = default;

    virtual void Update(float dt) = 0;
    virtual bool IsRunning() const = 0;
    // While a transition runs with this clear, the scene tree and the story player stand still.
    virtual bool KeepsUpdating() const = 0;
    // The running transition, inside the scene root's transform.
    virtual void Render() = 0;
    // While it lives, drawing reaches only the part of the stage the running transition lets the
    // live scene show through (null: all of it). For the page's background under the scene.
    virtual std::unique_ptr<qrViewportCrop> CropToLiveScene() { return nullptr; }
    // Only for a page whose transition is enabled; false when none could start. True means the
    // page's entry was taken over up to its objects' OnCreate: the page is on stage and its
    // objects got OnCreate (unless its scripts are off), so the application does neither again.
    virtual bool StartTransition(vylPage* page) = 0;
    virtual void StopTransition() = 0;
    // Queues a snapshot of the page's scene and background into render target 0 or 1.
    virtual void RenderPageInto(int target, qrObject* sceneRoot, vylPage* page) = 0;
    // Renders the queued snapshots.
    virtual void FlushQueue() = 0;
    // Forgets the queued snapshots undrawn, with the pictures they would load again: for a page
    // entered while no transition runs, which would draw them.
    virtual void DiscardQueue() = 0;
    virtual void CreateTargets(const qrColor& clearColor) = 0;
    virtual void DestroyTargets() = 0;
};
