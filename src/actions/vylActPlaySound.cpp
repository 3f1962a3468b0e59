// Sound effects from a page.
#include "actions/vylActPlaySound.h"

#include <memory>

#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAudioProvider.h"

// Plays a named audio asset with the action's volume and balance. Execute only picks the channel
// and flags, and PlayOn does the lookup, the error report and the call to the audio manager, so a
// derived action can reuse it for another channel.
void vylActPlaySound::Sync(vylActionSerializer& s) {
    s.Sync("name", name_, "");
    s.Sync("volume", volume_, 1.0f);
    // When CanLoop is false the attribute is neither read nor written, and loop_ keeps the value
    // it had.
    if (CanLoop()) s.Sync("loop", loop_, false);
    s.Sync("balance", balance_, 0.0f);
}

void vylActPlaySound::Execute() {
    PlayOn(vylAudioManager::kSoundEffects, loop_ ? vylAudioManager::kLoop : 0);
}

void vylActPlaySound::PlayOn(int channel, int flags) const {
    // A missing asset and one that is not a vylAudio both end as null here, so neither reaches the
    // audio manager.
    auto* sound = dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAsset("Audio", name_));
    if (!sound) {
        ReportError("Audio asset missing or undefined");
        return;
    }
    vylAudioManager::Instance()->Play(sound, channel, volume_, balance_, flags);
}

std::string vylActPlaySound::GetCaption() const {
    if (name_.empty()) return "Play sound ...";
    return "Play #ICON:playsnd##LINE[" + name_ + "]#END";
}

void vylActPlaySound::CollectAssets(qrAssetDependencies& dependencies) {
    if (!name_.empty()) dependencies.AddAsset("Audio", name_);
}

void vylActPlaySound::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylPropDynamic::AddTo(sheet, "Audio asset", &name_,
                          std::make_unique<vylPropDynamicAudioProvider>(vylPropDynamicAudioProvider::kEffect),
                          &vylAction::OnPropertyChanged, this);
    sheet->AddSlider("Volume", &volume_, 0.0f, 1.0f);
    // The middle of the range, 0, is also the default for a missing "balance".
    sheet->AddSlider("Balance", &balance_, -1.0f, 1.0f);
    sheet->AddBool("Looping", &loop_);
}
