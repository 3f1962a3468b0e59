// The story player: start, page changes, end, the frame, input and deferred commands. Leans on
// the story structure (pages, scenes, screens), the action runner, the script engine holder,
// the audio device registry and the video channels, and the story application's camera.
#include "story/vylStoryPlayer.h"

#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "script/qrScriptContext.h"
#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"
#include "script/vylScriptEventId.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylObjectMouseHandler.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylPlayMode.h"
#include "story/vylPlayerSettings.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylScreenPage.h"
#include "story/vylStage.h"
#include "story/vylStoryManager.h"
#include "text/qrTextBase.h"
#include "video/qrVideoPlayerBank.h"

namespace {

constexpr const char* kStoryObjectName = "Novel";

// The texts of the scene's dialogue and speaker-name agents emptied.
void ClearAgentTexts(vylScene& scene) {
    for (const vylAgentRole role : {vylAgentRole::kDialogue, vylAgentRole::kSpeakerName}) {
        std::list<qrObject*> agents;
        scene.CollectAgents(role, agents);
        for (qrObject* agent : agents)
            if (agent && agent->IsA("TextBase")) static_cast<qrTextBase*>(agent)->SetText("", true);
    }
}

} // namespace

const unsigned vylStoryPlayer::kNovelEventIds[kNovelEventCount] = {
    kScriptOnKeyDown,   kScriptOnKeyUp,        kScriptOnMouseClick,
    kScriptOnMouseMove, kScriptOnMouseRelease, kScriptOnMouseWheel,
};

vylStoryPlayer::vylStoryPlayer(vylStoryManager& story) : story_(story) {
    // The story's live actors go with the page they stand on: the cast must hear first when a
    // page is left or the story ends, before anyone reads the actors again.
    AddObserver(&story_.GetCast());
    qrInputManager* input = qrInputManager::Instance();
    input->AddMouseListener(this);
    input->AddKeyboardListener(this);
    SetCurrent(this);
}

vylStoryPlayer::~vylStoryPlayer() {
    RemoveObserver(&story_.GetCast());
    if (qrInputManager::Exists()) {
        qrInputManager::Instance()->RemoveMouseListener(this);
        qrInputManager::Instance()->RemoveKeyboardListener(this);
    }
    UnbindScriptEvents();
    if (vylStoryPlayerLink::Current() == this) SetCurrent(nullptr);
}

vylStoryPlayer* vylStoryPlayer::Current() {
    return dynamic_cast<vylStoryPlayer*>(vylStoryPlayerLink::Current());
}

void vylStoryPlayer::ApplySettings(const vylPlayerSettings& settings) {
    skipKey_ = settings.skipKey;
    stepKey_ = settings.stepKey;
    keysEnabled_ = settings.enableSkipping;
    skipMode_ = settings.skipMode;
    // Read as unsigned, a negative speed would race the story along at billions of times.
    skipSpeed_ =
        settings.skipSpeed < 0 ? 0.0f : static_cast<float>(static_cast<std::uint32_t>(settings.skipSpeed));
}

// ---------------------------------------------------------------- start, pages, end

void vylStoryPlayer::StartStory(vylPage* page) {
    if (running_ || !page) return;
    BindScriptEvents();
    ClearPendingInput();
    commands_.clear();
    story_.GetPosition(startPosition_);
    if (story_.GetCurrentPage() != page) story_.SetCurrentPage(page, 0);
    nextPage_ = story_.GetNextPage(page);
    previousPage_ = nullptr;
    Notify(&qrObserver<vylStoryPlayer>::OnStoryStarted);
    running_ = true;
    ++pageChanges_;
    runner_.Clear();
    runner_.PushContext(&page->GetActionList(), page->GetUID());
    speed_ = 1.0f;
    currentPage_ = page;
    skipHeld_ = slowHeld_ = waiting_ = false;
    StopMedia();
    TakePageSnapshot(page);
    storySnapshot_ = std::make_unique<qrXML>("Story");
    story_.WriteStructure(storySnapshot_.get());
    if (qrVideoPlayerBank::Exists()) qrVideoPlayerBank::Instance()->StopAll(true);
    ResetCamera();
    vylPlayMode = true;
    storyLog_.Clear();
}

