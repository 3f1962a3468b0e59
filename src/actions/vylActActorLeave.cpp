// Actors walking off.
#include "actions/vylActActorLeave.h"

#include <limits>
#include <memory>

#include "actions/vylActActorBase.h"
#include "actions/vylPropMessage.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylStoryManager.h"

// Takes a cast member off the stage, with an optional fade or slide. Execute fires the destroy
// event, looks the actor up again, then splits the picture from the story object: the picture
// animates on alone until a destroy modifier ends it, while the object and its cast entry go at
// once. The timer is started only for such an animation; otherwise the action is done immediately.
// The preview skips event and animation and just removes the actor.
vylActActorLeave::vylActActorLeave() : vylActionTexts(1) {
    time_ = 0.5f;
    SetWait(true, false);
}

void vylActActorLeave::Sync(vylActionSerializer& s) {
    s.Sync("actor", actor_, "");
    s.Sync("fade", fade_, false, fade_);
    s.Sync("slide", slide_, false, slide_);
    s.Sync("distance", distance_, 0.0f, slide_);
    s.Sync("dir", direction_, kToLeft, slide_);
}

void vylActActorLeave::Execute() {
    vylStoryManager* story = vylStoryManager::Current();
    if (!story) {
        SetDone(true);
        return;
    }
    // Wherever it stands: an actor of the page leaves from under an open screen too.
    vylScene* scene = story->GetActorScene(actor_);
    vylObject* object = scene ? story->GetCast().GetActorObject(actor_) : nullptr;
    const vylPage* page = story->GetCurrentPage();
    if (object && (!page || !page->ScriptsDisabled())) {
        object->FireDestroy();
        // The handler may have deleted the actor (or the whole page): look it up again.
        story = vylStoryManager::Current();
        scene = story ? story->GetActorScene(actor_) : nullptr;
        object = scene ? story->GetCast().GetActorObject(actor_) : nullptr;
    }
    bool animating = false;
    if (object) {
        qrObject* live = object->GetInstance();
        // With no time or no effect chosen, this block is skipped and the actor is gone at once.
        if (live && time_ > 0.0f && (fade_ || slide_)) {
            // Starts from the present opacity, so a half-transparent actor fades from 0.5 to 0
            // without a jump.
            if (fade_) live->AddModifier(new qrObjectModAlpha(live->GetOpacity(), 0.0f, time_), false, true);
            if (slide_) {
                // From x 640, kToLeft with distance 100 ends at 540.
                const qrVector2 from = live->GetPosition();
                live->AddModifier(new qrObjectModPointToPoint(
                                      from, vylActActorBase::Moved(from, direction_, distance_), time_, true),
                                  false, true);
            }
            // Given the same time as the fade and slide, so the picture goes when they end.
            live->AddModifier(new qrObjectModDestroy(time_), false, true);
            // The picture stays in its layer, animating, until the destroy modifier takes it.
            object->AttachInstance(nullptr, false);
            animating = true;
        }
        scene->RemoveObject(object, true);
    }
    // Done even with no object on stage, which clears a stale entry. story is tested again because
    // it was fetched anew after the handler ran.
    if (story) story->GetCast().RemoveActorObject(actor_, false);
    if (animating)
        StartTimer();
    else
        SetDone(true);
}

// Nothing is replayed: Execute took the object and the cast entry away before the wait began, so
// finishing is all that is left.
void vylActActorLeave::Resume() {
    SetDone(true);
}

bool vylActActorLeave::ApplyPreview(bool editing) {
    // Editing the action leaves the actor on stage. Otherwise the result is true even if nobody
    // was there to remove.
    if (editing) return false;
    vylStoryManager* story = vylStoryManager::Current();
    if (!story) return false;
    vylScene* scene = story->GetCurrentScene();
    if (vylObject* object = story->GetCast().GetActorOnStage(actor_, scene))
        scene->RemoveObject(object, true);
    story->GetCast().RemoveActorObject(actor_, false);
    return true;
}

std::string vylActActorLeave::GetCaption() const {
    if (actor_.empty()) return "Withdraw actor ...";
    return "Withdraw #ICON:Actor##LINE[" + actor_ + "]#END";
}

void vylActActorLeave::NotifyChanged() {
    NotifyPropertyChanged();
}

void vylActActorLeave::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    // The property edits actor_ itself, with no working copy, since nothing here has to be undone
    // under the old name.
    qrPropStringEnum* actor = sheet->AddStringEnum("Actor", &actor_, &vylActActorLeave::OnActorChosen, this);
    int onStage = 0;
    if (story) {
        for (const auto& [id, member] : story->GetCast().GetMembers()) {
            (void)member;
            // Offers just the actors of the current scene, which is narrower than Execute, where
            // any scene on stage may hold the actor.
            if (!story->GetCast().GetActorOnStage(id, scene)) continue;
            actor->AddChoice(id);
            ++onStage;
        }
    }
    if (onStage == 0)
        sheet->AddProperty(
            std::make_unique<vylPropMessage>("No actor has entered the current scene yet", 4, 2));

    sheet->AddTitle("Transition");
    sheet->AddBool("Fade out", &fade_, &vylAction::OnPropertyChangedRefresh, this);
    sheet->AddBool("Slide", &slide_, &vylAction::OnPropertyChangedRefresh, this);
    if (slide_) {
        sheet->AddFloat("Distance", &distance_, 0.0f, std::numeric_limits<float>::max());
        qrPropEnum* direction = sheet->AddEnum("Direction", &direction_);
        for (const char* choice : {"To left", "To right", "To top", "To bottom"})
            direction->AddChoice(choice);
    }
    if (fade_ || slide_) AddTimingProperties(sheet);
}

void vylActActorLeave::OnActorChosen(qrProperty*, void* user) {
    if (auto* action = static_cast<vylActActorLeave*>(user)) action->NotifyChanged();
}
