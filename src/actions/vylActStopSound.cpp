// Stopping the sound effects from a page.
#include "actions/vylActStopSound.h"

#include "story/vylAudioManager.h"

void vylActStopSound::Execute() {
    vylAudioManager::Instance()->StopChannel(vylAudioManager::kSoundEffects);
}
