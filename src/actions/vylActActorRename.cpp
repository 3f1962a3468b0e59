// Renaming cast members.
#include "actions/vylActActorRename.h"

#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylStoryManager.h"

namespace {

// Changes the shown name of a cast member, found by the id in actor_. Execute sets the name and
// keeps no way back; ApplyPreview first stores the old name, and RevertPreview restores it once,
// guarded by previewed_. An id the cast does not know changes nothing.
vylActor* Member(const std::string& id) {
    vylStoryManager* story = vylStoryManager::Current();
    return story ? story->GetCast().GetMember(id) : nullptr;
}

} // namespace

void vylActActorRename::Sync(vylActionSerializer& s) {
    SyncActor(s);
    s.Sync("name", name_, "");
}

void vylActActorRename::Execute() {
    if (vylActor* member = Member(actor_)) member->SetName(name_);
}

bool vylActActorRename::ApplyPreview(bool) {
    vylActor* member = Member(actor_);
    if (!member) return false;
    // RevertPreview has to run before another preview, or the previewed name would be stored as
    // the old one.
    previousName_ = member->GetName();
    previewed_ = true;
    member->SetName(name_);
    return true;
}

void vylActActorRename::RevertPreview() {
    if (!previewed_) return;
    previewed_ = false;
    if (vylActor* member = Member(actor_)) member->SetName(previousName_);
}

void vylActActorRename::SetActor(const std::string& name) {
    // Comes before the id changes, because previousName_ belongs to the member chosen until now.
    RevertPreview();
    actor_ = name;
}

void vylActActorRename::OnActorPropertyChanged() {
    ApplyPreview(true);
    NotifyPropertyChanged();
}

std::string vylActActorRename::GetCaption() const {
    if (actor_.empty()) return "Rename actor ...";
    return "Rename #ICON:Actor##LINE[" + actor_ + "]#END to \"" + name_ + "\"";
}

void vylActActorRename::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddActorProperty(sheet, false);
    sheet->AddString("New name", &name_);
}
