// One sound of the FMOD back end, played once on one FMOD channel. The end-of-channel
// callback runs on the audio thread and only raises a flag; Update, called by the device
// every frame, acts on it: the stream stops counting as playing and a stream made from
// memory releases its sound and then the memory block the sound was made from.
#pragma once

#include <atomic>

#include "audio/qrAudioStreamBase.h"
#include "platform/fmod/fmod.h"

class vylFMODStream : public qrAudioStreamBase {
public:
    // Takes the sound and, for a memory stream, the TrackedMalloc block it was made from.
    vylFMODStream(FMOD::System* system, FMOD::Sound* sound, void* memory = nullptr);
    ~vylFMODStream() override;

    bool Play(float volume, float pan, int loopCount) override;
    // The channel joins the group while still paused.
    bool PlayInGroup(qrAudioGroup* group, float volume, float pan, int loopCount) override;
    bool Stop() override;
    bool SetPaused(bool paused) override;
    bool IsValid() override;
    const char* GetDeviceName() override;
    void Update(float dt) override;
    void ReleaseSound() override;
    void ApplyVolume(float volume) override;

    // The channel of the current playback; null before Play and after Stop or the end.
    FMOD::Channel GetChannel() const { return channel_; }

    static FMOD::Result OnChannelEnd(FMOD::Channel channel, FMOD::ChannelCallbackType type, void* userData);

private:
    void ActOnEnd();

    FMOD::Sound* sound_ = nullptr;
    FMOD::Channel channel_;
    FMOD::System* system_ = nullptr;
    void* memory_ = nullptr;
    std::atomic<bool> ended_{false};
};
