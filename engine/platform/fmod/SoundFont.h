// The General MIDI sound font that MIDI sounds play with, found without configuration: the first
// of the fonts listed in SDL_SOUNDFONTS (separated by ':' or ';') that exists, else Debian's
// default General MIDI font (/usr/share/sounds/sf3/default-GM.sf3, which the General MIDI font
// packages point at their font; setup installs TimGM6mb), else FluidR3. Loading it takes about a
// tenth of a second and 11 MB, so it is loaded once, by the first synthesiser that needs it, and
// every synthesiser plays from that one copy: FluidSynth only reads a font once it is loaded.
#pragma once

#include <string>

struct _fluid_synth_t;

namespace FMOD::detail {

class SoundFont {
public:
    // The font's path, empty when none is installed; the font is not read.
    static std::string Path();
    // Puts the font under `synth`, loading it first when no synthesiser has; false when it does
    // not load (once failed, it is not read again until Unload). The synthesiser owns what it is
    // given and frees it with itself; the font outlives it.
    static bool AddTo(_fluid_synth_t* synth);
    // Frees the loaded font: no synthesiser made since the last Unload may be alive.
    static void Unload();
};

} // namespace FMOD::detail
