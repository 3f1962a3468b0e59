// Where a sound's samples come from, and a new decoder over them for each playback: a file
// (kept by its path and opened again for a second playback), a memory block the sound's owner
// keeps alive, or a MIDI file, checked when loaded and synthesised by each playback. Opening
// checks that the sound decodes, and that first decoder serves the first playback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

namespace FMOD::detail {

class MidiSound;

class SoundOrigin {
public:
    static std::unique_ptr<SoundOrigin> OpenFile(const std::string& path, Result& result);
    static std::unique_ptr<SoundOrigin> OpenMemory(const std::uint8_t* data, std::size_t size,
                                                   Result& result);
    ~SoundOrigin();
    SoundOrigin(const SoundOrigin&) = delete;
    SoundOrigin& operator=(const SoundOrigin&) = delete;

    // A decoder at the sound's first frame, or null with the reason in `result`.
    std::unique_ptr<SoundDecoder> NewDecoder(Result& result);

private:
    SoundOrigin() = default;

    std::string path_;                   // a file sound
    const std::uint8_t* data_ = nullptr; // a memory sound
    std::size_t size_ = 0;
    std::unique_ptr<MidiSound> midi_;     // a MIDI sound, from either
    std::unique_ptr<SoundDecoder> first_; // opened at load, not yet played
};

} // namespace FMOD::detail
