// The story application: registrations, the frame, the stage, play start and the page-change
// handling. Leans on the story structure and player, the script engine holder, the asset
// catalog, the audio manager, the video channels, the device and the primitive batch.
#include "app/vylApplication.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "actions/RegisterStoryActions.h"
#include "app/vylStoryServices.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "assets/qrPicturePrefetch.h"
#include "bindings/ASStoryTypes.h"
#include "bindings/vylStoryScriptEngine.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrDirectXDevice.h"
#include "render/qrMatrix.h"
#include "render/qrPrimitiveBatch.h"
#include "render/qrStencilMaskStack.h"
#include "scene/qrObjectTypeRegistry.h"
#include "script/ASStdString.h"
#include "script/qrScriptContext.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "script/vylScriptEventId.h"
#include "story/editing/vylSceneManipulator.h"
#include "story/editing/vylUndoHistory.h"
#include "story/transitions/vylPageTransitionRenderer.h"
#include "story/transitions/vylTransitionRegistry.h"
#include "story/transitions/vylTransitionRenderer.h"
#include "story/vylActionRegistry.h"
#include "story/vylAudio.h"
#include "story/vylCursorNotifier.h"
#include "story/vylPage.h"
#include "story/vylPageChangeNotifier.h"
#include "story/vylPreloadNotifier.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneNotifier.h"
#include "story/vylUserInputNotifier.h"
#include "text/qrTextBase.h"
#include "video/qrVideoPlayerBank.h"
#include "widgets/vylButton.h"
#include "widgets/vylClickableRegion.h"
#include "widgets/vylPrefab.h"
#include "widgets/vylSlider.h"
#include "widgets/vylSystemText.h"
#include "widgets/vylText.h"
#include "widgets/vylTraitRegistry.h"

namespace {

// Scripts see a page through a handle of their own, which the context takes a reference of.
void SetPageArgument(qrScriptContext& context, vylPage* page) {
    ASPageHandle* handle = ASPageHandle::Make(page);
    context.SetArgObject(0, handle);
    if (handle) handle->Release();
}

constexpr const char* kStoryObjectName = "Novel";
// The frame that hides what the scene draws outside the stage.
constexpr int kFrameThickness = 1000;
// The vertices the overlay draws in a frame at most: its frames and a grid line a step.
constexpr unsigned kOverlayVertices = 4096;
const qrColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);

qrScriptEngine* ScriptEngine() {
    vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
    return holder->HasEngine(nullptr) ? holder->GetEngine() : nullptr;
}

void ClearText(qrObject* agent) {
    if (agent) static_cast<qrTextBase*>(agent)->SetText("", true);
}

qrColor FromARGB(std::uint32_t argb) {
    return qrColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                   static_cast<float>(argb >> 24) / 255.0f);
}

} // namespace

const unsigned vylApplication::kStoryEventIds[kStoryEventCount] = {kScriptOnUpdate, kScriptOnEnter,
                                                                   kScriptOnExit, kScriptOnParagraph};

vylApplication::vylApplication() : player_(story_) {
    // The engine's shutdown destroys the story's script engine after this application has gone
    // and before the engine's own services. The hook holds nothing of the application: a script
    // object let go then finds no story host and no story structure.
    qrEngineHooks& hooks = Hooks();
    if (!hooks.destroyScriptEngine) hooks.destroyScriptEngine = [] { vylScriptEngineHolder::Destroy(); };
    RegisterStoryTypes();
    vylTransitionSettings::SetTypeNameSource(&vylTransitionRegistry::InstanceDisplayNames);
    transitions_ = std::make_unique<vylTransitionRenderer>(this);
    story_.AddObserver(this);
    player_.AddObserver(this);
    vylSceneNotifier::Instance()->AddObserver(this);
    manipulator_ = std::make_unique<vylSceneManipulator>(this);
    player_.SetStateLoader([this](int slot) { gameState_.LoadState(slot); });
    gameState_.SetPageGuard([this](vylGameStateManager::Operation operation) {
        const vylPage* page = story_.GetCurrentPage();
        if (!page) return false;
        return operation == vylGameStateManager::Operation::kSave ? !page->CanSave() : !page->CanLoad();
    });
}

