// Sounds of every format the back-end accepts, streamed through the stand-in and heard in what
// SDL's disk driver wrote; damaged files refused when loaded; loops and ends of streams longer
// than their ring; playbacks started, changed and stopped while the mixer and the feeder run; and
// MIDI synthesised as it plays, fed as soon as its synthesiser is made, within what a file may
// ask, from one copy of a file for all its playbacks, heard as FluidSynth's own player would play
// it, and without the messages that would make FluidSynth build tuning tables or keep a padded
// system message.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SoundWriter.h"
#include "TestSupport.h"
#include "platform/fmod/MidiSequencer.h"
#include "platform/fmod/MidiSound.h"
#include "platform/fmod/MidiSynth.h"
#include "platform/fmod/SoundFont.h"
#include "platform/fmod/StreamFeeder.h"
#include "platform/fmod/StreamVoice.h"
#include "platform/fmod/fmod.h"
#include "platform/sdl/SoundOutput.h"

namespace {

using test::WaitFor;

const std::vector<std::string> kEncoded = {"wav", "aiff", "ogg", "mp3", "flac", "mp2", "wma"};
const std::vector<std::string> kWritten = {"mod", "s3m", "xm", "it", "mid"};

struct EndLog {
    std::atomic<int> ends{0};
};

FMOD::Result CountEnd(FMOD::Channel, FMOD::ChannelCallbackType, void* userData) {
    ++static_cast<EndLog*>(userData)->ends;
    return FMOD::OK;
}

// The fixtures of every format, in the working folder and in memory.
class SoundFiles {
public:
    explicit SoundFiles(double seconds) {
        std::string error;
        encoded_ = test::EncodeTones(kEncoded, seconds, error);
        EXPECT_TRUE(encoded_) << "the ffmpeg tool could not make the fixtures: " << error;
        for (const std::string& format : kWritten)
            test::WriteFile("tone." + format,
                            format == "mid" ? test::MidiFile(1) : test::TrackerModule(format));
    }
    bool Ready() const { return encoded_; }
    static std::vector<std::string> Formats() {
        std::vector<std::string> all = kEncoded;
        all.insert(all.end(), kWritten.begin(), kWritten.end());
        return all;
    }
    static std::string Bytes(const std::string& format) { return test::ReadFile("tone." + format); }

private:
    bool encoded_ = false;
};

FMOD::Result LoadMemory(FMOD::System* system, const std::string& block, FMOD::Sound** sound) {
    FMOD::CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(block.size());
    return system->createStream(block.data(), FMOD::LOOP_NORMAL | FMOD::HARDWARE | FMOD::OPENMEMORY, &info,
                                sound);
}

// The sound from its file or, with fromMemory, from the same bytes in memory.
FMOD::Result LoadSound(FMOD::System* system, const std::string& path, const std::string& block,
                       bool fromMemory, FMOD::Sound** sound) {
    return fromMemory ? LoadMemory(system, block, sound)
                      : system->createStream(path.c_str(), FMOD::LOOP_NORMAL, nullptr, sound);
}

// Plays the sound on a free channel, `loops` more times after its first, counting its ends in
// the log: whether it ended within the time.
bool PlayToItsEnd(FMOD::System* system, FMOD::Sound* sound, EndLog& log, int loops = 0,
                  int milliseconds = 5000) {
    FMOD::Channel channel;
    if (system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel) != FMOD::OK) return false;
    channel.setLoopCount(loops);
    channel.setCallback(FMOD::ChannelCallbackType::End, CountEnd, &log);
    channel.setPaused(false);
    return WaitFor([&] { return log.ends > 0; }, milliseconds);
}

struct Heard {
    FMOD::Result loaded = FMOD::ERR_UNINITIALIZED;
    int ends = 0;
    test::MixedSound mixed;
};

// Plays a sound from a file (empty `block`) or from memory to its end with the disk driver.
Heard PlayToTheEnd(const std::string& path, const std::string& block, int loops, const std::string& out) {
    Heard heard;
    const test::ScopedAudioDriver driver("disk", out);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    if (system->init(4, 0, nullptr) != FMOD::OK) {
        system->release();
        return heard;
    }
    FMOD::Sound* sound = nullptr;
    heard.loaded = block.empty() ? system->createStream(path.c_str(), FMOD::LOOP_NORMAL | FMOD::HARDWARE,
                                                        nullptr, &sound)
                                 : LoadMemory(system, block, &sound);
    EndLog log;
    if (heard.loaded == FMOD::OK) PlayToItsEnd(system, sound, log, loops, 20000);
    system->release();
    if (sound) sound->release();
    heard.ends = log.ends;
    heard.mixed = test::ReadMixedSound(out);
    return heard;
}

