// A MIDI sound: a standard MIDI file, checked when it is loaded and synthesised by FluidSynth as
// each playback plays (see MidiSynth). FluidSynth's player reads the whole file into its own
// event lists before the first note, so the file is walked first and refused unless FluidSynth
// would take it as it stands (every track its header announces, each event whole, timed in beats
// at a tempo above 0) and within what a playback may ask: at most kMaxBytes of file, kMaxTracks
// tracks, kMaxEvents events (FluidSynth keeps about 50 bytes an event) and kMaxSeconds of play,
// the longest FluidSynth's clock times without wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

namespace FMOD::detail {

class MidiSound {
public:
    static constexpr std::size_t kMaxBytes = 4u << 20;
    static constexpr std::uint32_t kMaxTracks = 128; // FluidSynth's player plays no more
    static constexpr std::uint32_t kMaxEvents = 500'000;
    static constexpr double kMaxSeconds = 24.0 * 60 * 60;

    // True when the bytes start as a standard MIDI file does.
    static bool IsMidi(const std::uint8_t* data, std::size_t size);
    // Over the MIDI file at `path`, read whole (its size checked first).
    static std::unique_ptr<MidiSound> OpenFile(const std::string& path, Result& result);
    // Over a copy of the `size` bytes at `data` (the playbacks' worker reads them whenever it may).
    static std::unique_ptr<MidiSound> OpenMemory(const std::uint8_t* data, std::size_t size, Result& result);
    MidiSound(const MidiSound&) = delete;
    MidiSound& operator=(const MidiSound&) = delete;

    // A playback's synthesiser at the first note, or null with the reason in `result` (see
    // MidiSynth::Create).
    std::unique_ptr<SoundDecoder> NewDecoder(Result& result) const;

private:
    explicit MidiSound(std::vector<std::uint8_t> bytes)
        : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}
    // Walks the file; OK when it may play.
    Result Check();

    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    std::uint32_t events_ = 0;
};

} // namespace FMOD::detail
