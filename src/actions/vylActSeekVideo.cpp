// Seeking the video from a page.
#include "actions/vylActSeekVideo.h"

#include "platform/win32/CRuntime.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

// Turns three stored whole numbers into one time in seconds and asks the video channel to jump
// there. A missing channel is passed over without a report.
void vylActSeekVideo::Sync(vylActionSerializer& s) {
    s.Sync("min", minutes_, 0);
    s.Sync("sec", seconds_, 0);
    s.Sync("ms", milliseconds_, 0);
    if (s.IsLoading()) channel_ = 0;
}

double vylActSeekVideo::GetSeconds() const {
    // The double constants keep fractions and avoid integer overflow: 1 min, 30 s and 250 ms give
    // 60 + 30 + 0.25 = 90.25, where an integer division would drop the 250 ms.
    return (static_cast<double>(minutes_) * 60.0 + seconds_) + milliseconds_ / 1000.0;
}

void vylActSeekVideo::Execute() {
    qrVideoPlayer* channel = qrVideoPlayerBank::Instance()->GetChannel(static_cast<unsigned>(channel_));
    // The channel seeks only while it plays; what it answers changes nothing for the story.
    if (channel) channel->Seek(GetSeconds());
}

std::string vylActSeekVideo::GetCaption() const {
    // The numbers are not padded, so 1 min, 5 s and 40 ms reads 1:5:40.
    return win32::Format("Seek video -> #LINE[%d:%d:%d]#END", minutes_, seconds_, milliseconds_);
}

void vylActSeekVideo::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    sheet->AddInt("Minutes", &minutes_, 0, 3600, &vylAction::OnPropertyChanged, this);
    // The upper limits 60 and 1000 are allowed and simply carry over in the sum: 1 min and 60 s is
    // 120 seconds.
    sheet->AddInt("Seconds", &seconds_, 0, 60, &vylAction::OnPropertyChanged, this);
    sheet->AddInt("Milliseconds", &milliseconds_, 0, 1000, &vylAction::OnPropertyChanged, this);
}