// What the mixer put out, as the sound output's last source sees it.
class MixCapture : public sdl::SoundSource {
public:
    MixCapture() { sdl::SoundOutput::AddSource(this); }
    ~MixCapture() override { sdl::SoundOutput::RemoveSource(this); }
    void MixInto(std::int16_t* samples, int frames) override {
        int peak = peak_.load();
        int sounding = 0;
        for (int i = 0; i < frames; ++i) {
            peak = std::max({peak, std::abs(static_cast<int>(samples[i * 2])),
                             std::abs(static_cast<int>(samples[i * 2 + 1]))});
            sounding += samples[i * 2] != 0 || samples[i * 2 + 1] != 0 ? 1 : 0;
        }
        peak_.store(peak);
        sounding_.fetch_add(sounding);
    }
    int TakePeak() { return peak_.exchange(0); }
    // Frames where either side was not 0.
    int TakeSounding() { return sounding_.exchange(0); }

private:
    std::atomic<int> peak_{0};
    std::atomic<int> sounding_{0};
};

TEST(StreamTest, EveryFormatIsHeardFromAFileAndFromMemory) {
    test::ScopedWorkDir dir;
    const SoundFiles files(0.2);
    ASSERT_TRUE(files.Ready());
    const test::ScopedAudioDriver driver("disk", "/dev/null");
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD::OK);
    {
        MixCapture capture;
        for (const std::string& format : SoundFiles::Formats()) {
            const std::string block = SoundFiles::Bytes(format);
            for (bool fromMemory : {false, true}) {
                SCOPED_TRACE(format + (fromMemory ? " from memory" : " from a file"));
                FMOD::Sound* sound = nullptr;
                const FMOD::Result loaded = LoadSound(system, "tone." + format, block, fromMemory, &sound);
                ASSERT_EQ(loaded, FMOD::OK) << FMOD::ErrorString(loaded);
                capture.TakePeak();
                EndLog log;
                EXPECT_TRUE(PlayToItsEnd(system, sound, log, 0, 20000));
                // Far above FluidSynth's dither, which is all a MIDI file without its sound font gives.
                EXPECT_GT(capture.TakePeak(), 200);
                sound->release();
                EXPECT_EQ(log.ends, 1);
            }
        }
    }
    system->release();
}

// The sizes of what a damaged file stops at: inside the header, or right after the format's own
// opening bytes with noise from there on.
std::vector<std::pair<std::string, std::string>> DamagedVersions(const std::string& whole) {
    std::mt19937 random(35);
    std::string noise = whole.substr(0, 4);
    while (noise.size() < 4096)
        noise += static_cast<char>(random());
    return {{"cut short", whole.substr(0, 32)}, {"noise after its opening bytes", noise}};
}

TEST(StreamTest, DamagedFilesAreRefusedWhenLoaded) {
    test::ScopedWorkDir dir;
    const SoundFiles files(0.2);
    ASSERT_TRUE(files.Ready());
    std::deque<std::pair<std::string, std::string>> cases;
    for (const std::string& format : SoundFiles::Formats())
        for (const auto& [damage, bytes] : DamagedVersions(SoundFiles::Bytes(format)))
            cases.emplace_back(format + ", " + damage, bytes);
    // Samples without a header: nothing says what they are.
    cases.emplace_back("headerless samples", SoundFiles::Bytes("wav").substr(44));
    const std::string midi = test::MidiFile(8);
    cases.emplace_back("MIDI cut inside its track", midi.substr(0, midi.size() - 6));

    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD::OK);
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::WriteFile("damaged", bytes);
        FMOD::Sound* sound = nullptr;
        const FMOD::Result fromFile = system->createStream("damaged", FMOD::LOOP_NORMAL, nullptr, &sound);
        EXPECT_TRUE(fromFile == FMOD::ERR_FORMAT || fromFile == FMOD::ERR_FILE_EOF)
            << FMOD::ErrorString(fromFile);
        const FMOD::Result fromMemory = LoadMemory(system, bytes, &sound);
        EXPECT_EQ(fromMemory, fromFile);
        EXPECT_EQ(sound, nullptr);
    }
    // A MIDI file of a few bytes that would render for days is refused before it is rendered.
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(LoadMemory(system, test::MidiFile(1, 0x0FFFFFFF), &sound), FMOD::ERR_MEMORY);
    system->release();
}

struct RateCase {
    int rate;
    std::vector<std::string> formats;
    bool plays;
};

