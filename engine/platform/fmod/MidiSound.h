// A MIDI sound, played through SDL2_mixer's MIDI support: FluidSynth with the system's General
// MIDI sound font, which SDL2_mixer finds by itself at /usr/share/sounds/sf3/default-GM.sf3
// (Debian's General MIDI font packages point that name at their font; setup installs TimGM6mb;
// SDL_SOUNDFONTS overrides it). SDL2_mixer renders a MIDI file only whole (or as its single
// music, which two sounds cannot share), so a MIDI sound is rendered into samples when it is
// loaded and its playbacks read those. FluidSynth plays what it can of a damaged file and pads
// it with silence, so the file is walked first: it must hold every track its header announces,
// each event whole, and last no longer than the largest rendering allowed (the size of the
// largest content file), which bounds the memory and time that a file of a few bytes can ask for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

struct Mix_Chunk;

namespace FMOD::detail {

class MidiSound {
public:
    // True when the bytes start as a standard MIDI file does.
    static bool IsMidi(const std::uint8_t* data, std::size_t size);
    // The rendered sound, or null with the reason in `result`.
    static std::unique_ptr<MidiSound> Render(const std::uint8_t* data, std::size_t size, Result& result);
    ~MidiSound();
    MidiSound(const MidiSound&) = delete;
    MidiSound& operator=(const MidiSound&) = delete;

    // A reader of the rendered samples; the sound must outlive it.
    std::unique_ptr<SoundDecoder> NewDecoder() const;

private:
    explicit MidiSound(Mix_Chunk* chunk) : chunk_(chunk) {}
    Mix_Chunk* chunk_;
};

} // namespace FMOD::detail
