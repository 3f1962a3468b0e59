// The waiting indicator.
#include "widgets/vylTraitWaitIndicator.h"

#include "scene/qrObject.h"
#include "story/vylStoryPlayer.h"

bool vylTraitWaitIndicator::Update(float, qrObject* target) {
    if (!target) return true;
    const vylStoryPlayer* player = vylStoryPlayer::Current();
    // Set at every update, so a visibility given elsewhere lasts only until the next one; without
    // a running player that means shown.
    target->SetVisible(player && player->IsRunning() ? player->IsWaiting() : true);
    return false;
}
