// Set objects switched to a named state by a page; leans on the cast (actors' sets) and the
// project's player settings.
#include "actions/vylActChangeState.h"

#include "actions/vylPropMessage.h"
#include "scene/objects/qrStateObject.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylPlayerSettings.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"

namespace {

// Puts a set object into a named state, with its transition during play and without it in the
// editor preview. Execute first lends the project's default transition to an actor's set that has
// none, which is what IsActor decides. The editor works with a choice index, and OnStateChosen
// turns that index into the name that playing, previewing and the caption use. The state replaced
// by ApplyPreview is held in previewed_ for RevertPreview.
bool IsActor(const vylObject* target) {
    vylStoryManager* story = vylStoryManager::Current();
    return story && story->GetCast().IsActorObject(target);
}

} // namespace

void vylActChangeState::Sync(vylActionSerializer& s) {
    vylActManipulate::Sync(s);
    s.Sync("state", choice_, 0);
    // The name decides what is shown; the index above serves the property sheet.
    s.Sync("desc", state_, "");
}

void vylActChangeState::Execute() {
    SetDone(true);
    vylObject* target = FindTargetOrReport();
    if (!target) return;
    qrStateObject* state = qrStateObject::FromObject(LiveOf(target));
    if (!state) {
        ReportError("Object is not a Set");
        return;
    }
    const int transition = vylProjectManager::Exists()
                               ? vylProjectManager::Instance()->GetPlayerSettings().defaultActorTransition
                               : 0;
    // With a project default of 2, an actor's set at 0 takes 2, while a set already at 1 keeps 1.
    // This must come before SetState so that the change below can use it, and the value stays on
    // the object afterwards.
    if (transition != 0 && state->GetTransition() == 0 && IsActor(target))
        state->SetTransition(static_cast<qrStateTransition>(transition));
    state->SetState(state_, true);
}

bool vylActChangeState::ApplyPreview(bool) {
    qrStateObject* state = qrStateObject::FromObject(FindLiveTarget());
    if (!state) return false;
    // Read before the switch, as the old state can no longer be asked for afterwards.
    previewed_ = state->GetCurrentState();
    state->SetState(state_, false);
    return true;
}

void vylActChangeState::RevertPreview() {
    if (qrStateObject* state = qrStateObject::FromObject(FindLiveTarget()))
        state->SetState(previewed_, false);
}

std::string vylActChangeState::GetCaption() const {
    if (target_.empty()) return "Change state of object ...";
    return "Change state of #ICON:Set##LINE[" + target_ + "]#END to #LINE[" + state_ + "]#END";
}

void vylActChangeState::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddObjectProperty(sheet, "StateObject");
    qrStateObject* state = qrStateObject::FromObject(FindLiveTarget());
    if (!state) return;
    qrPropEnum* choice = sheet->AddEnum("State", &choice_, &vylActChangeState::OnStateChosen, this);
    // The placeholder takes index 0, so the state names start at 1.
    choice->AddChoice("<Select state>");
    for (const std::string& name : state->GetStateNames())
        choice->AddChoice(name);
    if (state->GetStateNames().size() == 1)
        sheet->AddProperty(
            std::make_unique<vylPropMessage>("This object only has a single state that cannot change", 4, 2));
}

void vylActChangeState::OnStateChosen(qrProperty*, void* user) {
    auto* action = static_cast<vylActChangeState*>(user);
    if (!action) return;
    qrStateObject* state = qrStateObject::FromObject(action->FindLiveTarget());
    // Choice 2 picks the name at position 1. Choice 0, or one beyond the list, keeps the earlier
    // state_.
    if (state && action->choice_ > 0 &&
        static_cast<std::size_t>(action->choice_) <= state->GetStateNames().size()) {
        action->state_ = state->GetStateNames()[static_cast<std::size_t>(action->choice_ - 1)];
        // previewed_ is left alone here, so a later revert still returns to the state from before
        // the preview.
        state->SetState(action->state_, false);
    }
    action->NotifyPropertyChanged();
}
