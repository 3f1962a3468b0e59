// FluidSynth driven by hand: no audio driver and no timer thread of its own. The player follows the
// synthesiser's sample count (the default "sample" timing), so its events are sent as the blocks
// are rendered, on whichever thread renders them. A performance passes from the worker that
// makes it to the feeder through its `ready` flag, and back to the worker to be freed.
#include "platform/fmod/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

#include "core/WorkerPool.h"
#include "platform/fmod/SoundFont.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD::detail {

namespace {

// FluidSynth renders in blocks of 64 frames and sees the end of the file between two.
constexpr int kChunkFrames = 64;

std::atomic<std::uint64_t> g_liveEvents{0};

// The worker: made by the window's thread with the first playback, used by it and the feeder.
std::mutex g_workerMutex;
std::unique_ptr<WorkerPool> g_worker;

void Submit(std::function<void()> job) {
    const std::lock_guard<std::mutex> lock(g_workerMutex);
    if (!g_worker) g_worker = std::make_unique<WorkerPool>(1);
    g_worker->Submit(std::move(job));
}

} // namespace

// One run through the file: FluidSynth's objects, and the frames the worker played to make the
// player read the file. Made on the worker; the feeder's once `ready`.
struct MidiSynth::Performance {
    std::atomic<bool> ready{false};
    bool failed = false;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    int sentThisBlock = 0;
    std::int16_t first[kChunkFrames * 2] = {};
    int firstFrames = 0;

    ~Performance() {
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    // The player's events on their way to the synthesiser, within this block's share.
    static int Send(void* self, fluid_midi_event_t* event) {
        auto* performance = static_cast<Performance*>(self);
        if (++performance->sentThisBlock > kMaxEventsAtOnce) return FLUID_OK;
        return fluid_synth_handle_midi_event(performance->synth, event);
    }

    bool Playing() { return fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; }

    // Up to kChunkFrames frames; false when FluidSynth fails.
    bool Write(std::int16_t* out, int frames) {
        sentThisBlock = 0;
        return fluid_synth_write_s16(synth, frames, out, 0, 2, out, 1, 2) == FLUID_OK;
    }

    bool Begin(const std::vector<std::uint8_t>& file) {
        settings = new_fluid_settings();
        if (!settings) return false;
        fluid_settings_setnum(settings, "synth.sample-rate", sdl::SoundOutput::kFrequency);
        synth = new_fluid_synth(settings);
        if (!synth || !SoundFont::AddTo(synth)) return false;
        player = new_fluid_player(synth);
        if (!player || fluid_player_set_playback_callback(player, Send, this) != FLUID_OK ||
            fluid_player_add_mem(player, file.data(), file.size()) != FLUID_OK ||
            fluid_player_play(player) != FLUID_OK)
            return false;
        // The player reads the file as it plays its first block.
        if (!Write(first, kChunkFrames)) return false;
        firstFrames = kChunkFrames;
        return true;
    }
};

bool MidiSynth::HasSoundFont() {
    return !SoundFont::Path().empty();
}

std::unique_ptr<MidiSynth> MidiSynth::Create(Bytes file, std::uint32_t events, Result& result) {
    std::uint64_t live = g_liveEvents.load();
    do {
        if (live + events > kMaxLiveEvents) {
            result = ERR_MEMORY;
            return nullptr;
        }
    } while (!g_liveEvents.compare_exchange_weak(live, live + events));
    result = OK;
    std::unique_ptr<MidiSynth> synth(new MidiSynth(std::move(file), events));
    synth->Prepare();
    return synth;
}

void MidiSynth::Shutdown() {
    {
        const std::lock_guard<std::mutex> lock(g_workerMutex);
        g_worker.reset();
    }
    SoundFont::Unload();
}

MidiSynth::MidiSynth(Bytes file, std::uint32_t events) : file_(std::move(file)), events_(events) {
    // FluidSynth's messages stay off the console: a file it cannot play was refused when loaded.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

MidiSynth::~MidiSynth() {
    // The worker frees the performance after making it, if it is still at that.
    Submit([performance = std::move(performance_)] {});
    g_liveEvents.fetch_sub(events_);
}

// Hands the worker the making of a new performance; the last one goes to it to be freed.
void MidiSynth::Prepare() {
    auto performance = std::make_shared<Performance>();
    Submit([performance, file = file_, old = std::move(performance_)]() mutable {
        old.reset();
        performance->failed = !performance->Begin(*file);
        performance->ready.store(true, std::memory_order_release);
    });
    performance_ = std::move(performance);
}

int MidiSynth::Read(std::int16_t* out, int frames) {
    Performance& performance = *performance_;
    if (!performance.ready.load(std::memory_order_acquire)) return kNotReady;
    if (performance.failed) return 0;
    const int want = std::min(frames, kReadFrames);
    int done = 0;
    if (performance.firstFrames > 0) {
        done = std::min(want, performance.firstFrames);
        std::memcpy(out, performance.first, static_cast<std::size_t>(done) * 4);
        performance.firstFrames -= done;
        std::memmove(performance.first, performance.first + done * 2,
                     static_cast<std::size_t>(performance.firstFrames) * 4);
    }
    while (done < want && performance.Playing()) {
        const int count = std::min(want - done, kChunkFrames);
        if (!performance.Write(out + static_cast<std::ptrdiff_t>(done) * 2, count)) {
            performance.failed = true;
            break;
        }
        done += count;
    }
    return done;
}

bool MidiSynth::Rewind() {
    Prepare();
    return true;
}

} // namespace FMOD::detail
