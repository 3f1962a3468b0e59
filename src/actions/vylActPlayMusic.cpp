// Background music from a page.
#include "actions/vylActPlayMusic.h"

#include <memory>

#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAudioProvider.h"

// Looks up an audio asset by name when the action runs and hands it to the audio manager on the
// music channel, with the two switches packed into flags. The sheet edits the same fields that
// Sync loads and saves.
void vylActPlayMusic::Sync(vylActionSerializer& s) {
    s.Sync("name", name_, "");
    s.Sync("volume", volume_, 1.0f);
    s.Sync("loop", loop_, true);
    s.Sync("fade", crossFade_, true);
}

void vylActPlayMusic::Execute() {
    // The cast gives null both when the catalog returns nothing and when the asset is not a
    // vylAudio; either way the error is reported and Play is not called.
    auto* music = dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAsset("Audio", name_));
    if (!music) {
        ReportError("Audio asset missing or undefined");
        return;
    }
    // Each switch adds its own bit: looping without cross-fade passes kLoop alone, and both off
    // passes 0.
    const int flags = (loop_ ? vylAudioManager::kLoop : 0) | (crossFade_ ? vylAudioManager::kCrossFade : 0);
    vylAudioManager::Instance()->Play(music, vylAudioManager::kMusic, volume_, 0.0f, flags);
}

std::string vylActPlayMusic::GetCaption() const {
    if (name_.empty()) return "Play BGM ...";
    return "Play #ICON:playbgm##LINE[" + name_ + "]#END";
}

void vylActPlayMusic::CollectAssets(qrAssetDependencies& dependencies) {
    // An empty name is no dependency, so an action not yet set up adds nothing.
    if (!name_.empty()) dependencies.AddAsset("Audio", name_);
}

void vylActPlayMusic::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylPropDynamic::AddTo(sheet, "Audio asset", &name_,
                          std::make_unique<vylPropDynamicAudioProvider>(vylPropDynamicAudioProvider::kMusic),
                          &vylAction::OnPropertyChanged, this);
    sheet->AddSlider("Volume", &volume_, 0.0f, 1.0f);
    sheet->AddBool("Looping", &loop_);
    sheet->AddBool("Crossfade", &crossFade_);
}
