// The story's sound channels over the registry's first audio device.
#include "story/vylAudioManager.h"

#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "audio/qrAudioGroup.h"
#include "audio/qrAudioStreamBase.h"
#include "core/ContentPath.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "story/vylAudio.h"

namespace {

qrAudioDevice* CurrentDevice() {
    return qrAudioDeviceRegistry::Instance()->GetDevice();
}

} // namespace

void vylAudioManager::SetChannelGroup(int channel, qrAudioGroup* group) {
    if (channel < 0 || channel >= kChannelCount || groups_[channel]) return;
    groups_[channel] = group;
}

qrAudioGroup* vylAudioManager::GetChannelGroup(int channel) const {
    return channel >= 0 && channel < kChannelCount ? groups_[channel] : nullptr;
}

int vylAudioManager::OpenStream(vylAudio& asset, qrAudioStreamBase*& stream) {
    qrAudioDevice* device = CurrentDevice();
    if (asset.HasExternalData()) {
        void* data = nullptr;
        int size = 0;
        if (!asset.LoadData(data, size)) return -1;
        const int handle = device->LoadStreamFromMemory(data, size, &stream);
        asset.CloseData();
        return handle;
    }
    // The path comes from content: it may name a file of the story's folder and nothing else.
    std::string path;
    if (!ResolveContentFile(asset.GetSource(), path)) {
        qrDebug::Instance()->Warning("Refused audio path outside the content folder: %s",
                                     asset.GetSource().c_str());
        return -1;
    }
    return device->LoadStream(path.c_str(), &stream);
}

qrAudioStreamBase* vylAudioManager::PlayingStream(int handle) {
    if (handle == -1) return nullptr;
    qrAudioStreamBase* stream = CurrentDevice()->GetStream(handle);
    return stream && stream->IsPlaying() ? stream : nullptr;
}

bool vylAudioManager::Play(vylAudio* asset, int channel, float volume, float pan, int flags) {
    if (!asset || !CurrentDevice()) return false;
    // From a story's attributes or a script: a level that is not a number is 0, here as in the
    // music's record and its fades.
    volume = NumberOrZero(volume);
    pan = NumberOrZero(pan);
    qrAudioStreamBase* stream = nullptr;
    const int handle = OpenStream(*asset, stream);
    if (handle == -1 || !stream) return false;

    // A cross-fade starts the new music silent, so it never sounds at full volume first.
    qrAudioStreamBase* oldMusic = channel == kMusic ? PlayingStream(musicHandle_) : nullptr;
    const bool crossFade = oldMusic && (flags & kCrossFade);
    const bool loop = (flags & kLoop) != 0;
    const float startVolume = crossFade ? 0.0f : volume;
    if (!stream->PlayInGroup(GetChannelGroup(channel), startVolume, pan, loop ? -1 : 0)) {
        qrDebug::Instance()->Error("Unable to play stream (%s)", asset->GetName().c_str());
        // Nothing will play it: its bytes and its decoder go now, not at the next release pass.
        CurrentDevice()->ReleaseStream(handle);
        return false;
    }
    // The stream remembers the volume it plays at, so a later fade starts from there instead
    // of jumping to full volume first.
    stream->SetVolume(startVolume);

    if (channel == kMusic) {
        if (crossFade) {
            oldMusic->FadeTo(0.0f, kCrossFadeTime);
            stream->FadeTo(volume, kCrossFadeTime);
        } else if (oldMusic) {
            oldMusic->Stop();
        }
        musicHandle_ = handle;
        bgm_ = vylBgmState{asset->GetName(), volume, pan, loop, true};
    } else if (channel == kVoice) {
        if (qrAudioStreamBase* oldVoice = PlayingStream(voiceHandle_)) oldVoice->Stop();
        voiceHandle_ = handle;
    }
    return true;
}

void vylAudioManager::StopChannel(int channel) {
    if (channel < 0 || channel >= kChannelCount) return;
    if (groups_[channel]) groups_[channel]->StopAll();
    if (channel == kMusic) bgm_.active = false;
}

void vylAudioManager::StopBGM(float seconds) {
    if (!CurrentDevice() || musicHandle_ == -1) return;
    if (qrAudioStreamBase* music = PlayingStream(musicHandle_)) music->FadeTo(0.0f, seconds);
    bgm_.active = false;
}

vylBgmState* vylAudioManager::GetBgmState() {
    qrAudioDevice* device = CurrentDevice();
    if (device && musicHandle_ != -1 && !device->GetStream(musicHandle_)) bgm_.active = false;
    return &bgm_;
}
