/*
 * Plays short generated square waves through the FMOD interface and checks, against the SDL output
 * behind it, what a caller can observe: result codes, end callbacks, handles and mixed samples.
 * The fixture starts a system for each test, keeps the sounds it loads and the memory they read
 * from, and releases the sounds before the system. Playbacks start paused, are set up, and only
 * then run; their ends are counted in a log that the test polls. The mixing test instead has SDL's
 * disk driver write the output to a file and measures it, and the last tests cover a missing
 * driver and signal handling.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "SoundWriter.h"
#include "TestSupport.h"
#include "platform/fmod/fmod.h"
#include "platform/sdl/SoundOutput.h"

namespace {

using test::WaitFor;

// Divides evenly by 2 and 4, so the halved and quartered peaks expected below are the whole
// numbers 4000 and 2000.
constexpr std::int16_t kAmplitude = 8000;

std::string SquareWav(int frames) {
    return test::SquareWav(frames, kAmplitude);
}

// Counts the end callbacks of one playback. The channel holds only its address, so a log has to
// outlive the playback that reports to it; the count is atomic so a test can poll it while another
// thread raises it.
struct EndLog {
    std::atomic<int> ends{0};
};

FMOD::Result CountEnd(FMOD::Channel, FMOD::ChannelCallbackType, void* userData) {
    ++static_cast<EndLog*>(userData)->ends;
    return FMOD::OK;
}

// Test members are destroyed after TearDown, so the blocks are still there while the sounds
// reading them are released.
class FmodTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FMOD::System_Create(&system), FMOD::OK);
        ASSERT_EQ(system->init(16, 0, nullptr), FMOD::OK);
    }
    void TearDown() override {
        for (FMOD::Sound* sound : sounds)
            sound->release();
        if (system) system->release();
    }
    // Loads a square wave from memory and leaves its release to TearDown. A test that releases the
    // sound itself must first take it out of `sounds`. Returns null when loading fails, after
    // recording the failure.
    FMOD::Sound* Load(int frames, FMOD::Mode mode = FMOD::LOOP_NORMAL | FMOD::HARDWARE) {
        // A deque leaves its existing strings in place as it grows, so the address given to an
        // earlier sound stays valid after further loads.
        const std::string& wav = blocks.emplace_back(SquareWav(frames));
        FMOD::CreateSoundExInfo info;
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(wav.size());
        FMOD::Sound* sound = nullptr;
        // With OPENMEMORY the first argument is the data itself rather than a path, and its size
        // comes from `info.length`. EXPECT is used because gtest's ASSERT macros cannot return
        // from a function that yields a value.
        EXPECT_EQ(system->createStream(wav.data(), mode | FMOD::OPENMEMORY, &info, &sound), FMOD::OK);
        if (sound) sounds.push_back(sound);
        return sound;
    }
    // `loops` counts the repeats after the first playing: 0 plays once, 2 plays three times, -1
    // repeats until stopped.
    FMOD::Channel Play(FMOD::Sound* sound, EndLog* log, int loops = 0) {
        FMOD::Channel channel;
        // Started paused so that the loop count and callback are in place before any sound runs; a
        // 30 ms sound could otherwise end before its callback was set.
        EXPECT_EQ(system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::OK);
        channel.setLoopCount(loops);
        channel.setCallback(FMOD::ChannelCallbackType::End, CountEnd, log);
        channel.setPaused(false);
        return channel;
    }
    test::ScopedWorkDir dir;
    FMOD::System* system = nullptr;
    std::deque<std::string> blocks; // a sound reads its block while it exists
    std::vector<FMOD::Sound*> sounds;
};

TEST_F(FmodTest, AnEndedSoundCallsBackOnceAndItsHandleGoesStale) {
    EndLog log;
    FMOD::Channel channel = Play(Load(1323), &log);
    ASSERT_TRUE(WaitFor([&] { return log.ends == 1; }));
    // Starts as true so the check below proves that isPlaying writes false even when it returns an
    // error.
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), FMOD::ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    EXPECT_EQ(channel.stop(), FMOD::ERR_INVALID_HANDLE);
    // Leaves time for a wrongly repeated callback to arrive before the count is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.ends, 1);
}

TEST_F(FmodTest, AStaleHandleCannotTouchTheSoundThatTookItsChannel) {
    FMOD::Sound* shortSound = Load(1323);
    FMOD::Sound* longSound = Load(44100);
    // A channel can be freed by its sound running out or by a call to stop, and the handle must go
    // stale either way.
    for (bool endsByItself : {true, false}) {
        SCOPED_TRACE(endsByItself ? "ended by itself" : "stopped");
        EndLog oldLog, newLog;
        FMOD::Channel old = Play(endsByItself ? shortSound : longSound, &oldLog);
        if (endsByItself)
            ASSERT_TRUE(WaitFor([&] { return oldLog.ends == 1; }));
        else
            EXPECT_EQ(old.stop(), FMOD::OK);
        FMOD::Channel taker = Play(longSound, &newLog, -1);
        // Without the same channel number the checks below would prove nothing, since the old
        // handle would not point at the taker's channel.
        ASSERT_EQ(taker.getIndex(), old.getIndex()); // SDL's channel number is reused
        EXPECT_EQ(old.stop(), FMOD::ERR_INVALID_HANDLE);
        EXPECT_EQ(old.setVolume(0.0f), FMOD::ERR_INVALID_HANDLE);
        EXPECT_EQ(old.setPaused(true), FMOD::ERR_INVALID_HANDLE);
        bool playing = false;
        EXPECT_EQ(taker.isPlaying(&playing), FMOD::OK);
        EXPECT_TRUE(playing);
        // Shows that the stale stop above did not end the new playback.
        EXPECT_EQ(newLog.ends, 0);
        EXPECT_EQ(taker.stop(), FMOD::OK);
        EXPECT_EQ(oldLog.ends, 1);
        EXPECT_EQ(newLog.ends, 1);
    }
}

TEST_F(FmodTest, StopAndReleaseEndEveryPlaybackOnceEvenOneNeverUnpaused) {
    FMOD::Sound* sound = Load(44100);
    EndLog pausedLog, playingLog, groupLog;
    FMOD::Channel paused;
    ASSERT_EQ(system->playSound(FMOD::CHANNEL_FREE, sound, true, &paused), FMOD::OK);
    paused.setCallback(FMOD::ChannelCallbackType::End, CountEnd, &pausedLog);
    EXPECT_EQ(paused.stop(), FMOD::OK);
    // No wait is needed: stop has run the callback by the time it returns.
    EXPECT_EQ(pausedLog.ends, 1);

    FMOD::Channel playing = Play(sound, &playingLog, -1);
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("sfx", &group), FMOD::OK);
    FMOD::Channel member = Play(sound, &groupLog, -1);
    member.setChannelGroup(group);
    EXPECT_EQ(group->stop(), FMOD::OK);
    EXPECT_EQ(groupLog.ends, 1);
    // The looping playback outside the group must survive the group's stop, which leaves it for
    // the sound's release to end.
    EXPECT_EQ(playingLog.ends, 0);
    group->release();

    // The test releases this sound itself, so TearDown must not find it in the list and release it
    // a second time.
    sounds.clear();
    EXPECT_EQ(sound->release(), FMOD::OK); // stops what still plays it
    EXPECT_EQ(playingLog.ends, 1);
    EXPECT_EQ(playing.stop(), FMOD::ERR_INVALID_HANDLE);
}

TEST_F(FmodTest, APausedGroupHoldsItsChannelsUntilResumed) {
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("bgm", &group), FMOD::OK);
    // The group is paused before the channel joins, so unpausing the channel alone must not make
    // it heard.
    group->setPaused(true);
    EndLog log;
    FMOD::Channel channel;
    ASSERT_EQ(system->playSound(FMOD::CHANNEL_FREE, Load(1323), true, &channel), FMOD::OK);
    channel.setLoopCount(0); // a LOOP_NORMAL sound would repeat forever
    channel.setCallback(FMOD::ChannelCallbackType::End, CountEnd, &log);
    channel.setChannelGroup(group);
    channel.setPaused(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // ten times the sound's length
    EXPECT_EQ(log.ends, 0);
    group->setPaused(false);
    EXPECT_TRUE(WaitFor([&] { return log.ends == 1; }));
    group->release();
}

TEST_F(FmodTest, LoadFailuresSayWhy) {
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createStream("no-such-file.wav", FMOD::LOOP_NORMAL, nullptr, &sound),
              FMOD::ERR_FILE_NOTFOUND);
    const char garbage[] = "this is not a sound file at all";
    FMOD::CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    // Counts the terminating zero as well, 32 bytes in all.
    info.length = sizeof(garbage);
    EXPECT_EQ(system->createStream(garbage, FMOD::OPENMEMORY, &info, &sound), FMOD::ERR_FORMAT);
    // Without the info nothing gives the length of the block, so the call is refused before its
    // format matters.
    EXPECT_EQ(system->createStream(garbage, FMOD::OPENMEMORY, nullptr, &sound), FMOD::ERR_INVALID_PARAM);
    EXPECT_EQ(sound, nullptr);
    EXPECT_STRNE(FMOD::ErrorString(FMOD::ERR_FORMAT), FMOD::ErrorString(FMOD::OK));
}

// One row of settings and what the output file should then hold. Peaks are sample values; `plays`
// is `loops` + 1 for a sound that is heard and 0 for a silent one. Panning lowers only the far
// side: at 0.5 the right stays at 8000 and the left falls to 4000.
struct MixCase {
    const char* name;
    float volume;
    float pan;
    float groupVolume;
    int loops;
    int peakLeft;
    int peakRight;
    int plays; // times it is heard
};

TEST(FmodMixTest, VolumePanGroupAndLoopsReachTheOutput) {
    test::ScopedWorkDir dir;
    constexpr int kFrames = 2205;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const MixCase cases[] = {
        {"plain", 1.0f, 0.0f, 1.0f, 0, kAmplitude, kAmplitude, 1},
        {"half volume", 0.5f, 0.0f, 1.0f, 0, kAmplitude / 2, kAmplitude / 2, 1},
        {"hard left", 1.0f, -1.0f, 1.0f, 0, kAmplitude, 0, 1},
        {"right of centre", 1.0f, 0.5f, 1.0f, 0, kAmplitude / 2, kAmplitude, 1},
        {"group times stream", 0.5f, 0.0f, 0.5f, 0, kAmplitude / 4, kAmplitude / 4, 1},
        {"two loops", 1.0f, 0.0f, 1.0f, 2, kAmplitude, kAmplitude, 3},
        // Not full scale, which is what the mixer makes of NaN.
        {"volume not a number", kNaN, 0.0f, 1.0f, 0, 0, 0, 0},
        {"group volume not a number", 1.0f, 0.0f, kNaN, 0, 0, 0, 0},
        {"pan not a number", 1.0f, kNaN, 1.0f, 0, kAmplitude, kAmplitude, 1},
    };
    const std::string wav = SquareWav(kFrames);
    test::WriteFile("tone.wav", wav);
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index names the file (mixed-0.raw, mixed-1.raw), so no case reads another's
        // output. The subtraction needs `c` to be a reference into the array, not a copy.
        const std::string out = std::string("mixed-") + std::to_string(&c - cases) + ".raw";
        const test::ScopedAudioDriver driver("disk", out);
        FMOD::System* system = nullptr;
        FMOD::System_Create(&system);
        ASSERT_EQ(system->init(8, 0, nullptr), FMOD::OK);
        // A fallback to another driver would write no file to measure, so the case stops here.
        ASSERT_EQ(sdl::SoundOutput::DriverName(), "disk");
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createStream("tone.wav", FMOD::LOOP_NORMAL | FMOD::HARDWARE, nullptr, &sound),
                  FMOD::OK);
        FMOD::ChannelGroup* group = nullptr;
        system->createChannelGroup("g", &group);
        group->setVolume(c.groupVolume);
        EndLog log;
        FMOD::Channel channel;
        ASSERT_EQ(system->playSound(FMOD::CHANNEL_FREE, sound, true, &channel), FMOD::OK);
        channel.setVolume(c.volume);
        channel.setPan(c.pan);
        channel.setLoopCount(c.loops);
        // Joined while still paused, so no frame is mixed without the group's volume.
        channel.setChannelGroup(group);
        channel.setCallback(FMOD::ChannelCallbackType::End, CountEnd, &log);
        channel.setPaused(false);
        // Silent rows must end too: a volume that is not a number mutes the playback but does not
        // hold it up.
        ASSERT_TRUE(WaitFor([&] { return log.ends == 1; }));
        system->release();
        sound->release();
        group->release();
        // Read only after the system is released, when the output has stopped writing.
        const test::MixedSound mixed = test::ReadMixedSound(out);
        EXPECT_NEAR(mixed.peakLeft, c.peakLeft, 1);
        EXPECT_NEAR(mixed.peakRight, c.peakRight, 1);
        // Two loops give 2205 * 3 = 6615 sounding frames, so a gap or a lost frame between loops
        // fails the case.
        EXPECT_EQ(mixed.soundingFrames, kFrames * c.plays);
    }
}

TEST(FmodOutputTest, WithoutASoundDeviceFallsBackToTheDummyDriverAndSaysSo) {
    test::ScopedWorkDir dir;
    test::LogCapture capture;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    EXPECT_EQ(system->init(8, 0, nullptr), FMOD::OK);
    EXPECT_EQ(sdl::SoundOutput::DriverName(), "dummy");
    EXPECT_TRUE(capture.Contains("No sound device"));
    EXPECT_TRUE(capture.Contains("'dummy' audio driver"));
    system->release();

    // With no driver at all the system does not start and says so; nothing else breaks.
    sdl::SoundOutput::SetFallbackDriver("no-such-fallback");
    FMOD::System_Create(&system);
    EXPECT_EQ(system->init(8, 0, nullptr), FMOD::ERR_OUTPUT_INIT);
    EXPECT_FALSE(sdl::SoundOutput::IsOpen());
    FMOD::Sound* sound = nullptr;
    // The file does not exist either, but the system that never started is reported first.
    EXPECT_EQ(system->createStream("x.wav", 0, nullptr, &sound), FMOD::ERR_UNINITIALIZED);
    system->release();
    // The fallback driver outlasts the system, so it is put back for the tests that follow.
    sdl::SoundOutput::SetFallbackDriver("dummy");
}

// Ctrl+C and SIGTERM still end the program once the sound output is open (SDL would catch
// them for a quit event nobody reads).
TEST(FmodOutputTest, LeavesTheStopSignalsToTheProgram) {
    test::ScopedWorkDir dir;
    struct sigaction saved[2] = {};
    const int signals[2] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        // SDL takes over only signals that still have their default action, so a handler already
        // installed would hide the behaviour under test. The previous actions are saved to be
        // restored at the end.
        sigaction(signals[i], &byDefault, &saved[i]);
    }
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    // Not fatal, so that a failure still reaches the loop that restores the signals.
    EXPECT_EQ(system->init(8, 0, nullptr), FMOD::OK);
    for (int i = 0; i < 2; ++i) {
        struct sigaction now = {};
        // A null new action only queries the current one.
        sigaction(signals[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signals[i];
    }
    system->release();
    for (int i = 0; i < 2; ++i)
        sigaction(signals[i], &saved[i], nullptr);
}

} // namespace
