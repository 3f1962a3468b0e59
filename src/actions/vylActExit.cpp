// The end of the story.
#include "actions/vylActExit.h"

#include "story/vylStoryPlayer.h"

void vylActExit::Execute() {
    vylStoryPlayer* player = vylStoryPlayer::Current();
    if (player && player->IsRunning()) player->EndStory();
}
