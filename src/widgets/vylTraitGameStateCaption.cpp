// The saved-game caption trait.
#include "widgets/vylTraitGameStateCaption.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/gamestate/vylGameStateInfo.h"
#include "story/vylStoryHost.h"
#include "text/qrTextBase.h"

namespace {

// Puts the details of a saved game onto an object. Attaching during play registers with the
// current saved-game manager and fills the object at once; a save into the same slot or an edited
// setting then runs Refresh again. Refresh looks the slot up afresh each time and keeps nothing
// from the last lookup. Detaching or destroying the trait ends the registration.
constexpr std::int32_t kLastEditorSlot = 100;

} // namespace

// The manager was handed this object's address, so the registration must end before the object
// does.
vylTraitGameStateCaption::~vylTraitGameStateCaption() {
    StopObserving();
}

vylGameStateManager* vylTraitGameStateCaption::CurrentManager() {
    vylStoryHost* application = vylStoryHost::GetCurrent();
    return application ? &application->GetGameStateManager() : nullptr;
}

void vylTraitGameStateCaption::OnAttach(qrObject* target, bool) {
    text_ = target;
    vylGameStateManager* manager = CurrentManager();
    if (!StoryPlays() || !manager) return;
    // Attaching again under the same manager must not register twice; under a different one the
    // old registration is dropped first.
    if (observed_ != manager) {
        StopObserving();
        manager->AddObserver(this);
        observed_ = manager;
    }
    Refresh();
}

void vylTraitGameStateCaption::OnDetach(qrObject*) {
    StopObserving();
    text_ = nullptr;
}

void vylTraitGameStateCaption::StopObserving() {
    // Only the manager of the application still running: an earlier one is gone.
    if (observed_ && observed_ == CurrentManager()) observed_->RemoveObserver(this);
    // Cleared even when nothing was removed, so that the next OnAttach registers anew.
    observed_ = nullptr;
}

void vylTraitGameStateCaption::OnStateSaved(int slot) {
    if (slot == slot_) Refresh();
}

void vylTraitGameStateCaption::Refresh() {
    vylGameStateManager* manager = CurrentManager();
    if (!text_ || !StoryPlays() || !manager || !manager->GetProvider()) return;
    const vylGameStateInfo* info = manager->GetProvider()->GetStateInfo(slot_);
    // The static cast is valid only after the type test. Null marks an object that can be shown or
    // hidden but takes no words.
    qrTextBase* text = IsOfType(text_, "TextBase") ? static_cast<qrTextBase*>(text_) : nullptr;
    if (!info) {
        if (hide_) text_->SetVisible(false);
        // The words are cleared whether or not the object is hidden, so a visible text does not
        // keep an earlier slot's caption.
        if (text) text->SetText("", true);
        return;
    }
    // Done whatever hide_ says, since an earlier look at the empty slot may have hidden the
    // object.
    text_->SetVisible(true);
    if (!text) return;
    switch (display_) {
    case kCaption:
        text->SetText(info->title, true);
        break;
    case kDescription:
        text->SetText(info->description, true);
        break;
    case kTimestamp:
        text->SetText(info->stamp.Format(false), true);
        break;
    // Load does not limit "type", so a value outside 0 to 2 ends here and leaves the words as they
    // were.
    default:
        break;
    }
}

bool vylTraitGameStateCaption::Load(qrXML* cursor) {
    if (!cursor) return false;
    slot_ = cursor->ReadInt("slot", 0);
    if (slot_ < 1) slot_ = 0;
    display_ = cursor->ReadInt("type", kCaption);
    hide_ = cursor->ReadBool("hide", false);
    return true;
}

bool vylTraitGameStateCaption::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    cursor->WriteInt("slot", slot_);
    cursor->WriteInt("type", display_);
    cursor->WriteBoolIfTrue("hide", hide_);
    return true;
}

void vylTraitGameStateCaption::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddInt("Save slot (0-100)", &slot_, 0, kLastEditorSlot, &OnSettingChanged, this);
    qrPropEnum* display = sheet->AddEnum("Display text", &display_, &OnSettingChanged, this);
    // The order must match the Display enum, because the chosen index is stored in display_:
    // "Timestamp" is 2.
    for (const char* choice : {"Caption", "Description", "Timestamp"})
        display->AddChoice(choice);
    sheet->AddBool("Hide if unavailable", &hide_, &OnSettingChanged, this);
}

bool vylTraitGameStateCaption::BuildExposedProperties(qrPropertySheet* sheet) {
    if (!sheet || !IsExposed("slot")) return false;
    sheet->AddInt(GetExposedLabel("slot"), &slot_, 0, kLastEditorSlot, &OnSettingChanged, this);
    return true;
}

void vylTraitGameStateCaption::OnSettingChanged(qrProperty*, void* user) {
    if (user) static_cast<vylTraitGameStateCaption*>(user)->Refresh();
}
