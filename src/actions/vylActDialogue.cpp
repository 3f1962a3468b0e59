// Dialogue.
#include "actions/vylActDialogue.h"

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "actions/vylPropMessage.h"
#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "scene/objects/qrStateObject.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionEvent.h"
#include "story/vylActionSerializer.h"
#include "story/vylActor.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAudioProvider.h"
#include "story/vylPropertyChangeNotifier.h"
#include "story/vylScene.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"
#include "text/qrSystemText.h"
#include "text/qrTextBase.h"
#include "widgets/vylTraitDialogueAgent.h"
#include "widgets/vylTraitNameAgent.h"
#include "widgets/vylTraitPortraitAgent.h"

namespace {

// Plays one paragraph of dialogue and previews it in the editor. Execute finds the scene's text
// agents, writes the phrase and the speaker's name, sets portrait and actor states, starts the
// voice and logs the paragraph. Update then raises the waiting flag once the text has finished
// revealing, while Skip completes a running reveal or, if there is none, dismisses the paragraph.
// Scene objects may vanish between calls, so CollectTextAgents and FindPortraitAndActor refresh
// the stored pointers. The text maps also carry the old texts that RevertPreview restores.
vylScene* CurrentScene() {
    const vylStoryManager* story = vylStoryManager::Current();
    return story ? story->GetCurrentScene() : nullptr;
}

// Null when no project is open; callers then do without the project defaults.
const vylPlayerSettings* PlayerSettings() {
    return vylProjectManager::Exists() ? &vylProjectManager::Instance()->GetPlayerSettings() : nullptr;
}

void SetWaiting(bool waiting) {
    if (vylStoryPlayer* player = vylStoryPlayer::Current()) player->SetWaiting(waiting);
}

// The default transition goes to a state object that has none of its own.
void ApplyDefaultTransition(qrStateObject* state, int transition) {
    if (transition != 0 && state->GetTransition() == 0)
        state->SetTransition(static_cast<qrStateTransition>(transition));
}

} // namespace

// ---------------------------------------------------------------- the element

void vylActDialogue::Sync(vylActionSerializer& s) {
    s.Sync("who", speaker_, "");
    s.Sync("phrase", phrase_, "");
    s.Sync("portrait-state", portraitStateName_, "", !portraitStateName_.empty());
    s.Sync("portrait-auto", portraitAuto_, false, portraitAuto_);
    s.Sync("actor-state", actorState_, "", !actorState_.empty());
    // The voice's volume and balance are written with the voice only.
    const bool voiced = !vocal_.empty();
    s.Sync("vocal", vocal_, "", voiced);
    s.Sync("volume", volume_, 1.0f, voiced);
    s.Sync("balance", balance_, 0.0f, voiced);
    s.Sync("append", append_, false, append_);
    // Here true is the default, so the value is written when it is false, the reverse of "append".
    s.Sync("newline", newLine_, true, !newLine_);
}

std::string vylActDialogue::GetCaption() const {
    if (phrase_.empty() && speaker_.empty()) return "(Empty)";
    if (!speaker_.empty()) return speaker_ + ": " + phrase_;
    return phrase_;
}

void vylActDialogue::CollectAssets(qrAssetDependencies& dependencies) {
    if (!vocal_.empty()) dependencies.AddAsset("Audio", vocal_);
}

// ---------------------------------------------------------------- the agents

void vylActDialogue::CollectTextAgents() {
    // The maps hold a preview's saved texts as their values, and these are lost here; new entries
    // start with an empty string. RevertPreview therefore copies both maps before it calls this.
    dialogueTexts_.clear();
    nameTexts_.clear();
    if (const vylScene* scene = CurrentScene()) {
        std::list<qrObject*> agents;
        scene->CollectAgents(vylAgentRole::kDialogue, agents);
        for (qrObject* agent : agents)
            if (agent && agent->IsA("TextBase")) dialogueTexts_[static_cast<qrTextBase*>(agent)];
        agents.clear();
        scene->CollectAgents(vylAgentRole::kSpeakerName, agents);
        for (qrObject* agent : agents)
            if (agent && agent->IsA("TextBase")) nameTexts_[static_cast<qrTextBase*>(agent)];
    }
    hasDialogueTexts_ = !dialogueTexts_.empty();
    hasNameTexts_ = !nameTexts_.empty();
}

