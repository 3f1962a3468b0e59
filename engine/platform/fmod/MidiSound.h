// A MIDI sound: a standard MIDI file, checked when it is loaded and synthesised by FluidSynth as
// each playback plays (see MidiSynth and MidiSequencer, which plays a file as FluidSynth's own
// player would). The file is walked first and refused unless that player would take it as it
// stands (every track its header announces, each event whole, timed in beats at a tempo above 0)
// and within what a playback may ask: at most kMaxBytes of file, kMaxTracks tracks, kMaxEvents
// events and kMaxSeconds of play, the longest FluidSynth's clock times without wrapping.
// As it is walked, the file is rid of what would make FluidSynth build tables of its own (one
// for each bank and program tuned or chosen: megabytes a playback): the system exclusive
// messages other than the General MIDI, GS and XG system messages, at their own lengths
// (tunings, and a system message padded, among them), become meta events that are read past,
// and a channel's choice of a tuning program becomes a choice of no parameter. Without the
// tunings, a tuning program would sound as none does.
// The walked file is kept once for every sound alive made of the same bytes (a story makes a
// sound for every playback), and its playbacks read it where it stands.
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

    // A playback's synthesiser (see MidiSynth); OK in `result`.
    std::unique_ptr<SoundDecoder> NewDecoder(Result& result) const;
    // The file as every playback plays it, shared by every MIDI sound alive of the same file.
    const std::vector<std::uint8_t>& Bytes() const { return *bytes_; }

private:
    explicit MidiSound(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    // Over the file once walked, or null with the reason in `result`.
    static std::unique_ptr<MidiSound> Open(std::vector<std::uint8_t> bytes, Result& result);

    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

} // namespace FMOD::detail
