/*
 * Drives streams, groups, devices and the device registry through fake back ends, so no real sound
 * output is needed. A FakeStream writes the stops, releases and volumes asked of it into a shared
 * StreamLog, which a test can still read once the device has deleted the stream. Fades move only
 * when Update is given a time step, so each test chooses its own steps. The registry tests also
 * swap the system tick count for a manual one and destroy the registry afterwards, so that no
 * device or timer state reaches the next test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "audio/qrAudioGroup.h"
#include "audio/qrAudioStreamBase.h"
#include "platform/win32/TickCount.h"

namespace {

// Records what the engine asks of a back-end stream; the log outlives the stream.
struct StreamLog {
    int stops = 0;
    int releases = 0;
    bool deleted = false;
    std::vector<float> applied;
};

class FakeStream : public qrAudioStreamBase {
public:
    // A test that doesn't need the log can leave it out; the stream then makes its own, so the
    // methods below can write through the pointer unchecked.
    explicit FakeStream(std::shared_ptr<StreamLog> log = std::make_shared<StreamLog>())
        : log(std::move(log)) {}
    ~FakeStream() override { log->deleted = true; }
    bool Play(float, float, int) override {
        // The flag is inherited and nothing else sets it for the fake, so Play and Stop must keep
        // it right for the IsPlaying checks to mean anything.
        playing_ = true;
        return true;
    }
    bool Stop() override {
        ++log->stops;
        playing_ = false;
        return true;
    }
    bool SetPaused(bool) override { return true; }
    bool IsValid() override { return true; }
    const char* GetDeviceName() override { return "Fake"; }
    void ReleaseSound() override { ++log->releases; }
    void ApplyVolume(float volume) override { log->applied.push_back(volume); }
    std::shared_ptr<StreamLog> log;
};

class FakeDevice : public qrAudioDevice {
public:
    FakeDevice(std::string name, bool initResult) : name_(std::move(name)), initResult_(initResult) {}
    bool Init() override {
        // Counting the calls lets a test tell a device refused before Init from one whose Init
        // failed.
        ++inits;
        return initResult_;
    }
    const char* GetName() override { return name_.c_str(); }
    bool SupportsExtension(const char*) override { return true; }
    int LoadStream(const char*, qrAudioStreamBase**) override { return -1; }
    int LoadStreamFromMemory(void*, int, qrAudioStreamBase**) override { return -1; }
    int inits = 0;

private:
    std::string name_;
    bool initResult_;
};

// Plays a stream, runs a fade in steps of dt and reports the volume and whether it still plays.
struct FadeCase {
    float target;
    float seconds;
    float expectedVolume;
    bool playsAfter;
};

TEST(AudioStreamFade, EndsAtTheTargetAndStopsBelowATenth) {
    // The limit is exclusive: a fade to 0.05 stops the stream but leaves its volume at 0.05, while
    // a fade to exactly 0.1 leaves it playing.
    const FadeCase cases[] = {{0.05f, 1.0f, 0.05f, false},
                              {0.1f, 1.0f, 0.1f, true},
                              {0.0f, 4.0f, 0.0f, false},
                              {0.7f, 2.0f, 0.7f, true}};
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " over " << c.seconds);
        FakeStream stream;
        stream.Play(1.0f, 0.0f, 0);
        stream.FadeTo(c.target, c.seconds);
        // The longest fade, 4 s, needs about 16 steps of 0.25 s. The cap of 100 makes a fade that
        // never ends fail the check below instead of hanging the test.
        for (int i = 0; i < 100 && stream.IsFading(); ++i)
            stream.Update(0.25f);
        EXPECT_FALSE(stream.IsFading());
        EXPECT_FLOAT_EQ(stream.GetVolume(), c.expectedVolume);
        EXPECT_EQ(stream.IsPlaying(), c.playsAfter);
    }
}

TEST(AudioStreamFade, IsLinearInTimeFromTheStoredVolume) {
    FakeStream stream;
    stream.Play(1.0f, 0.0f, 0);
    stream.SetVolume(0.8f);
    // The fade starts from the 0.8 just set, not from the 1.0 given to Play: 0.8 over 4 s is 0.2 a
    // second, so 0.6 is left after 1 s and 0.2 after 3 s.
    stream.FadeTo(0.0f, 4.0f);
    stream.Update(1.0f);
    EXPECT_FLOAT_EQ(stream.GetVolume(), 0.6f);
    stream.Update(2.0f);
    EXPECT_FLOAT_EQ(stream.GetVolume(), 0.2f);
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_FLOAT_EQ(stream.log->applied.back(), 0.2f);
}

TEST(AudioStreamFade, NoTimeStopsAtOnceForSilenceAndSetsOtherwise) {
    FakeStream stream;
    stream.Play(1.0f, 0.0f, 0);
    stream.FadeTo(0.4f, 0.0f);
    EXPECT_FLOAT_EQ(stream.GetVolume(), 0.4f);
    EXPECT_TRUE(stream.IsPlaying());
    // A negative duration acts like zero: the change happens inside FadeTo, with no Update call.
    stream.FadeTo(0.0f, -1.0f);
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_FALSE(stream.IsFading());
}

TEST(AudioDevice, HandlesAreNeverReusedAndReleaseKeepsPlayingStreams) {
    FakeDevice device("Fake", true);
    auto stopped = std::make_shared<StreamLog>();
    auto playing = std::make_shared<StreamLog>();
    // A refused null uses up no handle, so the next stream still gets 0.
    EXPECT_EQ(device.AddStream(nullptr), -1);
    EXPECT_EQ(device.AddStream(new FakeStream(stopped)), 0);
    auto* live = new FakeStream(playing);
    live->Play(1.0f, 0.0f, -1);
    EXPECT_EQ(device.AddStream(live), 1);

    // With true, only streams that aren't playing are released and deleted.
    device.ReleaseStreams(true);
    EXPECT_TRUE(stopped->deleted);
    EXPECT_EQ(stopped->releases, 1);
    EXPECT_EQ(device.GetStream(0), nullptr);
    EXPECT_EQ(device.GetStream(1), live);
    // Slot 0 is empty by now, yet the new stream gets 2, so an old handle can't come to mean a
    // different stream.
    EXPECT_EQ(device.AddStream(new FakeStream()), 2);

    // With false, playing streams go as well, and they are told to stop.
    device.ReleaseStreams(false);
    EXPECT_TRUE(playing->deleted);
    EXPECT_GE(playing->stops, 1);
    EXPECT_EQ(device.GetStreamCount(), 0u);
}

TEST(AudioDevice, GroupsAreKeptByNameAndShutdownDeletesThem) {
    FakeDevice device("Fake", true);
    auto* bgm = new qrAudioGroup("bgm");
    EXPECT_TRUE(device.AddGroup(bgm));
    // A refused group stays with the caller, which is why this one can live on the stack.
    qrAudioGroup twin("bgm");
    EXPECT_FALSE(device.AddGroup(&twin));
    EXPECT_FALSE(device.AddGroup(nullptr));
    EXPECT_EQ(device.GetGroup("bgm"), bgm);

    auto log = std::make_shared<StreamLog>();
    auto* stream = new FakeStream(log);
    stream->Play(1.0f, 0.0f, 0);
    device.AddStream(stream);
    device.Shutdown();
    EXPECT_EQ(device.GetGroup("bgm"), nullptr);
    EXPECT_EQ(device.GetStream(0), stream); // still playing: kept
}

TEST(AudioGroup, ActsOnEveryStreamItWasGivenUntilCleared) {
    // The group only points at its streams and must not delete them. Declared before it, they also
    // outlive it.
    FakeStream a, b;
    a.Play(1.0f, 0.0f, 0);
    b.Play(1.0f, 0.0f, 0);
    qrAudioGroup group("sfx");
    group.AddStream(&a);
    group.AddStream(&b);
    group.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(a.GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(b.GetVolume(), 0.5f);
    group.StopAll();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
    group.Clear();
    EXPECT_TRUE(group.GetStreams().empty());
}

class AudioRegistryTest : public testing::Test {
protected:
    void SetUp() override { win32::UseManualTickCount(5000); }
    void TearDown() override {
        qrAudioDeviceRegistry::Destroy();
        win32::UseRealTickCount();
    }
};

TEST_F(AudioRegistryTest, RegistersByNameOnlyWhenInitSucceeds) {
    qrAudioDeviceRegistry* registry = qrAudioDeviceRegistry::Instance();
    EXPECT_FALSE(registry->RegisterDevice(nullptr));
    // A device whose Init fails isn't kept, so its name stays free for the next device called "B".
    FakeDevice failing("B", false);
    EXPECT_FALSE(registry->RegisterDevice(&failing));
    EXPECT_EQ(registry->GetDevice(), nullptr);

    auto* second = new FakeDevice("B", true);
    auto* first = new FakeDevice("A", true);
    EXPECT_TRUE(registry->RegisterDevice(second));
    EXPECT_TRUE(registry->RegisterDevice(first));
    EXPECT_EQ(registry->GetDevice(), first); // name order

    FakeDevice twin("A", true);
    EXPECT_FALSE(registry->RegisterDevice(&twin));
    // The name is checked before Init runs, so a duplicate never gets as far as starting up.
    EXPECT_EQ(twin.inits, 0);
}

TEST_F(AudioRegistryTest, ReleasesStoppedStreamsEverySixtySecondsOfShortFrames) {
    auto* device = new FakeDevice("A", true);
    ASSERT_TRUE(qrAudioDeviceRegistry::Instance()->RegisterDevice(device));
    qrAudioDeviceRegistry* registry = qrAudioDeviceRegistry::Instance();
    // The stream is never played, so it counts as stopped and is due at the next release pass.
    auto addStopped = [device] {
        auto log = std::make_shared<StreamLog>();
        device->AddStream(new FakeStream(log));
        return log;
    };
    auto first = addStopped();
    registry->Update(0.0f); // the first call only starts the clock
    win32::AdvanceTickCount(5000);
    registry->Update(5.0f); // a five-second frame counts as nothing
    // Had the five-second frame counted, the total would pass 60 s inside this loop and the stream
    // would be gone before the check after it.
    for (int i = 0; i < 60; ++i) {
        win32::AdvanceTickCount(1000);
        registry->Update(1.0f);
    }
    EXPECT_FALSE(first->deleted); // exactly 60 s: not yet
    win32::AdvanceTickCount(1000);
    registry->Update(1.0f);
    EXPECT_TRUE(first->deleted);

    // The timer starts again after a pass.
    auto second = addStopped();
    // The count stood at 61 s when the first stream went. Without a restart, the second would be
    // deleted on the first of these frames.
    for (int i = 0; i < 60; ++i) {
        win32::AdvanceTickCount(1000);
        registry->Update(1.0f);
    }
    EXPECT_FALSE(second->deleted);
}

TEST_F(AudioRegistryTest, UpdateAdvancesTheFadesOfEveryDevice) {
    auto* device = new FakeDevice("A", true);
    ASSERT_TRUE(qrAudioDeviceRegistry::Instance()->RegisterDevice(device));
    auto* stream = new FakeStream();
    stream->Play(1.0f, 0.0f, 0);
    device->AddStream(stream);
    // The tick count stands still in this test, so the fade runs on the seconds passed to Update
    // alone: 0.5 after the first call, then 0 and stopped after the second.
    stream->FadeTo(0.0f, 2.0f);
    qrAudioDeviceRegistry::Instance()->Update(1.0f);
    EXPECT_FLOAT_EQ(stream->GetVolume(), 0.5f);
    qrAudioDeviceRegistry::Instance()->Update(1.0f);
    EXPECT_FALSE(stream->IsPlaying());
}

} // namespace