// A sound that says it has one sample a second asks for 44,100 output frames for each sample, and
// one at hundreds of megahertz for a resampler of gigabytes: both are refused when loaded, from a
// file as from memory. A sound at a rate in between is heard for as long as it lasts.
TEST(StreamTest, ASoundIsRefusedWhenItsRateIsOutOfRange) {
    test::ScopedWorkDir dir;
    // The Vorbis encoder takes no rate above 192 kHz.
    const RateCase cases[] = {
        {1, {"wav", "aiff", "flac", "ogg"}, false},
        {3999, {"wav", "ogg"}, false},
        {4000, {"wav", "ogg"}, true},
        {384000, {"wav", "aiff", "flac"}, true},
        {400000, {"wav", "aiff", "flac"}, false},
    };
    const test::ScopedAudioDriver driver("disk", "/dev/null");
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD::OK);
    MixCapture capture;
    for (const RateCase& c : cases) {
        // At least a few samples even at the slowest rate.
        const double seconds = std::max(0.25, 4.0 / c.rate);
        std::string error;
        ASSERT_TRUE(test::EncodeTones(c.formats, seconds, error, c.rate)) << error;
        for (const std::string& format : c.formats) {
            const std::string path = "tone." + format;
            const std::string block = SoundFiles::Bytes(format);
            for (const bool fromMemory : {false, true}) {
                SCOPED_TRACE(format + " at " + std::to_string(c.rate) + " Hz" +
                             (fromMemory ? " from memory" : " from a file"));
                FMOD::Sound* sound = nullptr;
                const FMOD::Result loaded = LoadSound(system, path, block, fromMemory, &sound);
                ASSERT_EQ(loaded, c.plays ? FMOD::OK : FMOD::ERR_FORMAT) << FMOD::ErrorString(loaded);
                if (!sound) continue;
                capture.TakeSounding();
                EndLog log;
                EXPECT_TRUE(PlayToItsEnd(system, sound, log));
                sound->release();
                // The encoders' own padding aside.
                const double frames = seconds * sdl::SoundOutput::kFrequency;
                EXPECT_NEAR(capture.TakeSounding(), frames, frames * 0.03);
            }
        }
    }
    system->release();
}

// Sounds longer than a ring: the feeder refills it while they play, and every loop is whole.
TEST(StreamTest, ALongStreamLoopsWholeAndEndsOnce) {
    test::ScopedWorkDir dir;
    constexpr int kFrames = 44100;
    test::WriteFile("long.wav", test::SquareWav(kFrames, 8000));
    const Heard wav = PlayToTheEnd("long.wav", "", 2, "wav.raw");
    EXPECT_EQ(wav.ends, 1);
    EXPECT_EQ(wav.mixed.soundingFrames, 3 * kFrames);

    std::string error;
    ASSERT_TRUE(test::EncodeTones({"ogg"}, 1.0, error)) << error;
    const Heard once = PlayToTheEnd("tone.ogg", "", 0, "ogg-once.raw");
    const Heard thrice = PlayToTheEnd("tone.ogg", "", 2, "ogg-thrice.raw");
    EXPECT_EQ(thrice.ends, 1);
    EXPECT_GT(once.mixed.soundingFrames, kFrames * 9 / 10);
    EXPECT_NEAR(thrice.mixed.soundingFrames, 3 * once.mixed.soundingFrames, 30);

    // Two quarter notes at 120 beats a minute (a second, and the moment FluidSynth lets them ring
    // after the end), synthesised anew for every loop.
    test::WriteFile("tune.mid", test::MidiFile(2));
    const Heard tuneOnce = PlayToTheEnd("tune.mid", "", 0, "mid-once.raw");
    const Heard tuneThrice = PlayToTheEnd("tune.mid", "", 2, "mid-thrice.raw");
    EXPECT_EQ(tuneThrice.ends, 1);
    EXPECT_GT(tuneOnce.mixed.soundingFrames, kFrames);
    EXPECT_NEAR(tuneThrice.mixed.soundingFrames, 3 * tuneOnce.mixed.soundingFrames, 3 * 64);
}

