// Stopping the voice from a page.
#include "actions/vylActStopVocal.h"

#include "story/vylAudioManager.h"

void vylActStopVocal::Execute() {
    vylAudioManager::Instance()->StopChannel(vylAudioManager::kVoice);
}
