// FluidSynth driven by hand: no audio driver, no timer thread and no player of its own. The
// sequencer sends each block's events just before the block is rendered, on whichever thread
// renders it. A performance passes from the worker that makes it (and renders its first block)
// to the feeder through its `ready` flag, and back to the worker to be freed.
#include "platform/fmod/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

#include "core/WorkerPool.h"
#include "platform/fmod/MidiSequencer.h"
#include "platform/fmod/SoundFont.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD::detail {

namespace {

constexpr int kBlockFrames = MidiSequencer::kBlockFrames;

// The worker: made by the window's thread with the first playback, used by it and the feeder.
std::mutex g_workerMutex;
std::unique_ptr<WorkerPool> g_worker;

void Submit(std::function<void()> job) {
    const std::lock_guard<std::mutex> lock(g_workerMutex);
    if (!g_worker) g_worker = std::make_unique<WorkerPool>(1);
    g_worker->Submit(std::move(job));
}

} // namespace

// One run through the file: FluidSynth's objects, the sequencer, and what is left of the block
// rendered last. Made on the worker; the feeder's once `ready`.
struct MidiSynth::Performance {
    std::atomic<bool> ready{false};
    bool failed = false;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::unique_ptr<MidiSequencer> sequencer;
    std::int16_t block[kBlockFrames * 2] = {};
    int blockLeft = 0; // frames at the block's end not yet read

    ~Performance() {
        sequencer.reset();
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    bool Playing() const { return sequencer->Playing(); }

    // The next block; false when FluidSynth fails.
    bool Render(std::int16_t* out) {
        if (fluid_synth_write_s16(synth, kBlockFrames, out, 0, 2, out, 1, 2) != FLUID_OK) return false;
        sequencer->Advance();
        return true;
    }

    bool Begin(const Bytes& file) {
        settings = new_fluid_settings();
        if (!settings) return false;
        fluid_settings_setnum(settings, "synth.sample-rate", sdl::SoundOutput::kFrequency);
        synth = new_fluid_synth(settings);
        if (!synth || !SoundFont::AddTo(synth)) return false;
        sequencer = std::make_unique<MidiSequencer>(file, synth, sdl::SoundOutput::kFrequency);
        return true;
    }

    // Up to `frames` frames of what the last block left; how many.
    int TakeLeft(std::int16_t* out, int frames) {
        const int taken = std::min(frames, blockLeft);
        std::memcpy(out, block + (kBlockFrames - blockLeft) * 2, static_cast<std::size_t>(taken) * 4);
        blockLeft -= taken;
        return taken;
    }
};

// Whom the worker tells that a performance is ready: the playback's ring, which would otherwise be
// read again only when the mixer next finds it hungry, a mixer period later. Telling it reads the
// first block on the worker, so it is done outside the lock (Read takes none). The lock orders
// the telling against WhenReady, so a performance made as the ring is told is either seen ready
// by the feeder's next pass or announced.
struct MidiSynth::Readiness {
    std::mutex mutex;
    std::function<void()> wake;

    void Announce(Performance& performance) {
        std::function<void()> told;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            performance.ready.store(true, std::memory_order_release);
            told = wake;
        }
        if (told) told();
    }
};

bool MidiSynth::HasSoundFont() {
    return !SoundFont::Path().empty();
}

std::unique_ptr<MidiSynth> MidiSynth::Create(Bytes file) {
    std::unique_ptr<MidiSynth> synth(new MidiSynth(std::move(file)));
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

MidiSynth::MidiSynth(Bytes file) : file_(std::move(file)), readiness_(std::make_shared<Readiness>()) {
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
}

// Hands the worker the making of a new performance; the last one goes to it to be freed.
void MidiSynth::Prepare() {
    auto performance = std::make_shared<Performance>();
    Submit([performance, file = file_, old = std::move(performance_), readiness = readiness_]() mutable {
        old.reset();
        performance->failed = !performance->Begin(file);
        readiness->Announce(*performance);
    });
    performance_ = std::move(performance);
}

void MidiSynth::WhenReady(std::function<void()> wake) {
    const std::lock_guard<std::mutex> lock(readiness_->mutex);
    readiness_->wake = std::move(wake);
}

int MidiSynth::Read(std::int16_t* out, int frames) {
    Performance& performance = *performance_;
    if (!performance.ready.load(std::memory_order_acquire)) return kNotReady;
    if (performance.failed) return 0;
    const int want = std::min(frames, kReadFrames);
    int done = performance.TakeLeft(out, want);
    while (done < want && performance.Playing()) {
        std::int16_t* at = out + static_cast<std::ptrdiff_t>(done) * 2;
        const bool whole = want - done >= kBlockFrames;
        if (!performance.Render(whole ? at : performance.block)) {
            performance.failed = true;
            break;
        }
        if (whole) {
            done += kBlockFrames;
            continue;
        }
        performance.blockLeft = kBlockFrames;
        done += performance.TakeLeft(at, want - done);
    }
    return done;
}

bool MidiSynth::Rewind() {
    Prepare();
    return true;
}

} // namespace FMOD::detail
