// One playback of a MIDI sound: a FluidSynth synthesiser of its own, into which MidiSequencer
// plays the file every playback of the sound shares, rendering a block at a time as the feeder
// thread asks, at the mixer's rate in 16-bit stereo. Making a synthesiser takes a few
// milliseconds, and the first loads the sound font (SoundFont): so a worker thread (one for
// every MIDI playback) makes it while Read answers kNotReady, then synthesises the playback's
// first block, and the feeder the rest. What a playback made is freed on that worker too; so
// neither the window's thread (which starts, stops and frees playbacks) nor the feeder (which
// every sound waits on) waits for FluidSynth to be made or freed.
// The sound ends when the sequencer is done with the file; a rewind has the worker start a new
// synthesiser, so each loop plays as the first did. A playback holds its synthesiser (about
// 3 MB, most of it FluidSynth's 256 voices) and a cursor a track, not the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

namespace FMOD::detail {

class MidiSynth : public SoundDecoder {
public:
    // Frames synthesised by one Read: a mixer block, so the first is mixed without waiting for
    // the rest of the ring.
    static constexpr int kReadFrames = 1024;

    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // Whether a sound font is installed to play MIDI with.
    static bool HasSoundFont();
    // Over a MIDI file checked by MidiSound.
    static std::unique_ptr<MidiSynth> Create(Bytes file);
    // Waits for the worker, frees what it holds and the sound font: no playback may be alive.
    static void Shutdown();
    ~MidiSynth() override;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    int Read(std::int16_t* out, int frames) override;
    bool Rewind() override;
    bool QuickToStart() const override { return false; }
    void WhenReady(std::function<void()> wake) override;

private:
    struct Performance;
    struct Readiness;

    explicit MidiSynth(Bytes file);
    void Prepare();

    Bytes file_;
    std::shared_ptr<Performance> performance_;
    std::shared_ptr<Readiness> readiness_;
};

} // namespace FMOD::detail
