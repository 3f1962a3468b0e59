// The story's four sound channels: 0 music, 1 sound effects, 2 voice, 3 reserved. Actions,
// scripts and the host play audio assets here. The music is replaced or cross-faded over four
// seconds, a new voice line cuts the previous one, effects overlap freely; the record of the
// current music is what saved games store. Streams live in the registry's first device; the
// manager only keeps their handles, which may name streams a release pass has freed since.
#pragma once

#include <string>

#include "core/qrSingleton.h"

class qrAudioGroup;
class qrAudioStreamBase;
class vylAudio;

// The current music as a saved game keeps it. Volume and pan mean nothing before the first
// music has played.
struct vylBgmState {
    std::string name;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    bool active = false;
};

class vylAudioManager : public qrSingleton<vylAudioManager> {
public:
    enum Channel { kMusic = 0, kSoundEffects = 1, kVoice = 2, kReserved = 3, kChannelCount = 4 };
    enum Flags { kLoop = 1, kCrossFade = 2 };
    // Seconds of a music cross-fade.
    static constexpr float kCrossFadeTime = 4.0f;

    // A channel's group is given once; a channel that has one keeps it.
    void SetChannelGroup(int channel, qrAudioGroup* group);
    qrAudioGroup* GetChannelGroup(int channel) const;

    // Plays the asset on a channel (flags: kLoop, kCrossFade for the music). Without a device
    // or an asset nothing happens; a sound that cannot be opened or started plays nothing and
    // is released at once. A volume or a pan that is not a number is 0. True when a sound
    // started.
    bool Play(vylAudio* asset, int channel, float volume, float pan, int flags);
    // Stops every sound of the channel; stopping the music ends its record.
    void StopChannel(int channel);
    // Fades the music out over `seconds` (at once for 0 or less) and ends its record.
    void StopBGM(float seconds);
    // The music record, ended first when its stream has been freed.
    vylBgmState* GetBgmState();

    int GetMusicHandle() const { return musicHandle_; }
    int GetVoiceHandle() const { return voiceHandle_; }

private:
    friend class qrSingleton<vylAudioManager>;
    vylAudioManager() = default;
    virtual ~vylAudioManager() = default;
    vylAudioManager(const vylAudioManager&) = delete;
    vylAudioManager& operator=(const vylAudioManager&) = delete;

    // Opens a new stream of the asset in the device; -1 when it cannot be opened.
    static int OpenStream(vylAudio& asset, qrAudioStreamBase*& stream);
    // The stream behind a handle when it still exists and plays; else null.
    static qrAudioStreamBase* PlayingStream(int handle);

    qrAudioGroup* groups_[kChannelCount] = {};
    int musicHandle_ = -1;
    int voiceHandle_ = -1;
    vylBgmState bgm_;
};
