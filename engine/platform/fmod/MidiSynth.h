// One playback of a MIDI sound: FluidSynth's player reading the file from memory into a
// synthesiser of its own, which renders a block at a time as the feeder thread asks, at the
// mixer's rate in 16-bit stereo. The player reads the whole file into its event lists before the
// first note, and the first use loads the sound font (SoundFont): so a worker thread (one for
// every MIDI playback) makes the synthesiser and the player and plays the first 64 frames, while
// Read answers kNotReady, and the feeder synthesises the rest. What a playback made is freed on
// that worker too; so neither the window's thread (which starts, stops and frees playbacks) nor
// the feeder (which every sound waits on) waits for FluidSynth to read a file, or to free what
// it read. The sound ends when the player has played every track to its end; a rewind has the
// worker start a new synthesiser and player, so each loop plays as the first did.
// What one playback does with a file is bounded by MidiSound's walk; the playbacks alive at once
// hold at most kMaxLiveEvents of their files' events between them (about 50 bytes each), and a
// block of 64 frames (1.5 ms) sends at most kMaxEventsAtOnce events to the synthesiser, the rest
// of that moment's being dropped: each costs a pass over every voice, and a file could otherwise
// stack its every note on one moment and hold the feeder for seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

namespace FMOD::detail {

class MidiSynth : public SoundDecoder {
public:
    static constexpr std::uint64_t kMaxLiveEvents = 4'000'000;
    static constexpr int kMaxEventsAtOnce = 1024;
    // Frames synthesised by one Read: a mixer block, so the first is mixed without waiting for
    // the rest of the ring.
    static constexpr int kReadFrames = 1024;

    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Whether a sound font is installed to play MIDI with.
    static bool HasSoundFont();
    // Over the `events` events of a MIDI file checked by MidiSound; null with ERR_MEMORY when
    // the playbacks alive hold too many events.
    static std::unique_ptr<MidiSynth> Create(Bytes file, std::uint32_t events, Result& result);
    // Waits for the worker, frees what it holds and the sound font: no playback may be alive.
    static void Shutdown();
    ~MidiSynth() override;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    int Read(std::int16_t* out, int frames) override;
    bool Rewind() override;
    bool QuickToStart() const override { return false; }

private:
    struct Performance;

    MidiSynth(Bytes file, std::uint32_t events);
    void Prepare();

    Bytes file_;
    std::uint32_t events_;
    std::shared_ptr<Performance> performance_;
};

} // namespace FMOD::detail
