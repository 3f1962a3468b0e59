// Stopping the videos from a page.
#include "actions/vylActStopVideo.h"

#include "video/qrVideoPlayerBank.h"

void vylActStopVideo::Execute() {
    qrVideoPlayerBank::Instance()->StopAll(false);
}
