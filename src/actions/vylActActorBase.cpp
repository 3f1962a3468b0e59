// Actions on one cast member.
#include "actions/vylActActorBase.h"

#include <memory>

#include "actions/vylPropMessage.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylStoryManager.h"

// Holds the actor name shared by actions on one cast member and lets a property sheet change it.
// The sheet edits the copy in editedActor_, refreshed from actor_ when the choice is built.
// OnActorChanged passes that copy to SetActor, so an override can still undo its preview under the
// old name, then calls OnActorPropertyChanged for the new one and notifies the sheet last.
void vylActActorBase::AddActorProperty(qrPropertySheet* sheet, bool onlyAvailable) {
    if (!sheet) return;
    editedActor_ = actor_;
    qrPropStringEnum* property =
        sheet->AddStringEnum("Actor", &editedActor_, &vylActActorBase::OnActorChanged, this);
    property->SetReadOnly(true);
    int offered = 0;
    if (vylStoryManager* story = vylStoryManager::Current()) {
        const vylCastManager& cast = story->GetCast();
        for (const auto& [id, member] : cast.GetMembers()) {
            // The action's own actor stays on offer although it has an object: with Ann and Bob
            // both on stage and actor_ Bob, Bob is listed and Ann is not.
            if (onlyAvailable && (!member->HasTemplate() || (cast.GetActorObject(id) && id != actor_)))
                continue;
            property->AddChoice(id);
            ++offered;
        }
    }
    if (offered == 0)
        sheet->AddProperty(std::make_unique<vylPropMessage>("There are no actors available", 4, 2));
}

void vylActActorBase::SetActor(const std::string& name) {
    actor_ = name;
}

void vylActActorBase::OnActorPropertyChanged() {}

void vylActActorBase::SyncActor(vylActionSerializer& s) {
    s.Sync("actor", actor_, "");
}

void vylActActorBase::OnActorChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActActorBase*>(user);
    if (!action || (property && !property->ShouldNotify())) return;
    action->SetActor(action->editedActor_);
    action->OnActorPropertyChanged();
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

// The y axis points down, so up subtracts: (640, 700) moved 100 in direction 2 gives (640, 600).
qrVector2 vylActActorBase::Moved(qrVector2 point, int direction, float distance) {
    switch (direction) {
    case 0:
        point.x -= distance;
        break;
    case 1:
        point.x += distance;
        break;
    case 2:
        point.y -= distance;
        break;
    case 3:
        point.y += distance;
        break;
    default:
        break;
    }
    return point;
}