void vylStoryPlayer::GotoPage(vylPage* page, bool fireEvents) {
    if (!running_ || !page) return;
    // Its scene stands on stage already, drawn by the screen: it cannot be the page as well.
    if (story_.OnStage().IsOpen(*page)) {
        qrDebug::Instance()->Warning("Story: the screen \"%s\" is open: a jump to it is left out, and the "
                                     "story goes on",
                                     page->GetName().c_str());
        return;
    }
    const std::uint64_t change = ++pageChanges_;
    ClearPendingInput();
    waiting_ = false;
    vylPage* old = currentPage_;
    if (old && fireEvents && !old->ScriptsDisabled()) {
        old->GetScene().BroadcastObjectEvent(vylScene::kFireDestroy, 0.0f);
        old->FireEvent(kScriptOnExit);
        // A handler that loaded a saved game (or ended the story) made its own change.
        if (change != pageChanges_ || !running_) return;
    }
    Notify(&qrObserver<vylStoryPlayer>::OnPageLeaving, old);
    if (change != pageChanges_ || !running_) return;
    nextPage_ = story_.GetNextPage(page);
    previousPage_ = old;
    if (old && pageSnapshot_) {
        // What play changed on the page is undone; whatever this replaces goes to the
        // graveyard, since the caller may be one of the page's own actions.
        old->Load(pageSnapshot_.get());
        currentPage_ = nullptr;
        pageSnapshot_.reset();
    }
    speed_ = 1.0f;
    currentPage_ = page;
    skipHeld_ = slowHeld_ = false;
    TakePageSnapshot(page);
    runner_.Clear();
    runner_.PushContext(&page->GetActionList(), page->GetUID());
    if (vylChoiceMenuManager::Exists()) vylChoiceMenuManager::Instance()->Close();
    story_.SetCurrentPage(page, 0);
    Notify(&qrObserver<vylStoryPlayer>::OnPageEntered, page);
    if (change != pageChanges_ || !running_) return;
    if (fireEvents) {
        page->PrepareScripts();
        page->FireEvent(kScriptOnEnter);
        if (change != pageChanges_ || !running_) return;
    }
    ClearAgentTexts(page->GetScene());
}

void vylStoryPlayer::EndStory() {
    if (!running_) return;
    ++pageChanges_;
    commands_.clear();
    runner_.Clear();
    // It stands on the stage, which is built again for whatever comes next.
    if (vylChoiceMenuManager::Exists()) vylChoiceMenuManager::Instance()->Close();
    if (currentPage_ && !currentPage_->ScriptsDisabled())
        currentPage_->GetScene().BroadcastObjectEvent(vylScene::kFireDestroy, 0.0f);
    if (storySnapshot_) {
        story_.ReadStructure(storySnapshot_.get());
        storySnapshot_.reset();
    }
    pageSnapshot_.reset();
    StopMedia();
    speed_ = 1.0f;
    currentPage_ = nullptr;
    running_ = false;
    skipHeld_ = slowHeld_ = waiting_ = false;
    vylPlayMode = false;
    Notify(&qrObserver<vylStoryPlayer>::OnStoryEnded);
    if (qrVideoPlayerBank::Exists()) qrVideoPlayerBank::Instance()->StopAll(true);
    ResetCamera();
}

void vylStoryPlayer::TakePageSnapshot(vylPage* page) {
    pageSnapshot_ = std::make_unique<qrXML>("Save");
    page->Save(pageSnapshot_.get());
}

