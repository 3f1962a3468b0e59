// The render-target queue: serialised scenes drawn into their targets at the next flush.
#include "story/transitions/vylRenderTargetQueue.h"

#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"
#include "story/vylRenderTarget.h"

vylRenderTargetQueue::vylRenderTargetQueue() = default;

vylRenderTargetQueue::~vylRenderTargetQueue() = default;

void vylRenderTargetQueue::Enqueue(vylRenderTarget* target, std::unique_ptr<qrXML> scene,
                                   const vylPageBackground& background) {
    if (!target || !scene) return;
    Entry& entry = entries_.emplace_back();
    entry.target = target;
    entry.targetLifetime = target->GetLifetime();
    entry.scene = std::move(scene);
    entry.background = background;
}

void vylRenderTargetQueue::RenderScene(vylRenderTarget* target, qrObject* object,
                                       const vylPageBackground& background) {
    if (!target || !object) return;
    auto scene = std::make_unique<qrXML>("Scene");
    object->Save(scene.get(), qrObject::kSaveGame);
    Enqueue(target, std::move(scene), background);
}

void vylRenderTargetQueue::Flush() {
    // Taken out first: a render that queues another one leaves it for the next flush.
    std::list<Entry> entries;
    entries.swap(entries_);
    for (Entry& entry : entries)
        Render(entry);
}

void vylRenderTargetQueue::Render(Entry& entry) {
    // The owner may have deleted or replaced the target since it was queued (a stage fit
    // between a page change and this frame).
    if (entry.targetLifetime.expired() || !entry.target->CanRender() || !entry.scene) return;
    qrContainer container("Scene");
    if (!container.Load(entry.scene.get())) return;
    const qrVector2 size = container.GetSize();
    // Its top-left corner on the target's top-left corner.
    container.SetPosition(qrVector2{-size.x / 2.0f, -size.y / 2.0f});
    container.SetScale(1.0f);
    container.Update(0.0f);

    entry.target->BeginRender();
    const qrObject* camera = container.FindChild("Camera");
    qrMatrix world;
    (camera ? camera : &container)->GetWorldMatrix(world);
    entry.background.Draw(size, &world);
    container.Render();
    entry.target->EndRender();
}
