// Sounds for the audio tests, made in memory so no sound fixture is committed, the choice of
// SDL's audio driver for a test, and a reader of what SDL's disk driver wrote (raw signed
// 16-bit stereo at 44.1 kHz).
#pragma once

#include <cstdint>
#include <string>

namespace test {

// A 44.1 kHz stereo 16-bit WAV file of a square wave (+amplitude / -amplitude, 100 frames a
// period) lasting `frames` frames.
std::string SquareWav(int frames, std::int16_t amplitude);

struct MixedSound {
    int peakLeft = 0;
    int peakRight = 0;
    int soundingFrames = 0; // frames where either side is not 0
};

MixedSound ReadMixedSound(const std::string& rawPath);

// The audio driver the sound output opens next, through SDL's environment variables; the
// disk driver writes to `file` without waiting. Back to "dummy" (the tests' own) afterwards.
class ScopedAudioDriver {
public:
    ScopedAudioDriver(const char* driver, const std::string& file);
    ~ScopedAudioDriver();
    ScopedAudioDriver(const ScopedAudioDriver&) = delete;
    ScopedAudioDriver& operator=(const ScopedAudioDriver&) = delete;
};

} // namespace test
