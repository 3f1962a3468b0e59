// Renders of serialised scenes into off-screen targets, carried out later: a page captured
// during the update is drawn into its target in the next frame's render pass, when the story
// application flushes the queue inside the device's scene. The object tree is serialised when
// it is queued, so later changes to it do not reach the picture. The queue does not own its
// targets: an entry whose target was deleted before the flush is dropped. Window thread only.
#pragma once

#include <list>
#include <memory>

#include "story/vylPageBackground.h"

class qrObject;
class qrXML;
class vylRenderTarget;

class vylRenderTargetQueue {
public:
    vylRenderTargetQueue();
    virtual ~vylRenderTargetQueue();
    vylRenderTargetQueue(const vylRenderTargetQueue&) = delete;
    vylRenderTargetQueue& operator=(const vylRenderTargetQueue&) = delete;

    // The queue takes the document (root "Scene": an object tree); one given without a target
    // is discarded. The background is copied with its own texture reference.
    void Enqueue(vylRenderTarget* target, std::unique_ptr<qrXML> scene, const vylPageBackground& background);
    // Serialises the object (live state) into a "Scene" document and queues it.
    void RenderScene(vylRenderTarget* target, qrObject* object, const vylPageBackground& background);
    // Draws every queued scene into its target in order, then empties the queue. Runs between
    // the device's BeginScene and EndScene.
    void Flush();
    // Empties the queue undrawn.
    void Discard() { entries_.clear(); }

    std::size_t GetQueuedCount() const { return entries_.size(); }

private:
    struct Entry {
        vylRenderTarget* target = nullptr;
        std::weak_ptr<const void> targetLifetime;
        std::unique_ptr<qrXML> scene;
        vylPageBackground background;
    };

    static void Render(Entry& entry);

    std::list<Entry> entries_;
};