// Unlike the text maps, this reaches agents of any object type, so a role's objects that are not
// texts are shown and hidden too.
void vylActDialogue::SetAgentsVisible(vylAgentRole role, bool visible) const {
    const vylScene* scene = CurrentScene();
    if (!scene) return;
    std::list<qrObject*> agents;
    scene->CollectAgents(role, agents);
    for (qrObject* agent : agents)
        if (agent) agent->SetVisible(visible);
}

// Null for an empty name and for one that is not in the cast. Such a speaker still gets the name
// shown, but no actor colour, state or portrait.
vylActor* vylActDialogue::Speaker() const {
    vylStoryManager* story = vylStoryManager::Current();
    return story && !speaker_.empty() ? story->GetCast().GetMember(speaker_) : nullptr;
}

void vylActDialogue::FindPortraitAndActor() {
    // Everything is reset first, so an early return leaves no pointer from an earlier lookup
    // behind.
    portrait_ = nullptr;
    portraitState_ = nullptr;
    portraitActor_.clear();
    actorStateObject_ = nullptr;
    const vylActor* member = Speaker();
    const vylScene* scene = CurrentScene();
    if (!member || !scene) return;
    if (member->HasTemplate()) {
        // The story manager needs no check here: Speaker() could not have returned a member
        // without one.
        const vylObject* actor = vylStoryManager::Current()->GetCast().GetActorObject(speaker_);
        qrObject* live = actor ? actor->GetInstance() : nullptr;
        if (live && live->IsA("StateObject")) actorStateObject_ = qrStateObject::FromObject(live);
    }
    std::list<qrObject*> portraits;
    scene->CollectAgents(vylAgentRole::kPortrait, portraits);
    for (qrObject* object : portraits) {
        if (!object) continue;
        const auto* trait = dynamic_cast<const vylTraitPortraitAgent*>(object->FindModifier("Portrait"));
        // The first state object whose portrait trait names this speaker wins; later ones are not
        // looked at.
        if (!trait || trait->GetActor() != speaker_ || !object->IsA("StateObject")) continue;
        portrait_ = object;
        portraitState_ = qrStateObject::FromObject(object);
        // Set when a portrait is found, and otherwise left empty by the reset above. OnNameChanged
        // compares the new name with it.
        portraitActor_ = speaker_;
        return;
    }
}

std::string vylActDialogue::GetSpeakerName(const std::string& text) const {
    vylStoryManager* story = vylStoryManager::Current();
    const vylActor* member = story ? story->GetCast().GetMember(text) : nullptr;
    // The text is tried as a cast key first; one that matches no member is taken as the name to
    // show.
    return member ? member->GetName() : text;
}

