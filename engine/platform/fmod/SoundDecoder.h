// One playback's source of samples for the FMOD stand-in's mixer: frames of interleaved
// signed 16-bit stereo at the sound output's rate, read in order, from the start again after
// Rewind. A decoder is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace FMOD::detail {

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Read's answer when the decoder has no frame yet but will have (it is read again when it
    // calls WhenReady's function, or when the mixer next finds the ring hungry).
    static constexpr int kNotReady = -1;

    // Up to `frames` frames into `out`: at least one while the sound lasts (a decoder may hand
    // its frames over a block at a time, and is then read again), 0 once it is over, or kNotReady.
    virtual int Read(std::int16_t* out, int frames) = 0;
    // Back to the first frame; false when the sound cannot be read again.
    virtual bool Rewind() = 0;
    // Whether the first frames are quick enough to read on the window's thread as the playback
    // starts; a decoder whose first read costs what its content asks is read by the feeder only.
    virtual bool QuickToStart() const { return true; }
    // What to call, from any thread, each time frames a Read answered kNotReady for become
    // ready; a decoder that never answers it keeps nothing. The call may Read this decoder, so it
    // is made with none of the decoder's own locks held.
    virtual void WhenReady(std::function<void()> /*wake*/) {}
};

} // namespace FMOD::detail