void vylStoryPlayer::StopMedia() {
    qrAudioDeviceRegistry* audio = qrAudioDeviceRegistry::Instance();
    audio->StopAll();
    audio->ReleaseStreams(false);
}

void vylStoryPlayer::ResetCamera() {
    if (vylStage* application = vylStage::GetCurrent()) application->ResetCamera();
}

void vylStoryPlayer::RestoreStartPosition() {
    const vylStoryPosition position = startPosition_;
    story_.SetPosition(position);
}

void vylStoryPlayer::Validate() const {
    story_.Validate();
    runner_.Validate();
    if (vylProjectManager::Exists()) vylProjectManager::Instance()->GetGameMemory().Validate();
}

// ---------------------------------------------------------------- the frame

void vylStoryPlayer::Update(float dt) {
    Frame(dt);
    graveyard_.Empty();
}

void vylStoryPlayer::Frame(float dt) {
    if (!running_) return;
    if (currentPage_ && !currentPage_->ScriptsDisabled()) {
        if (vylScene* scene = story_.GetCurrentScene()) scene->BroadcastObjectEvent(vylScene::kUpdate, dt);
        if (!running_) return;
    }
    runner_.Update(dt * speed_);
    if (!running_) return;
    // An action that the held skip key may pass says so; it is asked to go on every frame.
    if (waiting_ && skipHeld_) {
        runner_.Skip(false);
        if (!running_) return;
    }
    if (!FireMouseEvents() || !FireKeyEvents()) return;
    if (runner_.IsEmpty()) {
        if (nextPage_)
            GotoPage(nextPage_, true);
        else
            EndStory();
    }
    ProcessCommands();
}

template <class SetArguments>
bool vylStoryPlayer::FireNovelEvent(NovelEvent which, SetArguments setArguments) {
    vylAngelScriptEvent& event = events_[which];
    if (!context_ || !event.IsBound()) return running_;
    if (context_->Prepare(&event) < 0) {
        qrDebug::Instance()->Error("Script: Failed to prepare context");
        event.Unbind();
        return running_;
    }
    setArguments(*context_);
    event.Execute(context_.get());
    return running_;
}

bool vylStoryPlayer::FireMouseEvents() {
    if (!currentPage_ || !(currentPage_->HasMouseHandlers() || context_)) return true;
    const qrVector2 pointer = vylObjectMouseHandler::PointerPosition();
    const float x = pointer.x, y = pointer.y;
    // Each step reads the current page again: a handler may have changed it.
    auto pageHandles = [this] { return currentPage_ && currentPage_->HasMouseHandlers(); };
    if (pendingMove_) {
        if (pageHandles()) {
            currentPage_->FireEvent(kScriptOnMouseMove);
            if (!running_) return false;
        }
        if (!FireNovelEvent(kMouseMove, [&](qrScriptContext& c) {
                c.SetArgObject(0, nullptr);
                c.SetArgFloat(1, x);
                c.SetArgFloat(2, y);
            }))
            return false;
        pendingMove_ = false;
    }
    if (pendingDown_) {
        if (pageHandles()) {
            currentPage_->SetClickButton(downButton_);
            currentPage_->FireEvent(kScriptOnMouseClick);
            if (!running_) return false;
        }
        if (!FireNovelEvent(kMouseClick, [&](qrScriptContext& c) {
                c.SetArgObject(0, nullptr);
                c.SetArgDWord(1, downButton_);
                c.SetArgFloat(2, x);
                c.SetArgFloat(3, y);
            }))
            return false;
        pendingDown_ = false;
    }
    if (pendingUp_) {
        if (pageHandles()) {
            currentPage_->SetReleaseButton(upButton_);
            currentPage_->FireEvent(kScriptOnMouseRelease);
            if (!running_) return false;
        }
        if (!FireNovelEvent(kMouseRelease, [&](qrScriptContext& c) {
                c.SetArgObject(0, nullptr);
                c.SetArgDWord(1, upButton_);
                c.SetArgFloat(2, x);
                c.SetArgFloat(3, y);
            }))
            return false;
        pendingUp_ = false;
    }
    if (pendingWheel_) {
        if (pageHandles()) {
            currentPage_->SetWheelDelta(wheelSteps_);
            currentPage_->FireEvent(kScriptOnMouseWheel);
            if (!running_) return false;
        }
        if (!FireNovelEvent(kMouseWheel, [&](qrScriptContext& c) {
                c.SetArgObject(0, nullptr);
                c.SetArgDWord(1, static_cast<std::uint32_t>(wheelSteps_));
                c.SetArgFloat(2, x);
                c.SetArgFloat(3, y);
            }))
            return false;
        pendingWheel_ = false;
    }
    return true;
}