void vylActDialogue::SetDialogueText(qrTextBase* text, const std::string& value, bool showAtOnce,
                                     bool append) const {
    const auto* dialogue = dynamic_cast<const vylTraitDialogueAgent*>(text->FindModifier("ShowDialogue"));
    const auto* name = dynamic_cast<const vylTraitNameAgent*>(text->FindModifier("ShowName"));
    // A text without either trait counts as willing to take the actor's colour; one trait that
    // declines is enough to prevent it.
    const bool colours = (!dialogue || dialogue->UsesActorColor()) && (!name || name->UsesActorColor());
    const vylActor* member = Speaker();
    std::string shown = value;
    if (member && colours) {
        if (text->IsA("SystemText")) {
            // A system text gets the colour through its list, and its string stays free of markup.
            static_cast<qrSystemText*>(text)->GetColorList().push_front(member->GetColor());
        } else {
            // Other texts carry the colour inside the string: "Hello" becomes the colour in square
            // brackets, then Hello, then [/#].
            shown = "[" + member->GetColor().AsString() + "]" + value + "[/#]";
        }
    } else if (text->IsA("SystemText")) {
        // Without this, a colour put there for an earlier speaker would remain in the list.
        static_cast<qrSystemText*>(text)->GetColorList().clear();
    }
    // Appending needs the dialogue trait, so a text that has just the name trait is replaced even
    // when append is asked for.
    if (append && dialogue)
        text->AppendText(shown, newLine_, showAtOnce);
    else
        text->SetText(shown, showAtOnce);
    const vylPlayerSettings* settings = PlayerSettings();
    // The value -1 leaves the text's own speed in place.
    if (settings && settings->defaultTextSpeed != -1)
        text->SetSpeed(static_cast<float>(settings->defaultTextSpeed));
}

void vylActDialogue::ShowInTexts(const TextMap& texts, const std::string& value) const {
    for (const auto& entry : texts) {
        qrTextBase* text = entry.first;
        SetDialogueText(text, value, false, append_);
        // With append on, the reveal is resumed rather than started over, so words already on
        // screen are not revealed again.
        if (append_)
            text->ResumeAnimation();
        else
            text->StartAnimation(true);
        // Laid out at once.
        text->Update(0.0f);
    }
}

void vylActDialogue::ReportNoTexts() {
    // With nowhere to show the paragraph, both roles are hidden and the action is marked done, so
    // that it does not wait for a reveal that cannot happen.
    SetAgentsVisible(vylAgentRole::kDialogue, false);
    SetAgentsVisible(vylAgentRole::kSpeakerName, false);
    ReportError("No dialogue text objects found");
    SetDone(true);
}

bool vylActDialogue::IsRevealing() const {
    // Name texts are not asked, so a name still animating does not hold up the paragraph. With no
    // dialogue texts the result is false.
    return std::any_of(dialogueTexts_.begin(), dialogueTexts_.end(),
                       [](const TextMap::value_type& entry) { return entry.first->IsAnimating(); });
}

// ---------------------------------------------------------------- playing

