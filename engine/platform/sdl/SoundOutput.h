// The process's one sound output, standing in for the system mixer that the audio library
// and the video graphs share on Windows. It opens SDL's audio device through SDL2_mixer as
// signed 16-bit stereo at 44.1 kHz; when no sound device can be opened it falls back to
// SDL's dummy driver (sound goes nowhere, time still runs) and says so in the log.
// Sound that is not a mixer channel (a video's soundtrack) is added by sources that the
// audio thread asks for their next frames after the channels are mixed.
#pragma once

#include <cstdint>
#include <string>

namespace sdl {

// Called on the audio thread: must not block for long, log or allocate.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Adds the source's next `frames` frames into interleaved stereo samples.
    virtual void MixInto(std::int16_t* samples, int frames) = 0;
};

class SoundOutput {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;

    // Counted: every Open that returns true needs one Close. On failure `error` gets SDL's reason.
    static bool Open(std::string* error);
    static void Close();
    static bool IsOpen();
    // The driver in use ("dummy" after a fallback); empty while closed.
    static std::string DriverName();

    // A removed source is not called again once RemoveSource returns.
    static void AddSource(SoundSource* source);
    static void RemoveSource(SoundSource* source);

    // Tests only: the driver tried when the first one fails (default "dummy").
    static void SetFallbackDriver(const std::string& name);
};

} // namespace sdl
