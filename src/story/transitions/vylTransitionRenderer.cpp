// The transition renderer: starting, advancing and drawing page transitions, and its targets.
// Leans on the story application's stage, the transition registry and the render-target queue.
#include "story/transitions/vylTransitionRenderer.h"

#include <algorithm>

#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "scene/objects/qrContainer.h"
#include "story/transitions/vylPageTransition.h"
#include "story/transitions/vylTransitionRegistry.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylRenderTarget.h"
#include "story/vylScene.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "text/qrTextRenderScale.h"

namespace {
enum { kOutgoing = 0, kIncoming = 1 };
}

vylTransitionRenderer::vylTransitionRenderer(vylStoryHost* application) : application_(application) {}

vylTransitionRenderer::~vylTransitionRenderer() {
    transition_.reset();
    DestroyTargets();
    vylTransitionRegistry::Destroy();
}

// Made when first asked for: two canvas-sized surfaces (colour and depth) are held only by a
// story that has run a transition, not by every story from its start.
vylRenderTarget* vylTransitionRenderer::GetTarget(int index) const {
    if (index != kOutgoing && index != kIncoming) return nullptr;
    std::unique_ptr<vylRenderTarget>& target = targets_[static_cast<std::size_t>(index)];
    if (!target && targetsWanted_)
        target = std::make_unique<vylRenderTarget>(targetWidth_, targetHeight_, targetClearColor_);
    return target.get();
}

void vylTransitionRenderer::CreateTargets(const qrColor& clearColor) {
    const vylProjectManager* project = vylProjectManager::Instance();
    DestroyTargets();
    targetWidth_ = static_cast<unsigned>(std::max(project->GetCanvasWidth(), 0));
    targetHeight_ = static_cast<unsigned>(std::max(project->GetCanvasHeight(), 0));
    targetClearColor_ = clearColor.ToARGB();
    targetsWanted_ = true;
    if (transition_) transition_->Layout();
}

void vylTransitionRenderer::DestroyTargets() {
    targetsWanted_ = false;
    for (auto& target : targets_)
        target.reset();
}

bool vylTransitionRenderer::SetTransition(std::unique_ptr<vylPageTransition> transition, float time,
                                          const qrColor& color) {
    if (!transition || !(time > 0.0f)) return false;
    transition_ = std::move(transition);
    transition_->SetDuration(time);
    transition_->SetColor(color);
    transition_->Restart();
    return true;
}

bool vylTransitionRenderer::StartTransition(vylPage* page) {
    if (!page || !page->IsTransitionEnabled()) return false;
    const vylTransitionSettings& settings = page->GetTransitionSettings();
    std::unique_ptr<vylPageTransition> transition(
        vylTransitionRegistry::Instance()->Create(settings.GetType()));
    if (!transition) return false;
    keepUpdating_ = !settings.GetWaitToComplete();
    Notify(&qrObserver<vylTransitionRenderer>::OnTransitionStarted, transition.get());

    // The page goes on stage and its objects get OnCreate here, once for the page's entry (the
    // application leaves both to a transition that started), before the incoming snapshot is
    // taken so that the snapshot shows what the handlers did.
    if (application_) application_->RebuildStage();
    if (!page->ScriptsDisabled()) page->GetScene().BroadcastObjectEvent(vylScene::kFireCreate, 0.0f);
    if (transition->HasFlag(vylPageTransition::kBothPagesAtStart)) {
        QueueIncomingPage(page);
        transition->AttachSecondTarget(GetTarget(kIncoming));
    }
    transition->CaptureFirstPage(GetTarget(kOutgoing));
    SetTransition(std::move(transition), settings.GetTime(), settings.GetColor());
    return true;
}

void vylTransitionRenderer::QueueIncomingPage(vylPage* page) {
    const vylProjectManager* project = vylProjectManager::Instance();
    auto scene = std::make_unique<qrXML>("Scene");
    {
        qrContainer container;
        container.SetSizeXY(static_cast<float>(project->GetCanvasWidth()),
                            static_cast<float>(project->GetCanvasHeight()));
        // Copies: the story objects keep the live objects on stage. As many as its stage shows.
        page->GetScene().Instantiate(&container, false, vylScene::MaxSceneObjects());
        container.Save(scene.get(), qrObject::kSaveContent);
    }
    Enqueue(GetTarget(kIncoming), std::move(scene), page->GetBackground());
}

void vylTransitionRenderer::Update(float dt) {
    if (!transition_) return;
    transition_->Update(dt);
    if (transition_->GetPhase() == vylPageTransition::kHalfway) {
        CaptureLiveScene();
        Notify(&qrObserver<vylTransitionRenderer>::OnTransitionHalfway, transition_.get());
    }
    // An observer may have stopped or replaced the transition.
    if (transition_ && transition_->IsFinished()) transition_.reset();
}

void vylTransitionRenderer::CaptureLiveScene() {
    qrObject* root = application_ ? application_->GetSceneRoot() : nullptr;
    const qrObject* camera = application_ ? application_->GetCamera() : nullptr;
    vylPage* page = application_ ? application_->GetStoryManager().GetCurrentPage() : nullptr;
    // Text is rasterised at the camera's zoom, as it shows on stage.
    qrTextRenderScale::Set(camera ? camera->GetScale() : 1.0f);
    RenderScene(GetTarget(kIncoming), root, page ? page->GetBackground() : vylPageBackground());
    transition_->AttachSecondTarget(GetTarget(kIncoming));
    qrTextRenderScale::Set(1.0f);
}

void vylTransitionRenderer::StopTransition() {
    transition_.reset();
}

std::unique_ptr<qrViewportCrop> vylTransitionRenderer::CropToLiveScene() {
    qrObject* root = application_ ? application_->GetSceneRoot() : nullptr;
    IDirect3DDevice9* device = qrDirectXDevice::CurrentDevice();
    qrRectF area;
    if (!root || !device || !transition_ || (targetClearColor_ >> 24) != 0xFF ||
        !transition_->GetLiveSceneArea(area))
        return nullptr;
    // The transition draws in the root's space.
    root->ApplyTransform();
    D3DXMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    root->RestoreTransform();
    return std::make_unique<qrViewportCrop>(device, world, area);
}

void vylTransitionRenderer::Render() {
    qrObject* root = application_ ? application_->GetSceneRoot() : nullptr;
    if (!root || !transition_) return;
    if (transition_->HasFlag(vylPageTransition::kLiveSceneUnder)) {
        // What the transition covers with the outgoing page is not drawn under it.
        const std::unique_ptr<qrViewportCrop> crop = CropToLiveScene();
        root->Render();
    }
    root->ApplyTransform();
    transition_->Render();
    root->RestoreTransform();
}

void vylTransitionRenderer::RenderPageInto(int index, qrObject* sceneRoot, vylPage* page) {
    if (!sceneRoot || !page) return;
    RenderScene(GetTarget(index), sceneRoot, page->GetBackground());
}
