// The FMOD channel group behind a story channel.
#include "fmod/vylFMODAudioGroup.h"

#include <cstring>

#include "fmod/vylFMODStream.h"

// Every call is passed to one FMOD channel group and is dropped when there is none, either because
// the system was null or because FMOD could not create it.
vylFMODAudioGroup::vylFMODAudioGroup(FMOD::System* system, const std::string& name) : qrAudioGroup(name) {
    if (system && system->createChannelGroup(name.c_str(), &group_) != FMOD::OK) group_ = nullptr;
}

vylFMODAudioGroup::~vylFMODAudioGroup() {
    if (group_) group_->release();
}

void vylFMODAudioGroup::AddStream(qrAudioStreamBase* stream) {
    // The device name is checked before the cast, since a stream of another back end is no
    // vylFMODStream.
    if (!stream || !group_ || std::strcmp(stream->GetDeviceName(), "FMOD") != 0) return;
    FMOD::Channel channel = static_cast<vylFMODStream*>(stream)->GetChannel();
    if (channel) channel.setChannelGroup(group_);
}

void vylFMODAudioGroup::SetVolume(float volume) {
    if (group_) group_->setVolume(volume);
}

void vylFMODAudioGroup::SetPaused(bool paused) {
    if (group_) group_->setPaused(paused);
}

void vylFMODAudioGroup::StopAll() {
    if (group_) group_->stop();
}