// Playbacks start, change and stop on this thread while the audio thread mixes many times faster
// than real time and the feeder decodes and rewinds: every playback ends exactly once (also run
// under ThreadSanitizer).
TEST(StreamTest, PlaybacksChangeWhileTheMixerAndTheFeederRun) {
    test::ScopedWorkDir dir;
    const test::ScopedAudioDriver driver("disk", "/dev/null");
    const std::string block = test::SquareWav(30000, 4000);
    const std::string tune = test::MidiFile(2);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(8, 0, nullptr), FMOD::OK);
    test::WriteFile("tone.wav", block);
    FMOD::Sound* fromFile = nullptr;
    FMOD::Sound* fromMemory = nullptr;
    FMOD::Sound* midi = nullptr;
    ASSERT_EQ(system->createStream("tone.wav", FMOD::LOOP_NORMAL, nullptr, &fromFile), FMOD::OK);
    ASSERT_EQ(LoadMemory(system, block, &fromMemory), FMOD::OK);
    ASSERT_EQ(LoadMemory(system, tune, &midi), FMOD::OK);
    FMOD::Sound* const sounds[] = {fromFile, fromMemory, midi};
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("sfx", &group);
    std::deque<EndLog> logs;
    std::vector<FMOD::Channel> channels(8);
    std::mt19937 random(35);
    for (int step = 0; step < 400; ++step) {
        FMOD::Channel& channel = channels[random() % channels.size()];
        switch (random() % 5) {
        case 0:
            channel.stop();
            if (system->playSound(FMOD::CHANNEL_FREE, sounds[step % 3], true, &channel) != FMOD::OK) break;
            channel.setLoopCount(static_cast<int>(random() % 3) - 1);
            channel.setCallback(FMOD::ChannelCallbackType::End, CountEnd, &logs.emplace_back());
            if (random() % 2) channel.setChannelGroup(group);
            channel.setPaused(false);
            break;
        case 1:
            channel.setVolume(static_cast<float>(random() % 100) / 100.0f);
            break;
        case 2:
            channel.setPaused(random() % 2);
            break;
        case 3:
            group->setPaused(step % 3 == 0);
            break;
        default:
            channel.stop();
            break;
        }
        if (step % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    group->release();
    fromFile->release();
    fromMemory->release();
    midi->release();
    system->release();
    for (const EndLog& log : logs)
        EXPECT_EQ(log.ends, 1);
}

// A MIDI piece is synthesised as it plays: one that lasts an hour (a note, then rests) loads and
// is heard as soon as it starts, from a file and from memory, and stops when told.
TEST(MidiStreamTest, AnHourLongPieceIsHeardAsSoonAsItStarts) {
    test::ScopedWorkDir dir;
    const std::string hour = test::MidiFile(1, 3600 * 2 * 96); // 96 ticks a half second
    test::WriteFile("hour.mid", hour);
    const test::ScopedAudioDriver driver("disk", "/dev/null");
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD::OK);
    {
        MixCapture capture;
        for (bool fromMemory : {false, true}) {
            SCOPED_TRACE(fromMemory ? "from memory" : "from a file");
            FMOD::Sound* sound = nullptr;
            const FMOD::Result loaded =
                fromMemory ? LoadMemory(system, hour, &sound)
                           : system->createStream("hour.mid", FMOD::LOOP_NORMAL, nullptr, &sound);
            ASSERT_EQ(loaded, FMOD::OK) << FMOD::ErrorString(loaded);
            capture.TakePeak();
            EndLog log;
            FMOD::Channel channel;
            ASSERT_EQ(system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::OK);
            channel.setCallback(FMOD::ChannelCallbackType::End, CountEnd, &log);
            channel.setPaused(false);
            int peak = 0;
            EXPECT_TRUE(WaitFor([&] { return (peak = std::max(peak, capture.TakePeak())) > 200; }, 20000));
            EXPECT_EQ(channel.stop(), FMOD::OK);
            EXPECT_EQ(log.ends, 1);
            sound->release();
        }
    }
    system->release();
}

// A sound whose decoding stalls until released: it holds the feeder's pass.
class StalledDecoder : public FMOD::detail::SoundDecoder {
public:
    StalledDecoder(std::shared_future<void> released, std::atomic<bool>& entered)
        : released_(std::move(released)), entered_(entered) {}
    int Read(std::int16_t* out, int frames) override {
        entered_.store(true);
        released_.wait();
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, std::int16_t{0});
        return frames;
    }
    bool Rewind() override { return true; }

private:
    std::shared_future<void> released_;
    std::atomic<bool>& entered_;
};

// A playback's first block is written by the worker that made its synthesiser, so it is there
// for the mixer's next pass even while the feeder's pass is busy with another sound; the feeder
// fills the rest once free. There is no mixer here to poke the feeder when a ring runs low.
TEST(MidiStreamTest, APlaybackIsFedAsSoonAsItsSynthesiserIsMade) {
    const std::string tune = test::MidiFile(4);
    FMOD::Result result = FMOD::OK;
    const auto sound = FMOD::detail::MidiSound::OpenMemory(reinterpret_cast<const std::uint8_t*>(tune.data()),
                                                           tune.size(), result);
    ASSERT_TRUE(sound) << FMOD::ErrorString(result);
    std::promise<void> release;
    std::atomic<bool> entered{false};
    auto stalled = std::make_shared<FMOD::detail::StreamVoice>(
        std::make_unique<StalledDecoder>(release.get_future().share(), entered));
    std::vector<std::shared_ptr<FMOD::detail::StreamVoice>> voices;
    std::vector<std::int16_t> out(static_cast<std::size_t>(FMOD::detail::StreamVoice::kRingFrames) * 2);
    {
        FMOD::detail::StreamFeeder feeder;
        feeder.Add(stalled);
        // Not fatal: returning here would leave the feeder's thread stalled and its join waiting.
        EXPECT_TRUE(WaitFor([&] { return entered.load(); }));
        for (int playback = 0; playback < 3; ++playback) {
            SCOPED_TRACE("playback " + std::to_string(playback));
            voices.push_back(std::make_shared<FMOD::detail::StreamVoice>(sound->NewDecoder(result)));
            feeder.Add(voices.back());
            bool ended = false;
            int taken = 0; // WaitFor asks once more after the last poll: what that took counts too
            EXPECT_TRUE(
                WaitFor([&] { return (taken += voices.back()->Take(out.data(), 1024, ended)) > 0; }, 20000));
            EXPECT_FALSE(ended);
        }
        release.set_value();
        // The last playback's ring fills past what its worker wrote.
        bool ended = false;
        int taken = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                return (taken += voices.back()->Take(out.data(), FMOD::detail::StreamVoice::kRingFrames,
                                                     ended)) > FMOD::detail::StreamVoice::kBlockFrames * 2;
            },
            20000));
        for (const auto& voice : voices) {
            feeder.Remove(voice.get());
            voice->Close();
        }
        feeder.Remove(stalled.get());
        stalled->Close();
    }
    FMOD::detail::MidiSynth::Shutdown();
}

