// Fuzzes the sound stand-in with a sound file, whichever of the formats the back end reads it
// claims to be (its content alone tells them apart). From memory, the sound is played twice with
// one loop, each playback decoded and taken a block at a time as the feeder and the mixer do, on
// this thread so that a finding replays alike: the first to its end and into its loop, up to a
// few seconds, so that a MIDI file's sequencer plays its events, tempo changes and system
// messages, its end and its start again; the second, which opens its own decoder as a sound
// played again does, for a few blocks. A decoder that has no frames yet (a MIDI playback's
// synthesiser is made on a worker) is waited for. From a file, the sound is played once more on a
// channel while the sound output and the feeder run, and stopped. Nothing may crash, hang, touch
// freed memory or take the memory, whatever the file holds: its rate, its channels, its packets,
// its length or its loops.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/qrDebug.h"
#include "platform/fmod/SoundOrigin.h"
#include "platform/fmod/StreamVoice.h"
#include "platform/fmod/fmod.h"

namespace {

using FMOD::detail::SoundDecoder;
using FMOD::detail::SoundOrigin;
using FMOD::detail::StreamVoice;

// Blocks of the first playback: about four and a half seconds, since a MIDI file plays on for two
// seconds after its last voice falls silent; a short one ends and starts its loop within them.
// Each block costs a few milliseconds at most (FluidSynth's every voice sounding), so an input
// stays well under a second.
constexpr int kBlocks = 96;
// Blocks of the second: about a third of a second.
constexpr int kBlocksAgain = 8;
constexpr const char* kFileName = "fuzz-sound";

FMOD::System* g_system = nullptr;

// Raised by a decoder, from its worker, when frames it had not ready are ready. Shared with the
// decoder, which may outlive the playback's wait (a synthesiser is freed on its worker).
class Readiness {
public:
    void Raise() {
        const std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
        raisedChanged_.notify_one();
    }
    // Until raised since the last wait.
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        raisedChanged_.wait(lock, [this] { return raised_; });
        raised_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable raisedChanged_;
    bool raised_ = false;
};

// A playback of the sound, looped once, until its end or `blocks` blocks. A Fill that writes
// nothing before the end met a decoder not ready, which says when it is.
void Play(std::unique_ptr<SoundDecoder> decoder, int blocks) {
    if (!decoder) return;
    StreamVoice voice(std::move(decoder));
    voice.SetLoops(1);
    const auto readiness = std::make_shared<Readiness>();
    voice.WhenReady([readiness] { readiness->Raise(); });
    std::vector<std::int16_t> block(static_cast<std::size_t>(StreamVoice::kBlockFrames) * 2);
    bool ended = false;
    for (int taken = 0; taken < blocks && !ended;) {
        voice.Fill(StreamVoice::kBlockFrames);
        if (voice.Take(block.data(), StreamVoice::kBlockFrames, ended) > 0)
            ++taken;
        else if (!ended)
            readiness->Wait();
    }
    voice.Close();
}

// The first playback takes the decoder opened with the sound; the second opens its own.
void PlayTwice(SoundOrigin* origin) {
    if (!origin) return;
    for (int playback = 0; playback < 2; ++playback) {
        FMOD::Result result = FMOD::OK;
        Play(origin->NewDecoder(result), playback == 0 ? kBlocks : kBlocksAgain);
    }
}

// On a channel, on the threads that play a story's sounds.
void PlayOnAChannel(const char* path) {
    FMOD::Sound* sound = nullptr;
    if (g_system->createStream(path, FMOD::LOOP_NORMAL, nullptr, &sound) != FMOD::OK) return;
    FMOD::Channel channel;
    if (g_system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel) == FMOD::OK) {
        channel.setLoopCount(1);
        channel.setVolume(0.5f);
        channel.setPaused(false);
        channel.stop();
    }
    sound->release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every damaged sound logs; the log goes nowhere rather than into a file that grows.
    qrDebug::SetFileName("/dev/null");
    // Never a real sound device: the dummy driver mixes in time and plays nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (FMOD::System_Create(&g_system) != FMOD::OK || g_system->init(8, 0, nullptr) != FMOD::OK) return 1;
    // The fuzzer ends with exit(): the sound output is closed before the audio thread can outlive it.
    std::atexit([] { g_system->release(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    {
        std::ofstream out(kFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FMOD::Result result = FMOD::OK;
    PlayTwice(SoundOrigin::OpenMemory(data, size, result).get());
    PlayOnAChannel(kFileName);
    return 0;
}