vylApplication::~vylApplication() {
    player_.RemoveObserver(this);
    story_.RemoveObserver(this);
    if (vylSceneNotifier::Exists()) vylSceneNotifier::Instance()->RemoveObserver(this);
    UnbindScriptEvents();
    vylStoryServices::ShutDown();
    manipulator_.reset();
}

vylApplication* vylApplication::GetCurrent() {
    return dynamic_cast<vylApplication*>(qrApplication::GetCurrent());
}

// The story's asset types replace or join the engine's, which the engine application has
// registered by now. The story's widgets, prefabs and traits register here as they arrive.
void vylApplication::RegisterStoryTypes() {
    RegisterAssetType("Audio", &vylAudio::Create, true);
    RegisterAssetType("Prefab", &vylPrefab::Create, false);
    qrObjectTypeRegistry::Registry& types = qrObjectTypeRegistry::Instance();
    types.Register("Button", &qrObjectTypeRegistry::Registry::CreateDefault<vylButton>, true);
    types.Register("Hotspot", &qrObjectTypeRegistry::Registry::CreateDefault<vylClickableRegion>, false);
    types.Register("Text", &qrObjectTypeRegistry::Registry::CreateDefault<vylText>, true);
    types.Register("SystemText", &qrObjectTypeRegistry::Registry::CreateDefault<vylSystemText>, true);
    types.Register("Slider", &qrObjectTypeRegistry::Registry::CreateDefault<vylSlider>, true);
    RegisterStoryTraits();
    RegisterStoryActions(*vylActionRegistry::Instance());
}

void vylApplication::SetTransitionRenderer(std::unique_ptr<vylPageTransitionRenderer> renderer) {
    transitions_ = std::move(renderer);
}

bool vylApplication::OnInit() {
    vylApplicationBase::OnInit();
    manipulator_->SetStageRoot(GetSceneRoot());
    FitStageToScreen();
    SetPollInput(true);
    return true;
}

// ---------------------------------------------------------------- the frame

void vylApplication::OnUpdate(float dt) {
    const float scaled = dt * player_.GetSpeed();
    if (transitions_) transitions_->Update(dt);
    const bool heldStill = transitions_ && transitions_->IsRunning() && !transitions_->KeepsUpdating();
    if (!heldStill) {
        if (GetSceneRoot()) GetSceneRoot()->Update(scaled);
        player_.Update(dt);
    }
    FireUpdateEvent(dt);
#ifdef VYL_VALIDATE
    player_.Validate();
#endif
}

void vylApplication::FireUpdateEvent(float dt) {
    qrScriptEngine* engine = ScriptEngine();
    if (!engine || !ScriptsAllowed()) return;
    engine->Update();
    FireStoryEvent(kOnUpdate, [dt](qrScriptContext& c) {
        c.SetArgObject(0, nullptr);
        c.SetArgFloat(1, dt);
    });
}

void vylApplication::OnRender() {
    RenderBackground();
    if (transitions_ && transitions_->IsRunning())
        transitions_->Render();
    else if (GetSceneRoot())
        GetSceneRoot()->Render();
    RenderOverlay();
}

void vylApplication::RenderBackground() {
    qrObject* root = GetSceneRoot();
    if (!root) return;
    const qrVector2& size = root->GetSize();
    const float scale = root->GetScale();
    root->SetPositionXY(std::floor(-size.x * scale / 2.0f + GetViewOffset().x),
                        std::floor(-size.y * scale / 2.0f + GetViewOffset().y));
    if (vylPage* page = story_.GetCurrentPage()) {
        qrMatrix world;
        GetCamera()->GetWorldMatrix(world);
        const std::unique_ptr<qrViewportCrop> crop =
            transitions_ && transitions_->IsRunning() ? transitions_->CropToLiveScene() : nullptr;
        page->GetBackground().Draw(size, &world);
    }
    if (!transitions_) return;
    // What no transition draws is dropped undrawn: the snapshots a transition of no time, or one
    // over within its first update, left behind would load their pictures again for nothing.
    if (transitions_->IsRunning())
        transitions_->FlushQueue();
    else
        transitions_->DiscardQueue();
}

