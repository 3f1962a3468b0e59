// The story's button: sounds, the click event, XML and sheet.
#include "widgets/vylButton.h"

#include <memory>

#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAudioProvider.h"
#include "story/vylStoryPlayerLink.h"
#include "widgets/IsOnTopmostScreen.h"

namespace {

// A name that names no audio asset (the empty one included) plays nothing.
void PlaySound(const std::string& name) {
    // The cast gives null for a missing asset and for one of another class alike, so both end in
    // silence.
    auto* audio = dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAsset("Audio", name));
    if (audio) vylAudioManager::Instance()->Play(audio, vylAudioManager::kSoundEffects, 1.0f, 0.0f, 0);
}

} // namespace

vylButton::vylButton() {
    click_.name = "When clicked";
}

// Worked out anew at each click and hover, since opening or closing a screen changes the answer
// for the same button.
bool vylButton::IsInteractive() {
    return IsOnTopmostScreen(this);
}

// The sound and the look come before the event because nothing of the button may be used after it.
// A click whose event is kNothing still plays the sound and resets the look, yet returns false, so
// the caller sees it as not handled.
bool vylButton::OnClick() {
    if (!vylStoryPlayerLink::IsStoryRunning() || !IsInteractive()) return false;
    PlaySound(clickSound_);
    SetVisualState(kButtonDefault);
    if (click_.kind == vylActionEvent::kNothing) return false;
    // The event may take this button away (a page change, a closing screen): nothing of it is
    // touched afterwards.
    click_.Execute();
    return true;
}

void vylButton::OnHover() {
    if (!vylStoryPlayerLink::IsStoryRunning() || !IsInteractive()) return;
    PlaySound(hoverSound_);
}

void vylButton::CollectAssets(qrAssetDependencies& assets) {
    qrButton::CollectAssets(assets);
    // Empty names are left out, so a silent button adds no audio of its own; a name used for both
    // sounds is passed on twice.
    if (!clickSound_.empty()) assets.AddAsset("Audio", clickSound_);
    if (!hoverSound_.empty()) assets.AddAsset("Audio", hoverSound_);
}

bool vylButton::Load(qrXML* cursor) {
    if (!cursor) return false;
    // Read before the base button, so when qrButton::Load fails the new sound names stay while the
    // click event keeps its earlier content.
    clickSound_ = cursor->ReadString("click-sound", "");
    hoverSound_ = cursor->ReadString("hover-sound", "");
    if (!qrButton::Load(cursor)) return false;
    click_.Load(cursor);
    return true;
}

bool vylButton::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteString("click-sound", clickSound_);
    cursor->WriteString("hover-sound", hoverSound_);
    // On failure the two sound attributes are already on the element, but the click event is not
    // written.
    if (!qrButton::Save(cursor, flags)) return false;
    click_.Save(cursor);
    return true;
}

// A button's sounds are effects or voice, never music.
constexpr int kButtonSounds = vylPropDynamicAudioProvider::kEffect | vylPropDynamicAudioProvider::kVoice;

void vylButton::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    BuildButtonProperties(sheet);
    vylPropDynamic::AddTo(sheet, "Click sound", &clickSound_,
                          std::make_unique<vylPropDynamicAudioProvider>(kButtonSounds));
    vylPropDynamic::AddTo(sheet, "Hover sound", &hoverSound_,
                          std::make_unique<vylPropDynamicAudioProvider>(kButtonSounds));
    click_.BuildPropertySheet(sheet);
    // Names qrObject's version directly, so no qrButton override runs here; the button's own
    // entries come from BuildButtonProperties above.
    qrObject::BuildPropertySheet(sheet);
}
