// One playback of a MIDI sound: FluidSynth's player reading the file from memory into a
// synthesiser of its own, which renders a block at a time as the feeder thread asks, at the
// mixer's rate in 16-bit stereo. Nothing is made before the first Read, on the feeder thread:
// the synthesiser, the shared sound font (SoundFont), and the player, which reads the whole file
// into its event lists as the first block plays; so no part of that runs on the window's thread
// (QuickToStart is false). The sound ends when the player has played every track to its end; a
// rewind starts a new synthesiser and player, so each loop plays as the first did.
// What one playback does with a file is bounded by MidiSound's walk; the playbacks alive at once
// hold at most kMaxLiveEvents of their files' events between them (about 50 bytes each), and a
// block of 64 frames (1.5 ms) sends at most kMaxEventsAtOnce events to the synthesiser, the rest
// of that moment's being dropped: each costs a pass over every voice, and a file could otherwise
// stack its every note on one moment and hold the feeder for seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;
struct _fluid_midi_event_t;

namespace FMOD::detail {

class MidiSynth : public SoundDecoder {
public:
    static constexpr std::uint64_t kMaxLiveEvents = 4'000'000;
    static constexpr int kMaxEventsAtOnce = 1024;
    // Frames synthesised by one Read: a mixer block, so the first is mixed without waiting for
    // the rest of the ring.
    static constexpr int kReadFrames = 1024;

    // Whether a sound font is installed to play MIDI with.
    static bool HasSoundFont();
    // Over the `events` events of the MIDI file of `size` bytes at `data` (checked by MidiSound),
    // which must outlive it; null with ERR_MEMORY when the playbacks alive hold too many events.
    static std::unique_ptr<MidiSynth> Create(const std::uint8_t* data, std::size_t size, std::uint32_t events,
                                             Result& result);
    ~MidiSynth() override;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    int Read(std::int16_t* out, int frames) override;
    bool Rewind() override;
    bool QuickToStart() const override { return false; }

private:
    MidiSynth(const std::uint8_t* data, std::size_t size, std::uint32_t events);
    bool Begin();
    void End();
    static int Send(void* self, _fluid_midi_event_t* event);

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint32_t events_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    _fluid_player_t* player_ = nullptr;
    int sentThisBlock_ = 0;
    bool failed_ = false;
};

} // namespace FMOD::detail