void vylApplication::RenderOverlay() {
    const qrObject* root = GetSceneRoot();
    if (!root || !qrDirectXDevice::Exists()) return;
    const float scale = root->GetScale();
    // Scripts reach the root through `parent` and may give it any size and scale: the frame
    // around it is drawn within the pixel reach, which no window comes near.
    const qrPoint position{TruncateToPixels(root->GetPosition().x), TruncateToPixels(root->GetPosition().y)};
    const qrPoint size{TruncateToPixels(root->GetSize().x * scale),
                       TruncateToPixels(root->GetSize().y * scale)};
    qrPrimitiveBatch& batch = overlay_;
    if (!batch.Begin(qrDirectXDevice::Instance()->GetDevice(), kOverlayVertices)) return;
    if (!GetNoFit()) {
        batch.AddFrameInt(position, size, kFrameThickness, kBlack);
        batch.Draw();
        return;
    }
    if (showGrid_) {
        const qrColor line = FromARGB(0x32FFFFFF);
        const float stepX = static_cast<float>(gridStepX_) * scale;
        const float stepY = static_cast<float>(gridStepY_) * scale;
        // Lines past what the batch holds would be dropped: a stage far wider than its steps
        // stops there rather than stepping across all of it.
        const auto roomForLine = [&batch] { return batch.GetVerticesUsed() + 2 <= kOverlayVertices; };
        for (float x = stepX; stepX > 0.0f && x < static_cast<float>(size.x) && roomForLine(); x += stepX) {
            const int at = position.x + static_cast<int>(x);
            batch.AddLineInt({at, position.y}, {at, position.y + size.y}, line);
        }
        for (float y = stepY; stepY > 0.0f && y < static_cast<float>(size.y) && roomForLine(); y += stepY) {
            const int at = position.y + static_cast<int>(y);
            batch.AddLineInt({position.x, at}, {position.x + size.x, at}, line);
        }
    }
    if (player_.IsRunning()) {
        batch.AddFrameInt(position, size, kFrameThickness, kBlack);
        batch.AddFrameInt(position, size, 4, FromARGB(0xFFCCCCCC));
    } else {
        batch.AddRectOutlineInt(position, size, FromARGB(0x80000000));
    }
    if (!story_.GetCurrentPage()) {
        batch.AddLineInt(position, {position.x + size.x, position.y + size.y}, kBlack);
        batch.AddLineInt({position.x + size.x, position.y}, {position.x, position.y + size.y}, kBlack);
    }
    batch.Draw();
    manipulator_->DrawOverlay();
}

void vylApplication::OnDeviceReset(IDirect3DDevice9* device) {
    (void)device;
    if (GetSceneRoot()) {
        qrDebug::Instance()->Log("Reloading scene");
        GetSceneRoot()->OnDeviceReset();
    }
    if (qrStencilMaskStack::Exists()) qrStencilMaskStack::Instance()->Restore();
}

// ---------------------------------------------------------------- the stage

void vylApplication::RebuildStage() {
    story_.CloseAllScreens();
    // The objects are about to go: a text showing the filler gets its own text back first.
    manipulator_->RestoreFilledText();
    manipulator_->ClearSelection(true);
    qrObject* camera = GetCamera();
    if (!camera) return;
    camera->RemoveAllChildren(true);
    {
        vylPage* page = story_.GetCurrentPage();
        const std::unique_ptr<qrPicturePrefetch> pictures = page ? page->PrefetchPictures(false) : nullptr;
        if (page) page->GetBackground().ResolveTexture();
        story_.BuildCurrentStage(camera);
    }
    if (!qrDirectXDevice::Exists()) return;
    const qrDirectXDevice* device = qrDirectXDevice::Instance();
    const auto limit = static_cast<unsigned>(static_cast<double>(device->GetAvailableTextureMemory()) * 0.75);
    if (device->GetUsedVideoMemory() >= limit) qrAssetManager::Instance()->PurgeUnused();
}