void vylActDialogue::Execute() {
    CollectTextAgents();
    // Cleared here because Resume runs the same code again on an action that may already be done.
    SetDone(false);
    if (!hasDialogueTexts_ && !hasNameTexts_) {
        ReportNoTexts();
        return;
    }

    std::string loggedPhrase;
    if (hasDialogueTexts_) {
        std::string paragraph = phrase_;
        if (vylStoryHost* application = vylStoryHost::GetCurrent()) {
            // The handler gets a local copy that it may rewrite; phrase_ keeps the authored text.
            application->FireParagraphEvent(&paragraph);
            // The handler may have deleted text objects this lookup found.
            CollectTextAgents();
            if (!hasDialogueTexts_ && !hasNameTexts_) {
                ReportNoTexts();
                return;
            }
        }
        if (hasDialogueTexts_) {
            // Variables are filled in after the handler has run, so those it put into the
            // paragraph are replaced too. The same result goes to the screen and to the log.
            loggedPhrase = SubstituteVariables(paragraph);
            ShowInTexts(dialogueTexts_, loggedPhrase);
        }
    }
    std::string loggedName;
    if (hasNameTexts_) {
        // Substitution comes first, so a variable may hold the cast key that is then turned into
        // the member's name.
        loggedName = GetSpeakerName(SubstituteVariables(speaker_));
        ShowInTexts(nameTexts_, loggedName);
    }
    // Visibility follows the authored fields: a paragraph without a speaker hides the name box,
    // and one without a phrase hides the dialogue box.
    SetAgentsVisible(vylAgentRole::kDialogue, !phrase_.empty());
    SetAgentsVisible(vylAgentRole::kSpeakerName, !speaker_.empty());
    // Drops a waiting mark that may still be set, since the new text has yet to be revealed.
    SetWaiting(false);

    FindPortraitAndActor();
    const vylPlayerSettings* settings = PlayerSettings();
    const int defaultTransition = settings ? settings->defaultActorTransition : 0;
    // With both fields empty the paragraph just clears and hides the boxes. It ends here, without
    // waiting, playing a voice or adding a log entry.
    if (phrase_.empty() && speaker_.empty()) {
        SetDone(true);
        return;
    }

    std::string shownState = portraitStateName_;
    // An automatic portrait follows the actor. With actorState_ "happy" it shows "happy"; with
    // actorState_ empty and the actor now "sad" it shows "sad". Without a live actor object the
    // stored portrait name is used.
    if (portraitAuto_ && actorStateObject_)
        shownState = actorState_.empty() ? actorStateObject_->GetCurrentState() : actorState_;
    if (portrait_ && portraitState_ && !shownState.empty()) {
        // The transition has to be in place before SetState starts the change.
        ApplyDefaultTransition(portraitState_, defaultTransition);
        portraitState_->SetState(shownState, true);
        portrait_->SetVisible(true);
    }
    if (actorStateObject_ && !actorState_.empty()) {
        ApplyDefaultTransition(actorStateObject_, defaultTransition);
        actorStateObject_->SetState(actorState_, true);
    }

    // A paragraph with a voice owns the voice channel until it is dismissed, whether or not its
    // own voice started: a voice still speaking from before must not run on under it.
    voicePlaying_ = !vocal_.empty();
    if (!vocal_.empty()) {
        // The cast gives null both for an absent asset and for one of another type, and both end
        // in the error below.
        auto* voice = dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAsset("Audio", vocal_));
        if (voice)
            vylAudioManager::Instance()->Play(voice, vylAudioManager::kVoice, volume_, balance_, 0);
        else
            ReportError("Audio asset missing or undefined: " + vocal_);
    }

    const vylStoryManager* story = vylStoryManager::Current();
    vylPage* page = story ? story->GetCurrentPage() : nullptr;
    vylStoryPlayer* player = vylStoryPlayer::Current();
    // Names and phrases are logged as shown, after substitution. Either one stays empty if the
    // scene had no text for it.
    if (page && player) player->GetStoryLog().AddParagraph(page->GetUID(), loggedName, loggedPhrase);
}

void vylActDialogue::Update(float) {
    // The runner ticks a paragraph once more after the click that ended it: the waiting flag
    // must stay cleared, or the next action (a fade, a move) would show the waiting mark.
    if (IsDone()) return;
    // Found again: a script may have deleted a text object since the last frame.
    CollectTextAgents();
    // A scene with name texts alone does not raise the flag here, though the action still stays
    // open until it is skipped.
    if (hasDialogueTexts_ && !IsRevealing()) SetWaiting(true);
}

void vylActDialogue::Skip() {
    CollectTextAgents();
    // While text is still appearing, a skip completes it, cuts the voice and leaves the action
    // open. The next skip finds nothing animating and goes on to dismiss the paragraph.
    if (hasDialogueTexts_ && IsRevealing()) {
        for (const auto& entry : dialogueTexts_)
            entry.first->FinishAnimation();
        StopVoice();
        return;
    }
    // Found again: the objects of the last lookup may be gone.
    FindPortraitAndActor();
    // The portrait is hidden if this paragraph was set to show one; otherwise it is left as the
    // scene has it.
    if (portrait_ && (!portraitStateName_.empty() || portraitAuto_)) portrait_->SetVisible(false);
    SetWaiting(false);
    SetAgentsVisible(vylAgentRole::kDialogue, false);
    SetAgentsVisible(vylAgentRole::kSpeakerName, false);
    StopVoice();
    SetDone(true);
}

