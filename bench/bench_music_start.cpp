// What starting a long piece of music costs over decoding the start of it, for a ten-minute Ogg
// Vorbis file (made at the start with the ffmpeg command-line tool) and a ten-minute MIDI file
// (written by the bench: a melody in sixteenths over four-note chords, 16 notes a second). Each
// is loaded through the sound back-end's device (LoadStream) and played, and the clock stops when
// the mixer has mixed its first samples, seen by a source of the sound output placed after the
// stand-in's. The floor is the same decoder opening the file and decoding one mixer block (1024
// frames): FFmpeg's for the Ogg file, FluidSynth's synthesiser with the sequencer for the MIDI
// file, made on its worker (the sound font already loaded, as it stays once a first MIDI has
// played). The output is SDL's disk driver without delay into /dev/null, so mixer passes follow
// each other at once instead of every 23 ms: its thread is made with a timer slack of 1 ns, as a
// sleep of 0 ms between passes would otherwise last the kernel's default slack of 50 us, a wait
// of the bench's output that no real output has (its passes are 23 ms apart). Also measured: the
// resident memory a stream added once playing, and the heap it holds (either piece decoded whole
// would be about 100 MB). The ratio is the worse of the two formats'; each format's rounds go on
// until its ratio settles.
#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "audio/qrAudioStreamBase.h"
#include "fmod/vylFMODDevice.h"
#include "platform/fmod/MediaDecoder.h"
#include "platform/fmod/MidiSound.h"
#include "platform/sdl/SoundOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 600;
constexpr int kBlockFrames = 1024;
// Two formats, each round waiting for the mixer: each gets a quarter of the minute.
constexpr RoundLimits kLimits{.most = 5000, .seconds = 14.0, .leastSeconds = 10.0};
constexpr int kMemoryRounds = 5;

bool MakeOgg(const std::string& path) {
    const std::string command =
        "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=" +
        std::to_string(kSeconds) + ":sample_rate=44100 -ac 2 -c:a libvorbis -q:a 4 '" + path +
        "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

void Be(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (i * 8)) & 0xFF);
}

void Event(std::string& track, std::uint32_t delta, std::initializer_list<int> bytes) {
    std::string number(1, static_cast<char>(delta & 0x7F));
    while (delta >>= 7)
        number.insert(number.begin(), static_cast<char>(0x80 | (delta & 0x7F)));
    track += number;
    for (const int byte : bytes)
        track += static_cast<char>(byte);
}

