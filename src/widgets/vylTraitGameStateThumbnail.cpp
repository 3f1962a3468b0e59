// The saved-game thumbnail trait.
#include "widgets/vylTraitGameStateThumbnail.h"

#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "scene/objects/qrImage.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Slots as the editor offers them; a file may name any slot from 0 up.
constexpr std::int32_t kLastEditorSlot = 100;

} // namespace

// The asset manager was handed this object's address, so the registration must end before the
// object does.
vylTraitGameStateThumbnail::~vylTraitGameStateThumbnail() {
    StopObserving();
}

void vylTraitGameStateThumbnail::OnAttach(qrObject* target, bool) {
    target_ = target;
    // The flag keeps a second attach from registering twice. Registration does not wait for a
    // story to play; Refresh checks that on each call.
    if (!observing_) {
        qrAssetManager::Instance()->AddObserver(this);
        observing_ = true;
    }
    Refresh();
}

void vylTraitGameStateThumbnail::OnDetach(qrObject*) {
    StopObserving();
    target_ = nullptr;
}

void vylTraitGameStateThumbnail::StopObserving() {
    // The asset manager may have gone first at shutdown.
    if (observing_ && qrAssetManager::Exists()) qrAssetManager::Instance()->RemoveObserver(this);
    observing_ = false;
}

// The notice does not say which asset changed, so each one leads to a fresh lookup of the slot's
// picture.
void vylTraitGameStateThumbnail::OnAssetsChanged() {
    Refresh();
}

void vylTraitGameStateThumbnail::Refresh() {
    if (!IsOfType(target_, "Image") || !StoryPlays()) return;
    auto* image = static_cast<qrImage*>(target_);
    // The picture is found by name and not kept here: slot 3 asks for "GameStateThumbnail#3".
    qrTexture* texture =
        qrAssetManager::Instance()->FindGeneratedTexture(win32::Format("GameStateThumbnail#%d", slot_));
    if (texture) {
        // Undoes an earlier hiding once the slot has a picture, whatever hide_ says.
        image->SetVisible(true);
    } else {
        if (hide_) image->SetVisible(false);
        // An empty slot still gets the null texture, so an image that stays visible does not go on
        // showing the previous picture.
        texture = qrAssetManager::GetNullTexture();
    }
    image->SetTexture(texture);
    // A frame animation of the image would cover the picture.
    image->SetAnimation(nullptr, false);
}

bool vylTraitGameStateThumbnail::Load(qrXML* cursor) {
    if (!cursor) return false;
    slot_ = cursor->ReadInt("slot", 0);
    if (slot_ < 1) slot_ = 0;
    // A missing attribute reads as false although a new trait starts with true, which is why Save
    // needs to write only the true case.
    hide_ = cursor->ReadBool("hide", false);
    return true;
}

bool vylTraitGameStateThumbnail::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    cursor->WriteInt("slot", slot_);
    cursor->WriteBoolIfTrue("hide", hide_);
    return true;
}

void vylTraitGameStateThumbnail::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddInt("Save slot (0-100)", &slot_, 0, kLastEditorSlot, &OnSettingChanged, this);
    sheet->AddBool("Hide if unavailable", &hide_, &OnSettingChanged, this);
}

// The result tells the caller whether a row was added; without an exposed "slot" the sheet stays
// untouched.
bool vylTraitGameStateThumbnail::BuildExposedProperties(qrPropertySheet* sheet) {
    if (!sheet || !IsExposed("slot")) return false;
    sheet->AddInt(GetExposedLabel("slot"), &slot_, 0, kLastEditorSlot, &OnSettingChanged, this);
    return true;
}

// The user pointer is the trait that each row was created with, which is what makes the cast
// valid.
void vylTraitGameStateThumbnail::OnSettingChanged(qrProperty*, void* user) {
    if (user) static_cast<vylTraitGameStateThumbnail*>(user)->Refresh();
}
