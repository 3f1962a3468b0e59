// A story channel of the FMOD back end: its streams' channels join one FMOD channel group,
// whose volume, pause and stop act on all of them at once.
#pragma once

#include "audio/qrAudioGroup.h"
#include "platform/fmod/fmod.h"

class vylFMODAudioGroup : public qrAudioGroup {
public:
    // Without a system (FMOD failed to start) the group has no channel group and does nothing.
    vylFMODAudioGroup(FMOD::System* system, const std::string& name);
    ~vylFMODAudioGroup() override;

    // Only a stream of the "FMOD" device that has a channel (has been played) joins.
    void AddStream(qrAudioStreamBase* stream) override;
    void SetVolume(float volume) override;
    void SetPaused(bool paused) override;
    void StopAll() override;

    FMOD::ChannelGroup* GetChannelGroup() const { return group_; }

private:
    FMOD::ChannelGroup* group_ = nullptr;
};