void vylActDialogue::StopVoice() {
    // The flag keeps a paragraph without a voice of its own from cutting the channel, and makes a
    // second call do nothing.
    if (!voicePlaying_) return;
    vylAudioManager::Instance()->StopChannel(vylAudioManager::kVoice);
    voicePlaying_ = false;
}

void vylActDialogue::Resume() {
    // Resuming replays the whole paragraph, so the paragraph event fires again and another log
    // entry is added.
    Execute();
}

// ---------------------------------------------------------------- editor preview

bool vylActDialogue::ApplyPreview(bool editing) {
    savedPortraitState_.clear();
    savedActorState_.clear();
    portrait_ = nullptr;
    portraitState_ = nullptr;
    actorStateObject_ = nullptr;
    previewApplied_ = false;
    CollectTextAgents();
    previewApplied_ = true;
    for (auto& [text, saved] : dialogueTexts_) {
        // The binding is a reference, so this stores the old text in the map itself. It has to
        // happen before SetDialogueText replaces it.
        saved = text->GetText();
        // The raw phrase is shown, at once and without substitution, so variables appear as they
        // were typed.
        SetDialogueText(text, phrase_, true, append_);
    }
    const std::string name = GetSpeakerName(speaker_);
    for (auto& [text, saved] : nameTexts_) {
        saved = text->GetText();
        SetDialogueText(text, name, true, append_);
    }
    FindPortraitAndActor();
    if (actorStateObject_ && !actorState_.empty()) {
        // A saved name that is not empty also tells RevertPreview that there is something to
        // restore.
        savedActorState_ = actorStateObject_->GetCurrentState();
        actorStateObject_->SetState(actorState_, false);
    }
    // Texts and the actor's state are previewed either way; the portrait is touched only while
    // editing.
    if (!editing) return true;
    std::string state = portraitStateName_;
    // The actor's new state was applied just above, so reading the current one gives the portrait
    // the previewed state.
    if (portraitAuto_ && actorStateObject_) state = actorStateObject_->GetCurrentState();
    if (portrait_ && portraitState_ && !state.empty()) {
        savedPortraitVisible_ = portrait_->IsVisible();
        savedPortraitState_ = portraitState_->GetCurrentState();
        portraitState_->SetState(state, false);
        portrait_->SetVisible(true);
    }
    return true;
}

void vylActDialogue::RevertPreview() {
    previewApplied_ = false;
    // Only the objects still there get their text back.
    const TextMap dialogue = dialogueTexts_;
    const TextMap names = nameTexts_;
    CollectTextAgents();
    auto restore = [](const TextMap& saved, const TextMap& current) {
        for (const auto& entry : current) {
            const auto found = saved.find(entry.first);
            // A text that joined the scene after the preview has no saved value and is left alone.
            if (found == saved.end()) continue;
            // The preview may have put the speaker's colour in this list, and the restored text
            // must not inherit it.
            if (entry.first->IsA("SystemText"))
                static_cast<qrSystemText*>(entry.first)->GetColorList().clear();
            entry.first->SetText(found->second, true);
        }
    };
    restore(dialogue, dialogueTexts_);
    restore(names, nameTexts_);
    // Remembered before the pointers are dropped, so that the objects are searched for again only
    // if the preview had found some.
    const bool hadPortrait = portrait_ || actorStateObject_;
    portrait_ = nullptr;
    portraitState_ = nullptr;
    actorStateObject_ = nullptr;
    if (hadPortrait) FindPortraitAndActor();
    // An empty saved state means the preview did not touch the portrait, so its visibility is not
    // restored either.
    if (portrait_ && portraitState_ && !savedPortraitState_.empty()) {
        portraitState_->SetState(savedPortraitState_, false);
        portrait_->SetVisible(savedPortraitVisible_);
    }
    if (actorStateObject_ && !savedActorState_.empty()) actorStateObject_->SetState(savedActorState_, false);
    // Emptied so that another revert does not apply the same states again.
    savedPortraitState_.clear();
    savedActorState_.clear();
}

