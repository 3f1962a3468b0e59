// One playback's source of samples for the FMOD stand-in's mixer: frames of interleaved
// signed 16-bit stereo at the sound output's rate, read in order, from the start again after
// Rewind. A decoder is used by one thread at a time.
#pragma once

#include <cstdint>

namespace FMOD::detail {

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Up to `frames` frames into `out`; fewer only at the end of the sound, 0 once it is over.
    virtual int Read(std::int16_t* out, int frames) = 0;
    // Back to the first frame; false when the sound cannot be read again.
    virtual bool Rewind() = 0;
};

} // namespace FMOD::detail
