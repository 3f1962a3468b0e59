// FluidSynth driven by hand: no audio driver and no thread of its own. The player follows the
// synthesiser's sample count (the default "sample" timing), so its events are sent as the blocks
// are rendered, on whichever thread renders them.
#include "platform/fmod/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/fmod/SoundFont.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD::detail {

namespace {

// FluidSynth renders in blocks of 64 frames and sees the end of the file between two.
constexpr int kChunkFrames = 64;

std::atomic<std::uint64_t> g_liveEvents{0};

} // namespace

bool MidiSynth::HasSoundFont() {
    return !SoundFont::Path().empty();
}

std::unique_ptr<MidiSynth> MidiSynth::Create(const std::uint8_t* data, std::size_t size, std::uint32_t events,
                                             Result& result) {
    std::uint64_t live = g_liveEvents.load();
    do {
        if (live + events > kMaxLiveEvents) {
            result = ERR_MEMORY;
            return nullptr;
        }
    } while (!g_liveEvents.compare_exchange_weak(live, live + events));
    result = OK;
    return std::unique_ptr<MidiSynth>(new MidiSynth(data, size, events));
}

MidiSynth::MidiSynth(const std::uint8_t* data, std::size_t size, std::uint32_t events)
    : data_(data), size_(size), events_(events) {
    // FluidSynth's messages stay off the console: a file it cannot play was refused when loaded.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

MidiSynth::~MidiSynth() {
    End();
    g_liveEvents.fetch_sub(events_);
}

bool MidiSynth::Begin() {
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", sdl::SoundOutput::kFrequency);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || !SoundFont::AddTo(synth_)) return false;
    player_ = new_fluid_player(synth_);
    return player_ && fluid_player_set_playback_callback(player_, Send, this) == FLUID_OK &&
           fluid_player_add_mem(player_, data_, size_) == FLUID_OK && fluid_player_play(player_) == FLUID_OK;
}

// The player's events on their way to the synthesiser, within this block's share.
int MidiSynth::Send(void* self, _fluid_midi_event_t* event) {
    auto* synth = static_cast<MidiSynth*>(self);
    if (++synth->sentThisBlock_ > kMaxEventsAtOnce) return FLUID_OK;
    return fluid_synth_handle_midi_event(synth->synth_, event);
}

void MidiSynth::End() {
    if (player_) delete_fluid_player(player_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    player_ = nullptr;
    synth_ = nullptr;
    settings_ = nullptr;
}

int MidiSynth::Read(std::int16_t* out, int frames) {
    if (failed_) return 0;
    if (!player_ && !Begin()) {
        End();
        failed_ = true;
        return 0;
    }
    const int want = std::min(frames, kReadFrames);
    int done = 0;
    while (done < want && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING) {
        const int count = std::min(want - done, kChunkFrames);
        std::int16_t* at = out + static_cast<std::ptrdiff_t>(done) * 2;
        sentThisBlock_ = 0;
        if (fluid_synth_write_s16(synth_, count, at, 0, 2, at, 1, 2) != FLUID_OK) {
            failed_ = true;
            break;
        }
        done += count;
    }
    return done;
}

bool MidiSynth::Rewind() {
    End();
    failed_ = false;
    if (Begin()) return true;
    End();
    failed_ = true;
    return false;
}

} // namespace FMOD::detail
