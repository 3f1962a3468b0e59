// The channel bank: loops over the three channels.
#include "video/qrVideoPlayerBank.h"

qrVideoPlayer* qrVideoPlayerBank::GetChannel(unsigned index) {
    return index < kChannelCount ? &players_[index] : nullptr;
}

void qrVideoPlayerBank::UpdateAll() {
    for (qrVideoPlayer& player : players_)
        player.Update();
}

void qrVideoPlayerBank::PauseAll() {
    for (unsigned i = 0; i < kChannelCount; ++i)
        wasPlaying_[i] = players_[i].Pause();
}

void qrVideoPlayerBank::ResumeAll() {
    for (unsigned i = 0; i < kChannelCount; ++i) {
        if (!wasPlaying_[i]) continue;
        wasPlaying_[i] = false;
        players_[i].Run();
    }
}

void qrVideoPlayerBank::RestoreAfterReset() {
    // Only what was playing runs again: a reset (a switch to full screen, say) must not start
    // videos that were stopped or that the application paused.
    for (qrVideoPlayer& player : players_) {
        const bool wasPlaying = player.Pause();
        player.RecreateTexture();
        if (wasPlaying) player.Run();
    }
}

void qrVideoPlayerBank::StopAll(bool close) {
    for (qrVideoPlayer& player : players_) {
        player.Stop();
        if (close) player.Close();
    }
}

bool qrVideoPlayerBank::IsAnyPlaying() const {
    for (const qrVideoPlayer& player : players_)
        if (player.IsPlaying()) return true;
    return false;
}