// Files that FluidSynth would stop reading halfway (and play silence for), and files that ask
// for more than a playback may hold, are refused when they are loaded, from a file as from memory.
TEST(MidiStreamTest, FilesFluidSynthCannotReadOrBeyondTheBoundsAreRefused) {
    using test::MidiEvent;
    using test::MidiFileOf;
    test::ScopedWorkDir dir;
    const std::string note = MidiEvent(0, {0x90, 60, 100}) + MidiEvent(96, {0x80, 60, 0});
    const std::string end = MidiEvent(0, {0xFF, 0x2F, 0});
    std::string crowd;
    for (std::uint32_t i = 0; i < FMOD::detail::MidiSound::kMaxEvents / 2; ++i)
        crowd += note;
    std::string misnamed = MidiFileOf({note + end});
    misnamed.insert(14, std::string("\xC0"
                                    "abc\0\0\0\0",
                                    8));
    // A system exclusive message as long as a whole file may be (its length a 4-byte number).
    static_assert(FMOD::detail::MidiSound::kMaxBytes == 0x400000);
    const std::string dump = MidiEvent(0, {0xF0, 0x82, 0x80, 0x80, 0x00}) + std::string(0x400000, '\x01');
    // A day at 120 beats a minute, and two beats.
    const std::uint32_t dayTicks = 24 * 3600 * 2 * 96 + 2 * 96;
    struct Case {
        const char* name;
        std::string bytes;
        FMOD::Result refusal;
    };
    const Case cases[] = {
        {"a tempo of 0", MidiFileOf({MidiEvent(0, {0xFF, 0x51, 3, 0, 0, 0}) + note + end}), FMOD::ERR_FORMAT},
        {"a tempo of two bytes", MidiFileOf({MidiEvent(0, {0xFF, 0x51, 2, 7, 0xA1}) + note + end}),
         FMOD::ERR_FORMAT},
        {"time in SMPTE frames", MidiFileOf({note + end}, {.division = 0xE728}), FMOD::ERR_FORMAT},
        {"a header of eight bytes", MidiFileOf({note + end}, {.length = 8}), FMOD::ERR_FORMAT},
        {"an escaped system exclusive message", MidiFileOf({MidiEvent(0, {0xF7, 1, 0xF8}) + note + end}),
         FMOD::ERR_FORMAT},
        {"a chunk whose name is not text", misnamed, FMOD::ERR_FORMAT},
        {"more tracks than FluidSynth plays",
         MidiFileOf(std::vector<std::string>(FMOD::detail::MidiSound::kMaxTracks + 1, note + end),
                    {.format = 1}),
         FMOD::ERR_MEMORY},
        {"more events than a playback may hold", MidiFileOf({crowd + note + end}), FMOD::ERR_MEMORY},
        {"more bytes than a playback may hold", MidiFileOf({dump + note + end}), FMOD::ERR_MEMORY},
        {"a rest longer than a day", test::MidiFile(0, dayTicks), FMOD::ERR_MEMORY},
    };
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(4, 0, nullptr), FMOD::OK);
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        test::WriteFile("refused.mid", refused.bytes);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createStream("refused.mid", FMOD::LOOP_NORMAL, nullptr, &sound), refused.refusal);
        EXPECT_EQ(LoadMemory(system, refused.bytes, &sound), refused.refusal);
        EXPECT_EQ(sound, nullptr);
    }
    system->release();
}