bool vylStoryPlayer::FireKeyEvents() {
    if (!currentPage_ || !(currentPage_->HasKeyHandlers() || context_)) return true;
    auto pageHandles = [this] { return currentPage_ && currentPage_->HasKeyHandlers(); };
    if (pendingKeyDown_) {
        if (pageHandles()) {
            currentPage_->SetKeyDownCode(keyDownCode_);
            currentPage_->FireEvent(kScriptOnKeyDown);
            if (!running_) return false;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(keyDownCode_);
        if (!FireNovelEvent(kKeyDown, [key](qrScriptContext& c) { c.SetArgDWord(0, key); })) return false;
        pendingKeyDown_ = false;
    }
    if (pendingKeyUp_) {
        if (pageHandles()) {
            currentPage_->SetKeyUpCode(keyUpCode_);
            currentPage_->FireEvent(kScriptOnKeyUp);
            if (!running_) return false;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(keyUpCode_);
        if (!FireNovelEvent(kKeyUp, [key](qrScriptContext& c) { c.SetArgDWord(0, key); })) return false;
        pendingKeyUp_ = false;
    }
    return true;
}

void vylStoryPlayer::ClearPendingInput() {
    pendingMove_ = pendingDown_ = pendingUp_ = pendingWheel_ = false;
    pendingKeyDown_ = pendingKeyUp_ = false;
}

// ---------------------------------------------------------------- commands, labels, threads

void vylStoryPlayer::QueueCommand(vylStoryCommand command) {
    // A change to a page replaces any change still waiting, whose page would never be seen:
    // pages whose entry and exit handlers send the reader to each other queue two changes for
    // every one carried out, and kept they would pile up without end. Moves to the next page or
    // chapter add up instead (twice the next page is two pages on), and come to the story's end.
    const bool forward =
        command.value == vylStoryManager::kNextPage || command.value == vylStoryManager::kNextChapter;
    if (command.kind == vylStoryCommand::kChangePage && !forward)
        commands_.remove_if(
            [](const vylStoryCommand& queued) { return queued.kind == vylStoryCommand::kChangePage; });
    commands_.push_back(std::move(command));
}

void vylStoryPlayer::ProcessCommands() {
    // Commands queued by what these commands set off (two pages whose entry scripts send the
    // reader to each other) wait for the next frame instead of holding this one forever.
    std::list<vylStoryCommand> batch;
    batch.swap(commands_);
    for (const vylStoryCommand& command : batch) {
        if (!running_) return;
        switch (command.kind) {
        case vylStoryCommand::kChangePage:
            if (vylPage* page = ResolveJump(command.value))
                GotoPage(page, true);
            else
                EndStory();
            break;
        case vylStoryCommand::kOpenScreen:
            for (const auto& screen : story_.GetScreens())
                if (screen->GetUID() == command.value) story_.OpenScreen(screen.get());
            break;
        case vylStoryCommand::kCloseScreen:
            story_.CloseTopScreen();
            break;
        case vylStoryCommand::kExit:
            EndStory();
            break;
        case vylStoryCommand::kLoadGame:
            if (stateLoader_) stateLoader_(command.value);
            return;
        default:
            break;
        }
    }
}

vylPage* vylStoryPlayer::ResolveJump(std::int32_t code) const {
    if (code == vylStoryManager::kNextPage) return story_.GetNextPage(story_.GetCurrentPage());
    return story_.ResolveDestination(code);
}

bool vylStoryPlayer::GotoLabel(const std::string& name) {
    if (name.empty()) return false;
    return runner_.GotoLabel(name);
}

bool vylStoryPlayer::PlayThread(vylPageThread* thread) {
    if (!running_ || !thread || thread->GetCount() == 0) return false;
    // One step past the current action, whatever it is: a current "wait" is left, and the
    // action after it runs when the thread is done. Whatever the left action waited for is
    // over with it.
    runner_.Advance();
    waiting_ = false;
    runner_.PushContext(thread, thread->GetUID());
    return true;
}

// ---------------------------------------------------------------- "Novel" events

void vylStoryPlayer::BindScriptEvents() {
    UnbindScriptEvents();
    bool any = false;
    for (int i = 0; i < kNovelEventCount; ++i)
        any = events_[i].BindEvent(kStoryObjectName, kNovelEventIds[i]) || any;
    if (!any) return;
    vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
    if (holder->HasEngine(nullptr)) context_.reset(holder->GetEngine()->CreateContext());
}

void vylStoryPlayer::UnbindScriptEvents() {
    for (vylAngelScriptEvent& event : events_)
        event.Unbind();
    context_.reset();
}

// ---------------------------------------------------------------- input

void vylStoryPlayer::OnMouseDown(qrMouseEvent& event) {
    (void)event;
    if (!running_) return;
    pendingDown_ = true;
    downButton_ = 1;
}

void vylStoryPlayer::OnMiddleDown(qrMouseEvent& event) {
    (void)event;
    if (!running_) return;
    pendingDown_ = true;
    downButton_ = 2;
}

void vylStoryPlayer::OnRightDown(qrMouseEvent& event) {
    (void)event;
    if (!running_) return;
    pendingDown_ = true;
    downButton_ = 3;
}

void vylStoryPlayer::OnMouseUp(qrMouseEvent& event) {
    (void)event;
    if (!running_) return;
    runner_.Skip(false);
    pendingUp_ = true;
    upButton_ = 1;
}

void vylStoryPlayer::OnMiddleUp(qrMouseEvent& event) {
    (void)event;
    if (!running_) return;
    pendingUp_ = true;
    upButton_ = 2;
}

void vylStoryPlayer::OnRightUp(qrMouseEvent& event) {
    (void)event;
    if (!running_) return;
    pendingUp_ = true;
    upButton_ = 3;
}

void vylStoryPlayer::OnMouseMove(qrMouseEvent& event) {
    (void)event;
    if (running_) pendingMove_ = true;
}

void vylStoryPlayer::OnMouseWheel(qrMouseEvent& event) {
    if (!running_) return;
    pendingWheel_ = true;
    wheelSteps_ = event.value;
}

void vylStoryPlayer::OnKeyDown(std::int32_t key) {
    if (!running_) return;
    if (keysEnabled_) {
        if (key == stepKey_) {
            runner_.Skip(false);
        } else if (key == skipKey_) {
            speed_ = skipSpeed_;
            skipHeld_ = true;
        } else if (key == kSlowKey) {
            slowHeld_ = true;
            speed_ = kSlowSpeed;
        }
    }
    keyDownCode_ = key;
    pendingKeyDown_ = true;
}

void vylStoryPlayer::OnKeyUp(std::int32_t key) {
    if (keysEnabled_) {
        if (key == skipKey_) {
            skipHeld_ = false;
            speed_ = 1.0f;
        } else if (key == kSlowKey) {
            slowHeld_ = false;
            speed_ = 1.0f;
        }
    }
    if (!running_) return;
    keyUpCode_ = key;
    pendingKeyUp_ = true;
}
