// Engine-side fades of a stream: linear in time, driven by the frame time.
#include "audio/qrAudioStreamBase.h"

#include "audio/qrAudioGroup.h"
#include "core/StringUtils.h"

namespace {
// A fade that ends below this volume is taken as a fade-out and stops the sound.
constexpr float kSilentVolume = 0.1f;
} // namespace

bool qrAudioStreamBase::PlayInGroup(qrAudioGroup* group, float volume, float pan, int loopCount) {
    if (!Play(volume, pan, loopCount)) return false;
    if (group) group->AddStream(this);
    return true;
}

void qrAudioStreamBase::Update(float dt) {
    if (!fading_) return;
    fadeProgress_ += fadeRate_ * dt;
    if (fadeProgress_ >= 1.0f) {
        SetVolume(fadeTarget_);
        fading_ = false;
        if (fadeTarget_ < kSilentVolume) Stop();
        return;
    }
    SetVolume(fadeStart_ + fadeProgress_ * (fadeTarget_ - fadeStart_));
}

void qrAudioStreamBase::SetVolume(float volume) {
    volume = NumberOrZero(volume);
    ApplyVolume(volume);
    volume_ = volume;
}

void qrAudioStreamBase::FadeTo(float target, float seconds) {
    target = NumberOrZero(target);
    if (NumberOrZero(seconds) <= 0.0f) {
        fading_ = false;
        if (target == 0.0f)
            Stop();
        else
            SetVolume(target);
        return;
    }
    fading_ = true;
    fadeStart_ = volume_;
    fadeTarget_ = target;
    fadeProgress_ = 0.0f;
    fadeRate_ = 1.0f / seconds;
}

void qrAudioStreamBase::Close() {
    Stop();
    ReleaseSound();
}