// Every sound made of the same MIDI file (a story makes one for each playback) keeps the one
// copy of it that the first made, and a playback holds none of its own: playbacks of the
// largest file a sound may hold, past what its events would allow if each playback kept them,
// all start.
TEST(MidiStreamTest, PlaybacksOfAFileShareItsBytes) {
    test::ScopedWorkDir dir;
    // As many events as a file may hold: a program, short notes, the end.
    std::string track = test::MidiEvent(0, {0xC0, 0});
    for (std::uint32_t i = 0; i < FMOD::detail::MidiSound::kMaxEvents / 2 - 1; ++i)
        track += test::MidiEvent(0, {0x90, 60, 100}) + test::MidiEvent(1, {0x80, 60, 0});
    const std::string largest = test::MidiFileOf({track + test::MidiEvent(0, {0xFF, 0x2F, 0})});
    test::WriteFile("largest.mid", largest);
    const auto bytes = reinterpret_cast<const std::uint8_t*>(largest.data());
    FMOD::Result result = FMOD::ERR_UNINITIALIZED;
    const auto fromMemory = FMOD::detail::MidiSound::OpenMemory(bytes, largest.size(), result);
    const auto again = FMOD::detail::MidiSound::OpenMemory(bytes, largest.size(), result);
    const auto fromFile = FMOD::detail::MidiSound::OpenFile("largest.mid", result);
    const std::string other = test::MidiFile(1);
    const auto another = FMOD::detail::MidiSound::OpenMemory(
        reinterpret_cast<const std::uint8_t*>(other.data()), other.size(), result);
    ASSERT_TRUE(fromMemory && again && fromFile && another);
    EXPECT_EQ(&again->Bytes(), &fromMemory->Bytes());
    EXPECT_EQ(&fromFile->Bytes(), &fromMemory->Bytes());
    EXPECT_NE(&another->Bytes(), &fromMemory->Bytes());

    // Four million events, as the playbacks alive were once bounded to, and as many again.
    constexpr int kPlaybacks = 2 * 4'000'000 / FMOD::detail::MidiSound::kMaxEvents;
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(kPlaybacks, 0, nullptr), FMOD::OK);
    std::vector<FMOD::Sound*> sounds(kPlaybacks);
    for (FMOD::Sound*& sound : sounds) {
        ASSERT_EQ(LoadMemory(system, largest, &sound), FMOD::OK);
        FMOD::Channel channel;
        EXPECT_EQ(system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::OK);
    }
    for (FMOD::Sound* sound : sounds)
        sound->release();
    system->release();
}

// A synthesiser at the mixer's rate, with the sound font as a playback's when asked; freed with it.
struct Synthesiser {
    explicit Synthesiser(bool withFont) {
        fluid_settings_setnum(settings, "synth.sample-rate", sdl::SoundOutput::kFrequency);
        synth = new_fluid_synth(settings);
        if (withFont) {
            EXPECT_TRUE(FMOD::detail::SoundFont::AddTo(synth));
        }
    }
    ~Synthesiser() {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    Synthesiser(const Synthesiser&) = delete;
    Synthesiser& operator=(const Synthesiser&) = delete;

    // A playback's sequencer over a copy of `file`.
    FMOD::detail::MidiSequencer Sequence(const std::vector<std::uint8_t>& file) {
        return FMOD::detail::MidiSequencer(std::make_shared<const std::vector<std::uint8_t>>(file), synth,
                                           sdl::SoundOutput::kFrequency);
    }
    // The next block, in `block`.
    void Render(float (&block)[FMOD::detail::MidiSequencer::kBlockFrames * 2]) {
        fluid_synth_write_float(synth, FMOD::detail::MidiSequencer::kBlockFrames, block, 0, 2, block, 1, 2);
    }

    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
};

using Blocks = std::vector<float>;

// What FluidSynth's own player makes of a file, a block at a time, to the block where it is done.
Blocks PlayedByFluidSynth(const std::vector<std::uint8_t>& file) {
    Blocks heard;
    Synthesiser synthesiser(true);
    fluid_player_t* player = new_fluid_player(synthesiser.synth);
    fluid_player_add_mem(player, file.data(), file.size());
    fluid_player_play(player);
    float block[FMOD::detail::MidiSequencer::kBlockFrames * 2];
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
        synthesiser.Render(block);
        heard.insert(heard.end(), std::begin(block), std::end(block));
    }
    delete_fluid_player(player);
    return heard;
}

// What a playback's sequencer makes of it.
Blocks PlayedBySequencer(const std::vector<std::uint8_t>& file) {
    Blocks heard;
    Synthesiser synthesiser(true);
    FMOD::detail::MidiSequencer sequencer = synthesiser.Sequence(file);
    float block[FMOD::detail::MidiSequencer::kBlockFrames * 2];
    while (sequencer.Playing()) {
        synthesiser.Render(block);
        sequencer.Advance();
        heard.insert(heard.end(), std::begin(block), std::end(block));
    }
    return heard;
}