// Two tracks at 120 beats a minute, 96 ticks a beat: a piano melody of sixteenths and strings
// holding a four-note chord each beat.
bool MakeMidi(const std::string& path) {
    constexpr int kBeats = kSeconds * 2;
    std::string melody, chords;
    Event(melody, 0, {0xC0, 0});
    Event(chords, 0, {0xC1, 48});
    for (int beat = 0; beat < kBeats; ++beat) {
        for (int sixteenth = 0; sixteenth < 4; ++sixteenth) {
            const int key = 60 + (beat * 4 + sixteenth) * 5 % 24;
            Event(melody, 0, {0x90, key, 96});
            Event(melody, 24, {0x80, key, 0});
        }
        const int root = 48 + beat % 8;
        for (int note = 0; note < 4; ++note)
            Event(chords, 0, {0x91, root + note * 4, 72});
        for (int note = 0; note < 4; ++note)
            Event(chords, note == 0 ? 96 : 0, {0x81, root + note * 4, 0});
    }
    std::string file = "MThd";
    Be(file, 6, 4);
    Be(file, 1, 2); // tracks that sound together
    Be(file, 2, 2);
    Be(file, 96, 2);
    for (std::string* track : {&melody, &chords}) {
        Event(*track, 0, {0xFF, 0x2F, 0});
        file += "MTrk";
        Be(file, static_cast<std::uint32_t>(track->size()), 4);
        file += *track;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

// A size from the totals of malloc_info's report (the last element of that type), 0 if none.
long long ReportedSize(const std::string& report, const std::string& element) {
    const std::size_t at = report.rfind(element);
    if (at == std::string::npos) return 0;
    const std::size_t size = report.find("size=\"", at);
    return size == std::string::npos ? 0 : std::atoll(report.c_str() + size + 6);
}

// Bytes the process holds on the heap, large blocks included, in every thread's arena (mallinfo2
// sees only the main one, and the feeder and MIDI's worker allocate in their own).
long long HeapBytes() {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    if (!out) return 0;
    malloc_info(0, out);
    std::fclose(out);
    const std::string report(text, length);
    std::free(text);
    return ReportedSize(report, "<system type=\"current\"") + ReportedSize(report, "<total type=\"mmap\"") -
           ReportedSize(report, "<total type=\"fast\"") - ReportedSize(report, "<total type=\"rest\"");
}

// Notes when the mixer first puts out a sample that is not silence, once armed.
class FirstSound : public sdl::SoundSource {
public:
    void Arm() {
        heard_.store(0);
        armed_.store(true);
    }
    // Nanoseconds of the steady clock at the first sound; 0 until then.
    long long Heard() const { return heard_.load(); }
    void MixInto(std::int16_t* samples, int frames) override {
        if (!armed_.load()) return;
        for (int i = 0; i < frames * 2; ++i)
            if (samples[i] != 0) {
                heard_.store(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                        .count());
                armed_.store(false);
                return;
            }
    }

private:
    std::atomic<bool> armed_{false};
    std::atomic<long long> heard_{0};
};

double Milliseconds(Clock::time_point from, long long toNanoseconds) {
    return (toNanoseconds -
            std::chrono::duration_cast<std::chrono::nanoseconds>(from.time_since_epoch()).count()) /
           1e6;
}

// Opening the file and decoding one mixer block of it; negative when it failed.
double FloorMilliseconds(const std::string& path, bool midi) {
    std::vector<std::int16_t> block(kBlockFrames * 2);
    const auto start = Clock::now();
    FMOD::Result result = FMOD::OK;
    std::unique_ptr<FMOD::detail::MidiSound> sound;
    std::unique_ptr<FMOD::detail::SoundDecoder> decoder;
    if (midi) {
        sound = FMOD::detail::MidiSound::OpenFile(path, result);
        if (sound) decoder = sound->NewDecoder(result);
    } else {
        decoder = FMOD::detail::MediaDecoder::OpenFile(path, result);
    }
    if (!decoder) return -1.0;
    // A MIDI playback's synthesiser is made on a worker first.
    int got = 0;
    while ((got = decoder->Read(block.data(), kBlockFrames)) == FMOD::detail::SoundDecoder::kNotReady)
        std::this_thread::yield();
    if (got != kBlockFrames) return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Start {
    double milliseconds = -1.0;
    long addedKiB = 0;       // resident
    long long heldBytes = 0; // heap
};

// From LoadStream to the first mixed samples; with `memory`, then, the stream playing, the
// memory it added. For that the heap's free pages are first given back so that the resident
// memory the stream takes shows; its pages are then new, which makes the start slower than in a
// running player that reuses freed ones, so timed rounds leave it out.
Start StartMilliseconds(vylFMODDevice& device, FirstSound& first, const std::string& path, bool memory) {
    Start start;
    if (memory) {
        // A MIDI playback is freed by its worker after the stream is released: that is done by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        malloc_trim(0); // what earlier rounds freed goes back: the stream's pages count
    }
    const long before = memory ? ResidentKiB() : 0;
    const long long heapBefore = memory ? HeapBytes() : 0;
    first.Arm();
    const auto begin = Clock::now();
    qrAudioStreamBase* stream = nullptr;
    if (device.LoadStream(path.c_str(), &stream) < 0) return start;
    if (!stream->Play(1.0f, 0.0f, -1)) return start;
    while (!first.Heard() && Clock::now() - begin < std::chrono::seconds(5))
        std::this_thread::yield();
    if (first.Heard()) start.milliseconds = Milliseconds(begin, first.Heard());
    if (memory) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // its ring full, decoding steadily
        start.addedKiB = ResidentKiB() - before;
        start.heldBytes = HeapBytes() - heapBefore;
    }
    device.StopAll();
    device.ReleaseStreams(false);
    return start;
}

// One format's ratio, settled over its rounds, and the medians of the memory rounds.
struct Measured {
    SettledRatio start;
    double addedMB = 0.0;
    double heldMB = 0.0;
};

bool Measure(vylFMODDevice& device, FirstSound& first, const std::string& path, bool midi,
             Measured& measured) {
    // Untimed: the first MIDI loads the sound font, which then stays.
    if (FloorMilliseconds(path, midi) < 0) return false;
    int rounds = 0;
    const auto round = [&](RoundFigures& figures) {
        // Each side goes first in every other round, so that neither always meets the machine as
        // the other's threads left it.
        const bool floorFirst = rounds++ % 2 == 1;
        figures.floor = floorFirst ? FloorMilliseconds(path, midi) : 0.0;
        figures.player = StartMilliseconds(device, first, path, false).milliseconds;
        if (!floorFirst) figures.floor = FloorMilliseconds(path, midi);
        return figures.floor >= 0 && figures.player >= 0;
    };
    if (!SettleRatio("music_start", round, kLimits, measured.start)) return false;
    std::vector<double> added, held;
    for (int i = 0; i < kMemoryRounds; ++i) {
        const Start start = StartMilliseconds(device, first, path, true);
        if (start.milliseconds < 0) return false;
        added.push_back(start.addedKiB / 1024.0);
        held.push_back(static_cast<double>(start.heldBytes) / (1 << 20));
    }
    measured.addedMB = Median(added);
    measured.heldMB = Median(held);
    return true;
}

} // namespace

int main() {
    char folderTemplate[] = "/tmp/bench_music_start.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "bench music_start: no scratch folder\n");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    const std::string ogg = (folder / "music.ogg").string();
    const std::string midi = (folder / "music.mid").string();
    int status = 1;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (!MakeOgg(ogg) || !MakeMidi(midi)) {
        std::fprintf(stderr, "bench music_start: the music could not be made (the ffmpeg tool for Ogg)\n");
    } else {
        vylFMODDevice device;
        FirstSound first;
        // The threads Init makes (the sound output's and the feeder) inherit the slack.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        const bool ready = device.Init();
        prctl(PR_SET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL); // the default again
        if (!ready) {
            std::fprintf(stderr, "bench music_start: no sound output\n");
        } else {
            sdl::SoundOutput::AddSource(&first);
            Measured vorbis, synthesised;
            const bool measured =
                Measure(device, first, ogg, false, vorbis) && Measure(device, first, midi, true, synthesised);
            sdl::SoundOutput::RemoveSource(&first);
            if (measured) {
                std::printf(
                    "bench music_start: ratio %.2f (the worse of two %d-minute pieces, from LoadStream to "
                    "their first mixed block against opening them and decoding one %d-frame block with the "
                    "same decoder: Ogg Vorbis %.2f ms vs %.2f ms, %s, MIDI %.2f ms vs %.2f ms, %s; a playing "
                    "stream added %.1f MB resident and holds %.2f MB of heap for Ogg, %.1f MB and %.2f MB "
                    "for "
                    "MIDI), target ≤ 3 and under 4 MB for Ogg, 8 MB for MIDI\n",
                    std::max(vorbis.start.ratio, synthesised.start.ratio), kSeconds / 60, kBlockFrames,
                    vorbis.start.player, vorbis.start.floor, vorbis.start.Rounds().c_str(),
                    synthesised.start.player, synthesised.start.floor, synthesised.start.Rounds().c_str(),
                    vorbis.addedMB, vorbis.heldMB, synthesised.addedMB, synthesised.heldMB);
                status = 0;
            } else {
                std::fprintf(stderr, "bench music_start: the music did not load, play or decode\n");
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
