// The FMOD stream: play, stop, pause and volume on its channel; the end of a playback is
// raised by the audio thread and handled on the window's thread.
#include "fmod/vylFMODStream.h"

#include "audio/qrAudioGroup.h"
#include "core/TrackedAlloc.h"
#include "core/qrDebug.h"

vylFMODStream::vylFMODStream(FMOD::System* system, FMOD::Sound* sound, void* memory)
    : sound_(sound), system_(system), memory_(memory) {}

vylFMODStream::~vylFMODStream() {
    Close();
}

bool vylFMODStream::Play(float volume, float pan, int loopCount) {
    return PlayInGroup(nullptr, volume, pan, loopCount);
}

bool vylFMODStream::PlayInGroup(qrAudioGroup* group, float volume, float pan, int loopCount) {
    if (!IsValid()) return false;
    Stop();
    // Stop has raised the end of the previous playback already; it is not this one's.
    ended_.store(false);
    const FMOD::Result result = system_->playSound(FMOD::CHANNEL_FREE, sound_, true, &channel_);
    if (result != FMOD::OK) {
        channel_ = FMOD::Channel();
        qrDebug::Instance()->Error("Failed to load audio stream buffer (%s)", FMOD::ErrorString(result));
        return false;
    }
    channel_.setVolume(volume);
    channel_.setPan(pan);
    channel_.setLoopCount(loopCount);
    channel_.setCallback(FMOD::ChannelCallbackType::End, &vylFMODStream::OnChannelEnd, this);
    // Unpaused only once in its group: the mixer would otherwise play it, for up to one of its
    // buffers, at the stream's own volume whatever the group's volume or pause.
    if (group) group->AddStream(this);
    channel_.setPaused(false);
    playing_ = true;
    return true;
}

bool vylFMODStream::Stop() {
    if (!IsValid() || !channel_) return false;
    const FMOD::Result result = channel_.stop();
    channel_ = FMOD::Channel();
    return result == FMOD::OK;
}

bool vylFMODStream::SetPaused(bool paused) {
    if (!IsValid() || !channel_) return false;
    return channel_.setPaused(paused) == FMOD::OK;
}

bool vylFMODStream::IsValid() {
    return sound_ && system_;
}

const char* vylFMODStream::GetDeviceName() {
    return "FMOD";
}

void vylFMODStream::Update(float dt) {
    if (ended_.exchange(false)) ActOnEnd();
    qrAudioStreamBase::Update(dt);
}

void vylFMODStream::ActOnEnd() {
    playing_ = false;
    channel_ = FMOD::Channel();
    // A memory stream plays once: its block goes now, after the sound that was made from it.
    if (memory_) ReleaseSound();
}

void vylFMODStream::ReleaseSound() {
    if (sound_) sound_->release();
    sound_ = nullptr;
    if (memory_) TrackedFree(memory_, __FILE__, __LINE__);
    memory_ = nullptr;
}

void vylFMODStream::ApplyVolume(float volume) {
    if (channel_) channel_.setVolume(volume);
}

FMOD::Result vylFMODStream::OnChannelEnd(FMOD::Channel, FMOD::ChannelCallbackType, void* userData) {
    // Audio thread: only the flag.
    if (auto* stream = static_cast<vylFMODStream*>(userData)) stream->ended_.store(true);
    return FMOD::OK;
}