// A playback reads the file where it stands instead of handing it to FluidSynth's player, and
// is heard as that player would play it, sample for sample and to the same block at its end.
TEST(MidiStreamTest, APlaybackIsHeardAsFluidSynthsPlayerWouldPlayIt) {
    using test::MidiEvent;
    const std::string end = MidiEvent(0, {0xFF, 0x2F, 0});
    // `count` eighth notes up from `key`.
    const auto notes = [](int key, int count) {
        std::string played;
        for (; count > 0; --count, ++key)
            played += MidiEvent(0, {0x90, key, 100}) + MidiEvent(48, {0x80, key, 0});
        return played;
    };
    const std::string scale = MidiEvent(0, {0xC0, 0}) + notes(60, 12);
    // Running status throughout, a note on of velocity 0 ending each note.
    const std::string running = MidiEvent(0, {0xC1, 40}) + MidiEvent(0, {0x91, 64, 90}) +
                                MidiEvent(30, {64, 0}) + MidiEvent(0, {67, 90}) + MidiEvent(30, {67, 0}) +
                                MidiEvent(0, {72, 90}) + MidiEvent(60, {72, 0});
    const std::string controllers =
        MidiEvent(0, {0xC0, 19}) + MidiEvent(0, {0x90, 55, 100}) + MidiEvent(20, {0xB0, 7, 60}) +
        MidiEvent(10, {0xB0, 10, 20}) + MidiEvent(10, {0xE0, 0x00, 0x60}) + MidiEvent(10, {0xD0, 90}) +
        MidiEvent(10, {0xA0, 55, 70}) + MidiEvent(40, {0xE0, 0x7F, 0x20}) + MidiEvent(40, {0x80, 55, 0});
    // Meta events the player reads past, and a left-out message, between notes; the texts it keeps.
    const std::string passedOver = MidiEvent(0, {0xFF, 0x03, 4, 'n', 'a', 'm', 'e'}) +
                                   MidiEvent(0, {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) + notes(60, 3) +
                                   MidiEvent(17, {0xFF, 0x58, 4, 4, 2, 24, 8}) +
                                   MidiEvent(5, {0xF0, 3, 0x7D, 1, 0xF7}) +
                                   MidiEvent(9, {0xFF, 0x01, 2, 'h', 'i'}) + notes(63, 3);
    struct Case {
        const char* name;
        std::vector<std::string> tracks;
    };
    const Case cases[] = {
        {"a scale", {scale + end}},
        {"a scale that slows and quickens",
         {MidiEvent(0, {0xFF, 0x51, 3, 0x0B, 0x71, 0xB0}) + notes(60, 5) +
          MidiEvent(7, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90}) + notes(65, 7) + end}},
        {"tracks of their own, one setting the tempo",
         {MidiEvent(100, {0xFF, 0x51, 3, 0x05, 0x00, 0x00}) + end, scale + end, running + end}},
        {"running status", {running + end}},
        {"controllers, bends and pressure", {controllers + end}},
        {"what the player reads past", {passedOver + end}},
        {"a track without its end, then a marker", {scale + MidiEvent(500, {0xFF, 0x06, 1, 'x'})}},
        {"the pedal held down past the end", {MidiEvent(0, {0xB0, 64, 127}) + notes(60, 2) + end}},
        {"a note struck as the file ends", {notes(60, 1) + MidiEvent(0, {0x90, 72, 100}) + end}},
    };
    for (const Case& played : cases) {
        SCOPED_TRACE(played.name);
        const std::string file =
            test::MidiFileOf(played.tracks, {.format = played.tracks.size() > 1 ? 1 : 0});
        FMOD::Result result = FMOD::ERR_UNINITIALIZED;
        const auto sound = FMOD::detail::MidiSound::OpenMemory(
            reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), result);
        ASSERT_EQ(result, FMOD::OK) << FMOD::ErrorString(result);
        const Blocks expected = PlayedByFluidSynth(sound->Bytes());
        const Blocks heard = PlayedBySequencer(sound->Bytes());
        ASSERT_GT(expected.size(), 0u);
        EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 0.01f);
        EXPECT_EQ(heard.size(), expected.size());
        EXPECT_TRUE(heard == expected);
    }
}

// What FluidSynth builds and where it leaves channel 0's volume once a playback's sequencer has
// sent it the events of a file's first moment.
struct Synthesised {
    int tunings = 0;
    int volume = -1;
};

Synthesised SynthesiseWithoutSound(const std::vector<std::uint8_t>& file) {
    Synthesised done;
    Synthesiser synthesiser(false);
    FMOD::detail::MidiSequencer sequencer = synthesiser.Sequence(file);
    sequencer.Advance();
    float block[FMOD::detail::MidiSequencer::kBlockFrames * 2];
    synthesiser.Render(block);
    int bank = 0, program = 0;
    for (fluid_synth_tuning_iteration_start(synthesiser.synth);
         fluid_synth_tuning_iteration_next(synthesiser.synth, &bank, &program);)
        ++done.tunings;
    fluid_synth_get_cc(synthesiser.synth, 0, 7, &done.volume);
    return done;
}

