// Voice lines from a page.
#include "actions/vylActPlayVocal.h"

#include <memory>

#include "scene/properties/qrPropertySheet.h"
#include "story/vylAudioManager.h"
#include "story/vylPropDynamic.h"
#include "story/vylPropDynamicAudioProvider.h"

// Plays the inherited audio asset by handing the voice channel to PlayOn from the sound effect
// action. The property sheet edits the inherited name, volume and balance directly, and it offers
// no loop switch.
void vylActPlayVocal::Execute() {
    PlayOn(vylAudioManager::kVoice, 0);
}

std::string vylActPlayVocal::GetCaption() const {
    // Without an asset the caption is a plain placeholder, free of icon and link marks.
    if (name_.empty()) return "Play vocal ...";
    return "Play #ICON:playvocal##LINE[" + name_ + "]#END";
}

void vylActPlayVocal::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylPropDynamic::AddTo(sheet, "Audio asset", &name_,
                          std::make_unique<vylPropDynamicAudioProvider>(vylPropDynamicAudioProvider::kVoice),
                          &vylAction::OnPropertyChanged, this);
    sheet->AddSlider("Volume", &volume_, 0.0f, 1.0f);
    sheet->AddSlider("Balance", &balance_, -1.0f, 1.0f);
}