void vylApplication::FitStageToScreen() {
    qrObject* root = GetSceneRoot();
    if (!root) return;
    const vylProjectManager* project = vylProjectManager::Instance();
    const float canvasWidth = static_cast<float>(project->GetCanvasWidth());
    const float canvasHeight = static_cast<float>(project->GetCanvasHeight());
    if (!GetNoFit()) {
        int viewWidth = 0, viewHeight = 0;
        if (qrDirectXDevice::Exists()) qrDirectXDevice::Instance()->GetViewSize(viewWidth, viewHeight);
        // A minimised window has no area to fit into; the stage keeps its last fit.
        if (viewWidth <= 0 || viewHeight <= 0) return;
        const float vw = static_cast<float>(viewWidth), vh = static_cast<float>(viewHeight);
        const float factor = canvasWidth / canvasHeight < vw / vh ? vh / canvasHeight : vw / canvasWidth;
        SetFitScale(factor);
        root->SetSizeXY(canvasWidth, canvasHeight);
        root->SetScale(factor);
    } else {
        root->SetSizeXY(canvasWidth, canvasHeight);
    }
    if (transitions_) transitions_->CreateTargets(GetClearColor());
    qrObject* camera = GetCamera();
    const qrVector2 centre{canvasWidth / 2.0f, canvasHeight / 2.0f};
    camera->SetSizeXY(canvasWidth, canvasHeight);
    camera->SetScale(1.0f);
    camera->SetPosition(centre);
    camera->SetPivot(centre);
}

bool vylApplication::SwitchDisplayMode(bool fullscreen, int width, int height) {
    if (transitions_) {
        transitions_->StopTransition();
        transitions_->DestroyTargets();
    }
    return qrApplication::SwitchDisplayMode(fullscreen, width, height);
}

void vylApplication::ShowMessage(const std::string& text, const std::string& caption) {
    qrDebug::Instance()->Error("%s: %s", caption.c_str(), text.c_str());
}

// ---------------------------------------------------------------- content and play

bool vylApplication::CreateScriptEngine() {
    return vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<vylStoryScriptEngine>(this));
}

bool vylApplication::RegisterResources(qrXML* cursor) {
    if (!cursor) return false;
    qrAssetManager::Instance()->LoadCatalog(*cursor, "", true, 0, 0);
    return true;
}

bool vylApplication::StartPlay() {
    vylPage* page = story_.GetCurrentPage();
    if (!page) return false;
    // Editing ends before the scene keeps what was edited: a text showing the resize filler
    // gets its own text back first.
    manipulator_->SetEditing(false);
    page->GetScene().SyncDefinitions();
    if (qrScriptEngine* engine = ScriptEngine(); engine && !engine->Build())
        ShowMessage("One or more scripts failed to compile. Scripts will be disabled during play.", "Error");
    BindScriptEvents();
    // Play starts from the game memory the project gives, not from an empty one.
    vylProjectManager::Instance()->RestoreInitialMemory();
    vylCursorNotifier::Instance()->Notify(&qrObserver<vylCursorNotifier>::OnCursorChange,
                                          vylCursorKind::kArrow);
    player_.ApplySettings(vylProjectManager::Instance()->GetPlayerSettings());
    player_.StartStory(page);
    RebuildStage();
    if (!page->ScriptsDisabled()) {
        page->PrepareScripts();
        page->FireEvent(kScriptOnEnter);
        page->GetScene().BroadcastObjectEvent(vylScene::kFireCreate, 0.0f);
    }
    return true;
}

// ---------------------------------------------------------------- the story's script events

bool vylApplication::ScriptsAllowed() const {
    const vylPage* page = story_.GetCurrentPage();
    return page && !page->ScriptsDisabled();
}

void vylApplication::BindScriptEvents() {
    // The reader's input events, which the player fires, belong to the same build.
    player_.BindScriptEvents();
    UnbindScriptEvents();
    bool any = false;
    for (int i = 0; i < kStoryEventCount; ++i)
        any = events_[i].BindEvent(kStoryObjectName, kStoryEventIds[i]) || any;
    if (!any) return;
    if (qrScriptEngine* engine = ScriptEngine()) context_.reset(engine->CreateContext());
}

void vylApplication::UnbindScriptEvents() {
    for (vylAngelScriptEvent& event : events_)
        event.Unbind();
    context_.reset();
}

template <class SetArguments>
bool vylApplication::FireStoryEvent(StoryEvent which, SetArguments setArguments) {
    vylAngelScriptEvent& event = events_[which];
    if (!context_ || !event.IsBound()) return false;
    if (context_->Prepare(&event) < 0) {
        qrDebug::Instance()->Error("Script: Failed to prepare context");
        event.Unbind();
        return false;
    }
    setArguments(*context_);
    return event.Execute(context_.get());
}

