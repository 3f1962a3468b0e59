// Stream and group bookkeeping shared by every audio back end.
#include "audio/qrAudioDevice.h"

#include "audio/qrAudioGroup.h"
#include "audio/qrAudioStreamBase.h"

// Owns streams in a map by integer handle and groups in a map by name. A stream enters through
// AddStream, gets its fade step in Update, and leaves through Release, the path that ReleaseStream
// and ReleaseStreams share. Whatever is still in the maps is deleted with the device.
qrAudioDevice::~qrAudioDevice() {
    for (auto& [handle, stream] : streams_)
        delete stream;
    for (auto& [name, group] : groups_)
        delete group;
}

void qrAudioDevice::Shutdown() {
    // Streams that still play stay in the map; a later release or the destructor deletes them.
    ReleaseStreams(true);
    for (auto& [name, group] : groups_)
        delete group;
    // Emptied so that the destructor does not delete the same groups again.
    groups_.clear();
}

void qrAudioDevice::Update(float dt) {
    for (auto& [handle, stream] : streams_)
        stream->Update(dt);
}

int qrAudioDevice::AddStream(qrAudioStreamBase* stream) {
    if (!stream) return -1;
    const int handle = nextHandle_++;
    streams_[handle] = stream;
    return handle;
}

qrAudioStreamBase* qrAudioDevice::GetStream(int handle) const {
    const auto it = streams_.find(handle);
    return it == streams_.end() ? nullptr : it->second;
}

bool qrAudioDevice::AddGroup(qrAudioGroup* group) {
    if (!group) return false;
    return groups_.emplace(group->GetName(), group).second;
}

qrAudioGroup* qrAudioDevice::GetGroup(const std::string& name) const {
    const auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second;
}

bool qrAudioDevice::StopAll() {
    bool all = true;
    // Stop stands before "&& all" so that one failure does not keep the remaining streams from
    // being stopped.
    for (auto& [handle, stream] : streams_)
        all = stream->Stop() && all;
    return all;
}

void qrAudioDevice::ReleaseStreams(bool keepPlaying) {
    // No step in the loop header: Release erases the entry and hands back the next one.
    for (auto it = streams_.begin(); it != streams_.end();) {
        if (keepPlaying && it->second->IsPlaying())
            ++it;
        else
            it = Release(it);
    }
}

void qrAudioDevice::ReleaseStream(int handle) {
    const auto it = streams_.find(handle);
    if (it != streams_.end()) Release(it);
}

qrAudioDevice::StreamMap::iterator qrAudioDevice::Release(StreamMap::iterator it) {
    qrAudioStreamBase* stream = it->second;
    stream->Stop();
    // Close must come before the delete, since the base destructor does not call ReleaseSound.
    stream->Close();
    delete stream;
    return streams_.erase(it);
}
