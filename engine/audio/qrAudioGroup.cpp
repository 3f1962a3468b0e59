// The list-based group: every operation walks the streams it was given.
#include "audio/qrAudioGroup.h"

#include "audio/qrAudioStreamBase.h"

// Passes each call on to its streams in the order they were added, skipping null entries;
// AddStream checks for neither null nor duplicates, so a stream added twice gets each call twice
// until Clear empties the list.
void qrAudioGroup::AddStream(qrAudioStreamBase* stream) {
    streams_.push_back(stream);
}

void qrAudioGroup::SetVolume(float volume) {
    for (qrAudioStreamBase* stream : streams_)
        if (stream) stream->SetVolume(volume);
}

void qrAudioGroup::SetPaused(bool paused) {
    for (qrAudioStreamBase* stream : streams_)
        if (stream) stream->SetPaused(paused);
}

void qrAudioGroup::StopAll() {
    for (qrAudioStreamBase* stream : streams_)
        if (stream) stream->Stop();
}

void qrAudioGroup::Clear() {
    streams_.clear();
}