void vylApplication::FireParagraphEvent(std::string* paragraph) {
    if (!ScriptsAllowed()) return;
    const std::string written = *paragraph;
    FireStoryEvent(kOnParagraph, [paragraph](qrScriptContext& c) { c.SetArgObject(0, paragraph); });
    // The handler wrote it as a script's string, which the player now keeps.
    ASReleaseString(*paragraph);
    // A paragraph the author wrote longer than the bound may still be changed within its length:
    // that takes nothing the written one did not.
    const std::size_t longest = std::max(kMaxParagraphLength, written.size());
    if (paragraph->size() <= longest) return;
    qrDebug::Instance()->Error(
        "Script: OnParagraph gave a paragraph longer than %zu bytes: it is shown as written", longest);
    *paragraph = written;
}

// ---------------------------------------------------------------- page changes

void vylApplication::OnPageLeaving(vylPage* oldPage) {
    if (qrScriptEngine* engine = ScriptEngine(); engine && oldPage && !oldPage->ScriptsDisabled()) {
        engine->Update();
        // A handler that cannot run is reported and unbound; leaving the page goes on.
        FireStoryEvent(kOnExit, [oldPage](qrScriptContext& c) { SetPageArgument(c, oldPage); });
    }
    if (transitions_) transitions_->RenderPageInto(0, GetSceneRoot(), oldPage);
    if (oldPage) oldPage->GetBackground().SetTexture(nullptr);
    if (vylScene* scene = story_.GetCurrentScene()) {
        ClearText(scene->FindAgent(vylAgentRole::kDialogue, "TextBase"));
        ClearText(scene->FindAgent(vylAgentRole::kSpeakerName, "TextBase"));
    }
}

void vylApplication::OnPageEntered(vylPage* page) {
    // A transition that starts puts the page on stage and sends its objects' OnCreate itself
    // (before its snapshot of the page); doing either again would run the handlers twice.
    const bool started = transitions_ && transitionsEnabled_ && page->IsTransitionEnabled() &&
                         transitions_->StartTransition(page);
    if (!started) {
        // Only a transition draws the outgoing page's snapshot. Drawn all the same, it would load
        // the pictures only that page shows again beside the incoming page's; dropped, its
        // background lets go of its picture before the incoming page's are loaded.
        if (transitions_ && !transitions_->IsRunning()) transitions_->DiscardQueue();
        RebuildStage();
    }
    if (!page->ScriptsDisabled()) {
        if (!started) page->GetScene().BroadcastObjectEvent(vylScene::kFireCreate, 0.0f);
        if (qrScriptEngine* engine = ScriptEngine()) {
            engine->Update();
            // A handler that cannot run is reported and unbound; entering the page goes on.
            FireStoryEvent(kOnEnter, [page](qrScriptContext& c) { SetPageArgument(c, page); });
        }
    }
    if (qrVideoPlayerBank::Exists()) qrVideoPlayerBank::Instance()->StopAll(true);
    ResetCamera();
}

void vylApplication::OnStoryEnded() {
    // Edits of the stage made before play cannot be undone on the structure play restored.
    if (vylUndoHistory::Exists()) vylUndoHistory::Instance()->Clear();
    if (qrScriptEngine* engine = ScriptEngine()) engine->Discard();
    UnbindScriptEvents();
    if (transitions_) transitions_->StopTransition();
    vylProjectManager::Instance()->GetGameMemory().PopAllScopes();
    if (GetNoFit()) {
        player_.RestoreStartPosition();
        RebuildStage();
        manipulator_->SetEditing(true);
    }
    vylCursorNotifier::Instance()->Notify(&qrObserver<vylCursorNotifier>::OnCursorChange,
                                          vylCursorKind::kArrow);
}

void vylApplication::OnSceneChanged(int code, qrObject* object) {
    if (code == vylSceneNotifier::kObjectRemoved) manipulator_->OnObjectRemoved(object);
}

void vylApplication::OnPageRemoved(vylPage* page) {
    if (!page || page != story_.GetCurrentPage()) return;
    story_.CloseAllScreens();
    if (GetCamera()) GetCamera()->RemoveAllChildren(true);
}

void vylApplication::OnCurrentPageChanged(vylPage* page) {
    (void)page;
    if (!player_.IsRunning()) RebuildStage();
}