// ---------------------------------------------------------------- property sheet

void vylActDialogue::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = CurrentScene();

    // Speakers of the page's other paragraphs and the cast, sorted, once each.
    std::vector<std::string> names;
    if (story) {
        if (const vylPage* page = story->GetCurrentPage())
            for (const auto& action : page->GetActionList().GetActions()) {
                const auto* other = dynamic_cast<const vylActDialogue*>(action.get());
                // This action's own speaker is left out here and added once below.
                if (other && other != this && !other->speaker_.empty() && other->speaker_ != speaker_)
                    names.push_back(other->speaker_);
            }
        for (const auto& member : story->GetCast().GetMembers())
            names.push_back(member.first);
    }
    if (!speaker_.empty()) names.push_back(speaker_);
    // unique removes just neighbouring duplicates, so the sort must come first: Bob, Ann, Bob
    // becomes Ann, Bob.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    qrPropStringEnum* name = sheet->AddStringEnum("Name", &speaker_, &vylActDialogue::OnNameChanged, this);
    for (const std::string& each : names)
        name->AddChoice(each);
    sheet->AddLongString("Phrase", &phrase_, &vylActDialogue::OnPhraseChanged, this);
    if (!scene || !scene->FindAgent(vylAgentRole::kDialogue, "TextBase"))
        sheet->AddProperty(
            std::make_unique<vylPropMessage>("Hint: There are no text objects in the current scene that can "
                                             "display this dialogue.\n\nClick here to "
                                             "learn more.",
                                             1, 5));
    sheet->AddBool("Append", &append_, &vylActDialogue::OnAppendChanged, this);
    // The option has an effect only when appending, so it is offered only then.
    if (append_) sheet->AddBool("On new line", &newLine_, &vylAction::OnPropertyChangedPreview, this);

    const vylActor* member = Speaker();
    if (member && scene) {
        // The title goes in before it is known whether anything will follow; it is taken out again
        // below if neither list was added.
        qrProperty* title = sheet->AddTitle("[Actor] " + speaker_);
        bool added = false;
        FindPortraitAndActor();
        if (actorStateObject_ && actorStateObject_->GetStateNames().size() > 1) {
            const auto& states = actorStateObject_->GetStateNames();
            const auto at = std::find(states.begin(), states.end(), actorState_);
            // Index 0 means no change and also covers a stored name the object does not have. With
            // states idle and happy, "happy" is at position 1 and gives choice 2.
            actorStateChoice_ = at == states.end() ? 0 : static_cast<std::int32_t>(at - states.begin()) + 1;
            qrPropEnum* choice = sheet->AddEnum("Change state", &actorStateChoice_,
                                                &vylActDialogue::OnActorStateChanged, this);
            choice->AddChoice("(Don't change)");
            for (const std::string& state : states)
                choice->AddChoice(state);
            added = true;
        }
        if (portraitState_) {
            const auto& states = portraitState_->GetStateNames();
            const auto at = std::find(states.begin(), states.end(), portraitStateName_);
            // Two fixed entries come first: 0 for automatic, 1 for no portrait or an unknown name.
            // With states idle and happy, "happy" at position 1 gives choice 3.
            portraitChoice_ = portraitAuto_        ? 0
                              : at == states.end() ? 1
                                                   : static_cast<std::int32_t>(at - states.begin()) + 2;
            qrPropEnum* choice =
                sheet->AddEnum("Portrait", &portraitChoice_, &vylActDialogue::OnPortraitChanged, this);
            choice->AddChoice("(Automatic)");
            choice->AddChoice("(Don't show portrait)");
            for (const std::string& state : states)
                choice->AddChoice(state);
            added = true;
        }
        if (!added) sheet->RemoveProperty(title, true);
    }

    sheet->AddTitle("Vocal");
    vylPropDynamic::AddTo(sheet, "Audio asset", &vocal_,
                          std::make_unique<vylPropDynamicAudioProvider>(vylPropDynamicAudioProvider::kVoice));
    sheet->AddSlider("Volume", &volume_, 0.0f, 1.0f);
    sheet->AddSlider("Balance", &balance_, -1.0f, 1.0f);
}

