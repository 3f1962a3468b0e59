// Plays a MIDI file that MidiSound has checked into a FluidSynth synthesiser, a block at a time,
// reading each event where it stands in the file that every playback of it shares: a playback
// holds a cursor a track. FluidSynth's own player would copy the whole file and keep every event
// it reads (system exclusive messages and texts whole, about 50 bytes for each other one) for as
// long as the playback lasts. The timing is that player's, to the block: at each block the
// events due by the ticks its start reaches, at the tempo set last, go to the synthesiser, one
// track after the other, through FluidSynth's own handling of an event; and past the last event
// it plays on as that player does, until the voices and the reverb after them have died away.
// Of the events due at one block the first kMaxEventsAtOnce are sent and the rest of that
// moment's dropped: each costs a pass over every voice, and a file could otherwise stack its
// every note on one moment and hold the feeder for seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct _fluid_synth_t;
struct _fluid_midi_event_t;

namespace FMOD::detail {

class MidiSequencer {
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    // FluidSynth renders in blocks of this many frames.
    static constexpr int kBlockFrames = 64;
    static constexpr int kMaxEventsAtOnce = 1024;

    // Over a file MidiSound has walked, for `synth`, which renders `rate` frames a second.
    MidiSequencer(Bytes file, _fluid_synth_t* synth, double rate);
    ~MidiSequencer();
    MidiSequencer(const MidiSequencer&) = delete;
    MidiSequencer& operator=(const MidiSequencer&) = delete;

    // To be called after the synthesiser renders each block: sends it the events due at the
    // block's start, which it plays from the next block on. FluidSynth's player sends them while
    // the block renders, and the synthesiser starts them from the next too.
    void Advance();
    // False from the block that finds every track played to its end, no voice sounding and the
    // grace after the last one over.
    bool Playing() const { return playing_; }

private:
    // A track's cursor and the event it sends next.
    struct Track {
        std::size_t at = 0;  // past the next event
        std::size_t end = 0; // the chunk's end
        std::uint64_t ticks = 0;
        std::uint64_t wait = 0; // from the last event sent to the next
        std::uint8_t running = 0;
        std::uint8_t status = 0;
        std::uint8_t type = 0; // a meta event's
        std::size_t data = 0;
        std::uint32_t length = 0; // a system exclusive or meta event's
        bool ended = false;
    };

    bool Number(Track& track, std::uint32_t& value) const;
    // Reads on to the track's next event that FluidSynth's player keeps; false when there is none.
    bool Next(Track& track) const;
    void SendDue(Track& track, std::uint64_t ticks);
    void Send(const Track& track);
    void SetTempo(const Track& track);
    bool RingsOn(int sounding);

    Bytes file_;
    _fluid_synth_t* synth_;
    _fluid_midi_event_t* event_;
    double rate_;
    std::vector<Track> tracks_;
    std::uint64_t frames_ = 0;
    std::uint32_t division_ = 1;
    float tickMilliseconds_ = 0;
    std::uint64_t startTicks_ = 0;
    std::uint64_t ticks_ = 0;
    long startMilliseconds_ = 0;
    long milliseconds_ = 0;
    long endMilliseconds_ = -1;
    int voicesSent_ = 0; // sounding once the last block's events were sent
    int sentThisBlock_ = 0;
    bool pedalsReleased_ = false;
    bool playing_ = true;
};

} // namespace FMOD::detail
