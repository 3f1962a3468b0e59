// What starting a long piece of music costs over decoding the start of it: a ten-minute Ogg
// Vorbis file (made at the start with the ffmpeg command-line tool) is loaded through the sound
// back-end's device (LoadStream) and played, and the clock stops when the mixer has mixed its
// first samples, seen by a source of the sound output placed after the stand-in's. The floor is
// the same decoder opening the file and decoding one mixer block (1024 frames). The output is
// SDL's disk driver without delay into /dev/null, so mixer passes follow each other at once
// instead of every 23 ms. Also measured: the resident memory a stream added once playing, and the
// heap it holds (the whole piece decoded would be about 100 MB). The median of the rounds counts.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "audio/qrAudioStreamBase.h"
#include "fmod/vylFMODDevice.h"
#include "platform/fmod/MediaDecoder.h"
#include "platform/sdl/SoundOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 600;
constexpr int kBlockFrames = 1024;
constexpr int kRounds = 21;
constexpr int kMemoryRounds = 5;

bool MakeMusic(const std::string& path) {
    const std::string command =
        "ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=" +
        std::to_string(kSeconds) + ":sample_rate=44100 -ac 2 -c:a libvorbis -q:a 4 '" + path +
        "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Bytes the process holds on the heap, large blocks included.
long long HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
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
double FloorMilliseconds(const std::string& path) {
    std::vector<std::int16_t> block(kBlockFrames * 2);
    const auto start = Clock::now();
    FMOD::Result result = FMOD::OK;
    auto decoder = FMOD::detail::MediaDecoder::OpenFile(path, result);
    if (!decoder || decoder->Read(block.data(), kBlockFrames) != kBlockFrames) return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Start {
    double milliseconds = -1.0;
    long addedKiB = 0;       // resident
    long long heldBytes = 0; // heap
};

// From LoadStream to the first mixed samples; then, the stream playing, the memory it added.
// With `trimmed`, the heap's free pages are first given back so that the resident memory the
// stream takes shows; its pages are then new, which makes the start slower than in a running
// player that reuses freed ones.
Start StartMilliseconds(vylFMODDevice& device, FirstSound& first, const std::string& path, bool trimmed) {
    Start start;
    if (trimmed) malloc_trim(0); // what earlier rounds freed goes back: the stream's pages count
    const long before = ResidentKiB();
    const long long heapBefore = HeapBytes();
    first.Arm();
    const auto begin = Clock::now();
    qrAudioStreamBase* stream = nullptr;
    if (device.LoadStream(path.c_str(), &stream) < 0) return start;
    if (!stream->Play(1.0f, 0.0f, -1)) return start;
    while (!first.Heard() && Clock::now() - begin < std::chrono::seconds(5))
        std::this_thread::yield();
    if (first.Heard()) start.milliseconds = Milliseconds(begin, first.Heard());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // its ring full, decoding steadily
    start.addedKiB = ResidentKiB() - before;
    start.heldBytes = HeapBytes() - heapBefore;
    device.StopAll();
    device.ReleaseStreams(false);
    return start;
}

} // namespace

int main() {
    char folderTemplate[] = "/tmp/bench_music_start.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "bench music_start: no scratch folder\n");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    const std::string music = (folder / "music.ogg").string();
    int status = 1;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (!MakeMusic(music)) {
        std::fprintf(stderr, "bench music_start: the ffmpeg tool could not make the music\n");
    } else {
        vylFMODDevice device;
        FirstSound first;
        if (!device.Init()) {
            std::fprintf(stderr, "bench music_start: no sound output\n");
        } else {
            sdl::SoundOutput::AddSource(&first);
            std::vector<double> floors, starts, added, held;
            for (int i = 0; i < kRounds; ++i) {
                // Each side goes first in every other round: the first to run after the pause pays
                // for waking the machine.
                const bool floorFirst = i % 2 == 1;
                double floor = floorFirst ? FloorMilliseconds(music) : 0.0;
                const Start start = StartMilliseconds(device, first, music, false);
                if (!floorFirst) floor = FloorMilliseconds(music);
                if (floor < 0 || start.milliseconds < 0) break;
                floors.push_back(floor);
                starts.push_back(start.milliseconds);
            }
            for (int i = 0; i < kMemoryRounds && floors.size() == kRounds; ++i) {
                const Start start = StartMilliseconds(device, first, music, true);
                added.push_back(start.addedKiB / 1024.0);
                held.push_back(static_cast<double>(start.heldBytes) / (1 << 20));
            }
            sdl::SoundOutput::RemoveSource(&first);
            if (starts.size() == kRounds && added.size() == kMemoryRounds) {
                const double floor = Median(floors);
                const double start = Median(starts);
                std::printf(
                    "bench music_start: ratio %.2f (LoadStream of a %d-minute Ogg Vorbis file to its first "
                    "mixed block against opening it and decoding one %d-frame block with the same decoder, "
                    "%.2f ms vs %.2f ms; a playing stream added %.1f MB resident and holds %.2f MB of heap), "
                    "target ≤ 3 and under 4 MB\n",
                    start / floor, kSeconds / 60, kBlockFrames, start, floor, Median(added), Median(held));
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
