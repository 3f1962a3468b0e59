// The tracks are read as FluidSynth's player reads them (what it keeps of a file, and when it
// counts a track ended), and their events handed to fluid_synth_handle_midi_event in one event
// record that points into the file, so a synthesiser does with each what it does under that player.
// MidiSound has walked the file up to each track's end: nothing here reads past what it checked.
#include "platform/fmod/MidiSequencer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>

namespace FMOD::detail {

namespace {

constexpr std::size_t kHeaderBytes = 14;
constexpr std::uint8_t kSystemExclusive = 0xF0;
constexpr std::uint8_t kEndOfExclusive = 0xF7;
constexpr std::uint8_t kMeta = 0xFF;
// The meta events FluidSynth's player keeps: texts and lyrics (which the synthesiser ignores),
// the end of a track and the tempo. It reads past the others.
constexpr std::uint8_t kText = 0x01;
constexpr std::uint8_t kLyric = 0x05;
constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::uint8_t kTempo = 0x51;
// Until a file sets one: 120 beats a minute.
constexpr std::uint32_t kDefaultTempo = 500000;
constexpr int kSustain = 64;
constexpr int kSostenuto = 66;
constexpr long kGraceMilliseconds = 2000;

std::uint32_t Be(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | at[i];
    return value;
}

} // namespace

MidiSequencer::MidiSequencer(Bytes file, _fluid_synth_t* synth, double rate)
    : file_(std::move(file)), synth_(synth), event_(new_fluid_midi_event()), rate_(rate) {
    const std::vector<std::uint8_t>& bytes = *file_;
    const std::uint32_t tracks = Be(&bytes[10], 2);
    division_ = Be(&bytes[12], 2);
    tickMilliseconds_ = static_cast<float>(kDefaultTempo) / static_cast<float>(division_) / 1000.0f;
    tracks_.reserve(tracks);
    for (std::size_t at = kHeaderBytes; tracks_.size() < tracks && bytes.size() - at >= 8;) {
        const std::size_t end = std::min<std::size_t>(at + 8 + Be(&bytes[at + 4], 4), bytes.size());
        if (std::memcmp(&bytes[at], "MTrk", 4) == 0) {
            Track track;
            track.at = at + 8;
            track.end = end;
            track.ended = !Next(track);
            tracks_.push_back(track);
        }
        at = end;
    }
}

MidiSequencer::~MidiSequencer() {
    if (!event_) return;
    // The record points into the file: nothing of it is FluidSynth's to free.
    fluid_midi_event_set_sysex(event_, nullptr, 0, 0);
    delete_fluid_midi_event(event_);
}

void MidiSequencer::Advance() {
    milliseconds_ = static_cast<long>(1000.0 * static_cast<double>(frames_) / rate_);
    frames_ += kBlockFrames;
    ticks_ =
        startTicks_ + static_cast<std::uint64_t>(
                          static_cast<double>(milliseconds_ - startMilliseconds_) / tickMilliseconds_ + 0.5);
    sentThisBlock_ = 0;
    const int voicesBefore = fluid_synth_get_active_voice_count(synth_);
    bool playing = false;
    for (Track& track : tracks_) {
        SendDue(track, ticks_);
        playing = playing || !track.ended;
    }
    // FluidSynth's player counts the voices before the block renders: those the last block
    // ended still count, and those this one's events started.
    const int voices = fluid_synth_get_active_voice_count(synth_);
    const int sounding = voicesSent_ + voices - voicesBefore;
    voicesSent_ = voices;
    playing_ = playing || RingsOn(sounding);
}

// Past the last event, the player plays on while a voice sounds (its pedals released) and for a
// grace after the last falls silent, for the reverb's tail.
bool MidiSequencer::RingsOn(int sounding) {
    if (sounding > 0) {
        if (!pedalsReleased_) {
            for (int channel = 0; channel < fluid_synth_count_midi_channels(synth_); ++channel) {
                fluid_synth_cc(synth_, channel, kSustain, 0);
                fluid_synth_cc(synth_, channel, kSostenuto, 0);
            }
            pedalsReleased_ = true;
        }
        return true;
    }
    if (endMilliseconds_ < 0) endMilliseconds_ = milliseconds_ + kGraceMilliseconds;
    return milliseconds_ < endMilliseconds_;
}

bool MidiSequencer::Number(Track& track, std::uint32_t& value) const {
    const std::vector<std::uint8_t>& bytes = *file_;
    value = 0;
    for (int i = 0; i < 4 && track.at < track.end; ++i) {
        const std::uint8_t byte = bytes[track.at++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

bool MidiSequencer::Next(Track& track) const {
    const std::vector<std::uint8_t>& bytes = *file_;
    track.wait = 0;
    while (track.at < track.end) {
        std::uint32_t delta = 0;
        if (!Number(track, delta) || track.at >= track.end) return false;
        track.wait += delta;
        std::uint8_t status = bytes[track.at];
        if (status & 0x80)
            ++track.at;
        else
            status = track.running;
        track.status = status;
        if (status < kSystemExclusive) {
            track.running = status;
            track.data = track.at;
            // Program and channel pressure carry one data byte, the other messages two.
            track.at += (status & 0xE0) == 0xC0 ? 1 : 2;
            return track.at <= track.end;
        }
        track.running = 0;
        if (status == kMeta) {
            if (track.at >= track.end) return false;
            track.type = bytes[track.at++];
        }
        if (!Number(track, track.length) || track.length > track.end - track.at) return false;
        track.data = track.at;
        track.at += track.length;
        if (status == kSystemExclusive && track.length > 0) return true;
        if (status == kMeta && (track.type == kText || track.type == kLyric || track.type == kEndOfTrack ||
                                track.type == kTempo))
            return true;
    }
    return false;
}

void MidiSequencer::SendDue(Track& track, std::uint64_t ticks) {
    while (!track.ended && track.ticks + track.wait <= ticks) {
        track.ticks += track.wait;
        if (track.status != kMeta) {
            Send(track);
        } else if (track.type == kEndOfTrack) {
            track.ended = true;
            break;
        } else if (track.type == kTempo) {
            SetTempo(track);
        }
        track.ended = !Next(track);
    }
}

void MidiSequencer::Send(const Track& track) {
    if (!event_ || ++sentThisBlock_ > kMaxEventsAtOnce) return;
    const std::uint8_t* data = file_->data() + track.data;
    if (track.status == kSystemExclusive) {
        // Without its end byte, as FluidSynth's player hands a message on.
        const int length =
            static_cast<int>(track.length) - (data[track.length - 1] == kEndOfExclusive ? 1 : 0);
        fluid_midi_event_set_sysex(event_, const_cast<std::uint8_t*>(data), length, 0);
    } else {
        const int type = track.status & 0xF0;
        fluid_midi_event_set_type(event_, type);
        fluid_midi_event_set_channel(event_, track.status & 0x0F);
        if (type == 0xE0) {
            fluid_midi_event_set_pitch(event_, ((data[1] & 0x7F) << 7) | (data[0] & 0x7F));
            fluid_midi_event_set_velocity(event_, 0);
        } else {
            fluid_midi_event_set_key(event_, data[0]);
            fluid_midi_event_set_velocity(event_, (type & 0xE0) == 0xC0 ? 0 : data[1]);
        }
    }
    fluid_synth_handle_midi_event(synth_, event_);
}

// The new tempo counts from where this block stands, as FluidSynth's player counts it.
void MidiSequencer::SetTempo(const Track& track) {
    const std::uint32_t tempo = Be(file_->data() + track.data, 3);
    tickMilliseconds_ = static_cast<float>(tempo) / static_cast<float>(division_) / 1000.0f;
    startMilliseconds_ = milliseconds_;
    startTicks_ = ticks_;
}

} // namespace FMOD::detail
