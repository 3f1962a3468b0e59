// In-memory WAV files, the audio driver of a test and the disk driver's output.
#include "SoundWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TestSupport.h"

namespace test {

std::string SquareWav(int frames, std::int16_t amplitude) {
    std::string data;
    auto put32 = [&data](std::uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&data](std::uint16_t v) { data.append(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 4;
    data += "RIFF";
    put32(36 + bytes);
    data += "WAVEfmt ";
    put32(16);
    put16(1);     // PCM
    put16(2);     // stereo
    put32(44100); // frames a second
    put32(44100 * 4);
    put16(4);
    put16(16);
    data += "data";
    put32(bytes);
    for (int i = 0; i < frames; ++i) {
        const std::int16_t sample = (i / 50) % 2 ? static_cast<std::int16_t>(-amplitude) : amplitude;
        put16(static_cast<std::uint16_t>(sample));
        put16(static_cast<std::uint16_t>(sample));
    }
    return data;
}

MixedSound ReadMixedSound(const std::string& rawPath) {
    const std::string raw = ReadFile(rawPath);
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    MixedSound mixed;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        mixed.peakLeft = std::max(mixed.peakLeft, std::abs(static_cast<int>(samples[i])));
        mixed.peakRight = std::max(mixed.peakRight, std::abs(static_cast<int>(samples[i + 1])));
        if (samples[i] != 0 || samples[i + 1] != 0) ++mixed.soundingFrames;
    }
    return mixed;
}

ScopedAudioDriver::ScopedAudioDriver(const char* driver, const std::string& file) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

ScopedAudioDriver::~ScopedAudioDriver() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace test