// FluidSynth builds a table for each bank and program that a file tunes or chooses a tuning
// program of (a MIDI file could make it hold megabytes a playback that way): a file is handed
// to it without those messages, and it reads on past where they stood. The General MIDI, GS and
// XG system messages (here addressed to every device) reach it as they stand.
TEST(MidiStreamTest, TuningMessagesAreLeftOutAndSystemResetsPassedOn) {
    using test::MidiEvent;
    std::string tunings, programs;
    for (int bank = 0; bank < 8; ++bank)
        for (int program = 0; program < 8; ++program) {
            // Key 60 sounding as key 72, in the bank's program; then the same without a bank.
            tunings += MidiEvent(0, {0xF0, 12, 0x7F, 0x7F, 0x08, 0x07, bank, program, 1, 60, 72, 0, 0, 0xF7});
            tunings += MidiEvent(0, {0xF0, 11, 0x7E, 0x7F, 0x08, 0x02, program, 1, 60, 72, 0, 0, 0xF7});
            // The tuning bank, then the tuning program, chosen on channel 0.
            programs +=
                MidiEvent(0, {0xB0, 101, 0}) + MidiEvent(0, {0xB0, 100, 4}) + MidiEvent(0, {0xB0, 6, bank});
            programs += MidiEvent(0, {0xB0, 100, 3}) + MidiEvent(0, {0xB0, 6, program});
        }
    // Every pitch class a few cents sharp on channel 0; then a message for no synthesiser in
    // particular, long enough that its length takes two bytes.
    tunings += MidiEvent(
        0, {0xF0, 20, 0x7F, 0x7F, 0x08, 0x08, 0, 0, 1, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 0xF7});
    tunings += MidiEvent(0, {0xF0, 0x81, 0x00, 0x7D}) + std::string(126, '\x01') + '\xF7';
    const std::string silent = MidiEvent(0, {0xB0, 7, 0});
    const std::string volume = MidiEvent(0, {0xB0, 7, 55});
    const std::string end = MidiEvent(0, {0xFF, 0x2F, 0});
    struct Case {
        const char* name;
        std::string track;
        int volume;
    };
    const Case cases[] = {
        {"tunings of banks and programs", tunings + volume + end, 55},
        {"tuning programs chosen", programs + volume + end, 55},
        {"a General MIDI system on", silent + MidiEvent(0, {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) + end,
         100},
        {"a GS reset",
         silent + MidiEvent(0, {0xF0, 10, 0x41, 0x7F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}) + end,
         100},
        {"an XG system on",
         silent + MidiEvent(0, {0xF0, 8, 0x43, 0x7F, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}) + end, 100},
    };
    for (const Case& played : cases) {
        SCOPED_TRACE(played.name);
        const std::string file = test::MidiFileOf({played.track});
        FMOD::Result result = FMOD::ERR_UNINITIALIZED;
        const auto sound = FMOD::detail::MidiSound::OpenMemory(
            reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), result);
        ASSERT_EQ(result, FMOD::OK) << FMOD::ErrorString(result);
        const Synthesised done = SynthesiseWithoutSound(sound->Bytes());
        EXPECT_EQ(done.tunings, 0);
        EXPECT_EQ(done.volume, played.volume);
    }
}

// A General MIDI, GS or XG system message is passed on only at the one length such a message
// has, end byte included: one padded past it (which FluidSynth would keep whole, a playback at
// a time) or cut short is another message, left out like the rest.
TEST(MidiStreamTest, SystemMessagesArePassedOnOnlyAtTheirLength) {
    using test::MidiEvent;
    const std::string gmOn("\x7E\x7F\x09\x01\xF7", 5);
    const std::string gsReset("\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7", 10);
    const std::string xgOn("\x43\x10\x4C\x00\x00\x7E\x00\xF7", 8);
    // As long as a file may be, with the header, the event's status and length and the end.
    const std::string padding(FMOD::detail::MidiSound::kMaxBytes - 64, '\x01');
    struct Case {
        const char* name;
        std::string message; // after its status
        bool passed;
    };
    const Case cases[] = {
        {"a General MIDI system on", gmOn, true},
        {"a General MIDI system off to device 16", std::string("\x7E\x0F\x09\x02\xF7", 5), true},
        {"a GS reset", gsReset, true},
        {"a GS drum part", std::string("\x41\x10\x42\x12\x40\x1A\x15\x02\x0F\xF7", 10), true},
        {"an XG system on", xgOn, true},
        {"a General MIDI system on padded to a whole file", gmOn.substr(0, 4) + padding + '\xF7', false},
        {"a General MIDI system on a byte longer", gmOn.substr(0, 4) + "\x01\xF7", false},
        {"a General MIDI system on without its end", gmOn.substr(0, 4), false},
        {"a GS reset a byte longer", gsReset.substr(0, 9) + "\x01\xF7", false},
        {"an XG system on a byte longer", xgOn.substr(0, 7) + "\x01\xF7", false},
        {"an XG system on without its end", xgOn.substr(0, 7) + '\x01', false},
    };
    constexpr std::size_t kStatusAt = 14 + 8 + 1; // past the header, the track's own and the delta
    for (const Case& played : cases) {
        SCOPED_TRACE(played.name);
        const std::string file = test::MidiFileOf(
            {MidiEvent(0, {0xF0}) + MidiEvent(static_cast<std::uint32_t>(played.message.size()), {}) +
             played.message + MidiEvent(0, {0x90, 60, 100}) + MidiEvent(96, {0x80, 60, 0}) +
             MidiEvent(0, {0xFF, 0x2F, 0})});
        FMOD::Result result = FMOD::ERR_UNINITIALIZED;
        const auto sound = FMOD::detail::MidiSound::OpenMemory(
            reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), result);
        ASSERT_EQ(result, FMOD::OK) << FMOD::ErrorString(result);
        // A message left out stands as a meta event FluidSynth reads past.
        EXPECT_EQ(sound->Bytes().at(kStatusAt), played.passed ? 0xF0 : 0xFF);
    }
}

} // namespace