void vylActDialogue::OnPhraseChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActDialogue*>(user);
    if (!action) return;
    // An appended phrase must follow the text that stood before it, so writing it directly on each
    // edit would not do; the shared preview callback handles this case.
    if (action->append_) {
        vylAction::OnPropertyChangedPreview(property, user);
        return;
    }
    action->CollectTextAgents();
    for (const auto& entry : action->dialogueTexts_)
        action->SetDialogueText(entry.first, action->phrase_, true, false);
    action->NotifyPropertyChanged();
}

void vylActDialogue::OnNameChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActDialogue*>(user);
    if (!action) return;
    action->CollectTextAgents();
    for (const auto& entry : action->nameTexts_)
        action->SetDialogueText(entry.first, action->speaker_, true, false);
    // The stored state was picked from the previous speaker's portrait and need not exist for the
    // new one.
    action->portraitStateName_.clear();
    if (action->speaker_ != action->portraitActor_) {
        const bool member = action->Speaker() != nullptr;
        // The preview is redone if the new name is a cast member or the old one had a portrait;
        // switching between plain names needs the text change alone.
        if (member || !action->portraitActor_.empty()) {
            action->RevertPreview();
            action->ApplyPreview(true);
            // The actor section depends on the speaker, so the sheet is told that its content
            // changed.
            if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
            if (!member) action->portraitActor_.clear();
        }
    }
    action->NotifyPropertyChanged();
}

void vylActDialogue::OnAppendChanged(qrProperty* property, void* user) {
    // Switching append adds or removes the "On new line" option, so the sheet has to be refreshed.
    vylAction::OnPropertyChangedRefresh(property, user);
    vylPropertyChangeNotifier::Instance()->Notify(
        &qrObserver<vylPropertyChangeNotifier>::OnBackgroundChanged);
}

void vylActDialogue::OnPortraitChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActDialogue*>(user);
    if (!action) return;
    // The old portrait state is put back before the new choice is applied, so the next preview
    // saves the scene's own state and not a previewed one.
    action->RevertPreview();
    const std::int32_t choice = action->portraitChoice_;
    action->portraitStateName_.clear();
    // Choice 0 turns automatic on. Choice 1 leaves it off with an empty name, which means no
    // portrait.
    action->portraitAuto_ = choice == 0;
    if (choice >= 2) {
        // The revert above may have dropped the pointers, so the portrait is looked up again
        // before its states are read.
        action->FindPortraitAndActor();
        if (action->portraitState_) {
            const auto& states = action->portraitState_->GetStateNames();
            // Choice 3 picks position 1. A choice beyond the present list leaves the name empty.
            if (static_cast<std::size_t>(choice - 2) < states.size())
                action->portraitStateName_ = states[static_cast<std::size_t>(choice - 2)];
        }
    }
    action->ApplyPreview(true);
}

void vylActDialogue::OnActorStateChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActDialogue*>(user);
    if (!action) return;
    const std::int32_t choice = action->actorStateChoice_;
    action->actorState_.clear();
    // Choice 0 leaves the name empty, which means the actor's state is not changed; choice 2 picks
    // position 1.
    if (choice > 0) {
        action->FindPortraitAndActor();
        if (action->actorStateObject_) {
            const auto& states = action->actorStateObject_->GetStateNames();
            if (static_cast<std::size_t>(choice - 1) < states.size())
                action->actorState_ = states[static_cast<std::size_t>(choice - 1)];
        }
    }
    // The revert works from savedActorState_, so it still restores the right state although
    // actorState_ has already changed.
    action->RevertPreview();
    action->ApplyPreview(true);
}
