// Stopping the music from a page.
#include "actions/vylActStopMusic.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylAudioManager.h"

bool vylActStopMusic::Load(qrXML* cursor) {
    if (!cursor) return false;
    fade_ = cursor->ReadFloat("fade", 0.0f);
    return true;
}

bool vylActStopMusic::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteFloat("fade", fade_);
    return true;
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
