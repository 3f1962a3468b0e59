// Stopping the music from a page.
#include "actions/vylActStopMusic.h"

#include <limits>

#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylAudioManager.h"

// Ends the music through one of two audio manager calls, chosen by the fade time: 2.5 goes to
// StopBGM as a fade length, while the 0 of an absent value takes StopChannel.
void vylActStopMusic::Sync(vylActionSerializer& s) {
    s.Sync("fade", fade_, 0.0f);
}

void vylActStopMusic::Execute() {
    if (fade_ > 0.0f)
        vylAudioManager::Instance()->StopBGM(fade_);
    else
        vylAudioManager::Instance()->StopChannel(vylAudioManager::kMusic);
}

void vylActStopMusic::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (sheet) sheet->AddFloat("Fade time (sec)", &fade_, 0.0f, std::numeric_limits<float>::max());
}
