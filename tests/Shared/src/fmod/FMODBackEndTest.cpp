/*
 * Drives the FMOD audio back end at three levels: a device on its own, the set-up that registers
 * it and hands its groups to story channels, and whole stories whose mixed output is measured.
 * Streams load through the device, play on FMOD channels and change state when the device's Update
 * runs, so the tests pump Update by hand. The device registry and the audio manager are
 * process-wide, which is why tests that use them tear them down explicitly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ScopedStoryServices.h"
#include "ScriptEngineFixture.h"
#include "SoundWriter.h"
#include "StoryFixture.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/TrackedAlloc.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "fmod/vylFMODAudioGroup.h"
#include "fmod/vylFMODDevice.h"
#include "fmod/vylFMODStream.h"
#include "platform/sdl/SoundOutput.h"
#include "script/vylScriptEngineHolder.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"

namespace {

// The mixing tests at the end compare their peaks with this level: 3000 at full volume, 1500 at
// volume 0.5.
constexpr std::int16_t kToneAmplitude = 3000;

// A quiet square wave.
std::string ToneWav(int frames) {
    return test::SquareWav(frames, kToneAmplitude);
}

// The block comes from the tracked allocator because the device takes it over and frees it, even
// when the load fails. TrackedBlockCount can then show whether it was given back.
void* TrackedCopy(const std::string& bytes) {
    void* block = TrackedMalloc(bytes.size(), "test", __LINE__);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// Runs the device's frame update until the stream stops counting as playing.
bool PlayToTheEnd(qrAudioDevice& device, qrAudioStreamBase* stream) {
    // Sleeping lets the mixer consume sound in real time, while Update is what makes IsPlaying
    // turn false. The 600 rounds of 5 ms give up after about three seconds, so a looping stream
    // yields false instead of hanging the test.
    for (int i = 0; i < 600 && stream->IsPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        device.Update(0.005f);
    }
    return !stream->IsPlaying();
}

class FMODBackEndTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Init()); }
    test::ScopedWorkDir dir;
    test::LogCapture log;
    // Declared last, so it is destroyed first, while the work directory and the log capture still
    // exist.
    vylFMODDevice device;
};

TEST_F(FMODBackEndTest, KnowsItsExtensionsWhateverTheirCase) {
    for (const char* known : {"ogg", "OGG", "Wav", "mp3", "xm", "aiff", "wma"})
        EXPECT_TRUE(device.SupportsExtension(known)) << known;
    for (const char* unknown : {"flac", "", "og", "oggg"})
        EXPECT_FALSE(device.SupportsExtension(unknown)) << unknown;
    EXPECT_FALSE(device.SupportsExtension(nullptr));
    EXPECT_STREQ(device.GetName(), "FMOD");
}

TEST_F(FMODBackEndTest, AMemoryStreamPlayedToItsEndReleasesItsBlock) {
    // Counted after SetUp has initialised the device, so only the stream's own block can change
    // the figure.
    const std::size_t before = TrackedBlockCount();
    qrAudioStreamBase* stream = nullptr;
    // The size must match the block: 2205 frames of 4 bytes plus a 44-byte header make 8864 bytes.
    const int handle = device.LoadStreamFromMemory(TrackedCopy(ToneWav(2205)), 2205 * 4 + 44, &stream);
    ASSERT_GE(handle, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(TrackedBlockCount(), before + 1);
    ASSERT_TRUE(stream->Play(1.0f, 0.0f, 0));
    EXPECT_TRUE(stream->IsPlaying());
    ASSERT_TRUE(PlayToTheEnd(device, stream));
    // The block goes back as soon as the end of play is noticed, before any release pass. The
    // stream object itself stays behind its handle, no longer valid, until ReleaseStreams drops it
    // below.
    EXPECT_EQ(TrackedBlockCount(), before);
    EXPECT_FALSE(stream->IsValid());
    EXPECT_FALSE(stream->Play(1.0f, 0.0f, 0)); // a memory stream plays once
    device.ReleaseStreams(true);
    EXPECT_EQ(device.GetStream(handle), nullptr);
}

TEST_F(FMODBackEndTest, FailedLoadsSayWhyAndFreeTheirBlock) {
    const std::size_t before = TrackedBlockCount();
    // A marker address that is compared but never dereferenced. Had a failed load written anything
    // to the out parameter, even null, the comparison at the end would show it.
    qrAudioStreamBase* untouched = reinterpret_cast<qrAudioStreamBase*>(0x1);
    // The text is 22 characters long, and the size passed leaves out a terminator because
    // TrackedCopy adds none.
    EXPECT_EQ(device.LoadStreamFromMemory(TrackedCopy("definitely not a sound"), 22, &untouched), -1);
    EXPECT_TRUE(log.Contains("Failed to load audio stream buffer (Unsupported file or audio format.)"));
    EXPECT_EQ(device.LoadStream("missing.ogg", &untouched), -1);
    EXPECT_TRUE(log.Contains("Failed to load audio stream 'missing.ogg' (File not found.)"));
    EXPECT_EQ(untouched, reinterpret_cast<qrAudioStreamBase*>(0x1));

    vylFMODDevice idle; // never initialised
    // Refusing for want of initialisation still consumes the block, here 10 * 4 + 44 = 84 bytes.
    // The final block count covers this load as well as the unreadable one above.
    EXPECT_EQ(idle.LoadStreamFromMemory(TrackedCopy(ToneWav(10)), 84, &untouched), -1);
    EXPECT_EQ(idle.LoadStream("a.wav", &untouched), -1);
    EXPECT_TRUE(log.Contains("Can't load sound. FMOD is not initialized."));
    EXPECT_EQ(TrackedBlockCount(), before);
}

TEST_F(FMODBackEndTest, AStoppedStreamGoesInTheNextReleasePassAndAPlayingOneStays) {
    test::WriteFile("tone.wav", ToneWav(44100));
    qrAudioStreamBase* stopped = nullptr;
    qrAudioStreamBase* playing = nullptr;
    const int stoppedHandle = device.LoadStream("tone.wav", &stopped);
    const int playingHandle = device.LoadStream("tone.wav", &playing);
    ASSERT_TRUE(stopped->Play(1.0f, 0.0f, -1));
    ASSERT_TRUE(playing->Play(1.0f, 0.0f, -1));
    EXPECT_TRUE(stopped->Stop());
    EXPECT_TRUE(stopped->IsPlaying()); // until the frame update hears the end
    // An update of zero seconds is enough, since it only has to deliver the end of the sound and
    // not advance any time.
    device.Update(0.0f);
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_TRUE(stopped->IsValid()); // a file stream keeps its sound until released
    // The pass takes streams that have ended and skips those still playing, so the second handle
    // keeps leading to the same object.
    device.ReleaseStreams(true);
    EXPECT_EQ(device.GetStream(stoppedHandle), nullptr);
    EXPECT_EQ(device.GetStream(playingHandle), playing);
}

TEST_F(FMODBackEndTest, FadesRunOnTheBackEndAndAFadeOutEndsTheSound) {
    test::WriteFile("tone.wav", ToneWav(44100));
    qrAudioStreamBase* old = nullptr;
    qrAudioStreamBase* next = nullptr;
    device.LoadStream("tone.wav", &old);
    device.LoadStream("tone.wav", &next);
    ASSERT_TRUE(old->Play(1.0f, 0.0f, -1));
    ASSERT_TRUE(next->Play(0.0f, 0.0f, -1));
    // The fade-in starts from silence, which makes the halfway figure below easy to derive.
    next->SetVolume(0.0f);
    old->FadeTo(0.0f, 4.0f);
    next->FadeTo(0.8f, 4.0f);
    for (int i = 0; i < 4; ++i)
        device.Update(0.5f);
    // Fades advance by the time passed to Update, not by the clock. Four updates of 0.5 s are 2 s
    // of a 4 s fade, so 0.8 * 2 / 4 = 0.4. The value is read from the FMOD channel to show that
    // the fade reaches the mixer.
    float volume = 0.0f;
    static_cast<vylFMODStream*>(next)->GetChannel().getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.4f);
    // Five more updates bring the total to 4.5 s, one step past the end of both fades. Reaching
    // zero ends the old sound, while the new one holds its target and goes on.
    for (int i = 0; i < 5; ++i)
        device.Update(0.5f);
    EXPECT_FALSE(old->IsPlaying());
    EXPECT_TRUE(next->IsPlaying());
    EXPECT_FLOAT_EQ(next->GetVolume(), 0.8f);
}

TEST_F(FMODBackEndTest, AGroupTakesOnlyPlayedStreamsOfThisBackEnd) {
    test::WriteFile("tone.wav", ToneWav(44100));
    // A local, so it is destroyed before the fixture's device, whose FMOD system it was made with.
    vylFMODAudioGroup group(device.GetSystem(), "sfx");
    ASSERT_NE(group.GetChannelGroup(), nullptr);
    qrAudioStreamBase* unplayed = nullptr;
    qrAudioStreamBase* played = nullptr;
    device.LoadStream("tone.wav", &unplayed);
    device.LoadStream("tone.wav", &played);
    played->Play(1.0f, 0.0f, -1);
    // A stream has no channel to put in the group until it has been played, so this one is passed
    // over, as the null below is.
    group.AddStream(unplayed);
    group.AddStream(played);
    group.AddStream(nullptr);
    FMOD::ChannelGroup* joined = nullptr;
    static_cast<vylFMODStream*>(played)->GetChannel().getChannelGroup(&joined);
    EXPECT_EQ(joined, group.GetChannelGroup());
    EXPECT_TRUE(group.GetStreams().empty()); // the FMOD group holds them, not the list

    // With the stream list empty, the stop can reach the sound only through the FMOD channel
    // group.
    group.StopAll();
    device.Update(0.0f);
    EXPECT_FALSE(played->IsPlaying());
}

// Notes, as each stream joins, whether its channel was still paused.
class WatchingGroup : public vylFMODAudioGroup {
public:
    using vylFMODAudioGroup::vylFMODAudioGroup;
    // The state is read before the base class adds the stream, which is the moment the test is
    // about. Unlike the base, this override needs a non-null stream of the FMOD back end.
    void AddStream(qrAudioStreamBase* stream) override {
        bool paused = false;
        static_cast<vylFMODStream*>(stream)->GetChannel().getPaused(&paused);
        pausedWhenJoined.push_back(paused);
        vylFMODAudioGroup::AddStream(stream);
    }
    std::vector<bool> pausedWhenJoined;
};

// A sound played in a group joins it while its channel is still paused, so not one buffer of it
// is mixed without the group's volume and pause; it sounds once it has joined.
TEST_F(FMODBackEndTest, ASoundJoinsItsGroupBeforeItSounds) {
    test::WriteFile("tone.wav", ToneWav(44100));
    WatchingGroup group(device.GetSystem(), "sfx");
    qrAudioStreamBase* stream = nullptr;
    device.LoadStream("tone.wav", &stream);
    ASSERT_TRUE(stream->PlayInGroup(&group, 1.0f, 0.0f, -1));
    // Exactly one entry, so the stream joined once, and it was paused at that moment.
    EXPECT_EQ(group.pausedWhenJoined, std::vector<bool>{true});
    const FMOD::Channel channel = static_cast<vylFMODStream*>(stream)->GetChannel();
    FMOD::ChannelGroup* joined = nullptr;
    channel.getChannelGroup(&joined);
    EXPECT_EQ(joined, group.GetChannelGroup());
    // Starts as true so that a getPaused call that wrote nothing would fail the check.
    bool paused = true;
    channel.getPaused(&paused);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(stream->IsPlaying());
}

class SetUpAudioTest : public testing::Test {
protected:
    void TearDown() override {
        qrAudioDeviceRegistry::Destroy();
        // The driver-less test below replaces the fallback driver, which is global, so it is put
        // back for whichever test runs next.
        sdl::SoundOutput::SetFallbackDriver("dummy");
    }
    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    test::LogCapture log;
    std::vector<std::pair<int, std::string>> assigned;
    // Stores the name and not the group pointer, so the record can be compared whatever becomes of
    // the device.
    AudioChannelAssign assign = [this](int channel, qrAudioGroup* group) {
        assigned.emplace_back(channel, group->GetName());
    };
    // Compared as a whole vector, so the order of assignment counts as well as the pairs.
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "bgm"}, {1, "sfx"}, {2, "vocal"}, {3, "reserved"}};
};

TEST_F(SetUpAudioTest, RegistersOneDeviceWithTheFourChannelGroups) {
    // Null means the device went to the registry. A device that could not start is handed back to
    // the caller instead, as the last test of this fixture shows.
    EXPECT_EQ(SetUpAudio(assign), nullptr);
    EXPECT_EQ(assigned, expected);
    qrAudioDevice* device = qrAudioDeviceRegistry::Instance()->GetDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->GetName(), "FMOD");
    for (const auto& [channel, name] : expected)
        EXPECT_NE(device->GetGroup(name), nullptr) << name;
}

TEST_F(SetUpAudioTest, ThePlayersSetUpGivesTheGroupsToTheStoryChannelsOnce) {
    EXPECT_TRUE(SetUpPlayerAudio());
    qrAudioDevice* device = qrAudioDeviceRegistry::Instance()->GetDevice();
    ASSERT_NE(device, nullptr);
    vylAudioManager* manager = vylAudioManager::Instance();
    qrAudioGroup other("other");
    for (const auto& [channel, name] : expected) {
        EXPECT_EQ(manager->GetChannelGroup(channel), device->GetGroup(name)) << name;
        // A channel keeps the first group it is given, so this second assignment must change
        // nothing.
        manager->SetChannelGroup(channel, &other);
        EXPECT_EQ(manager->GetChannelGroup(channel), device->GetGroup(name)) << name;
    }
    // Channels run from 0 to 3, so 4 is the first one out of range and its assignment is ignored.
    manager->SetChannelGroup(4, &other);
    EXPECT_EQ(manager->GetChannelGroup(4), nullptr);
}

TEST_F(SetUpAudioTest, WithoutAnyDriverTheStoryGoesOnSilently) {
    // Both the driver named by the environment and the fallback must be unknown, or an output
    // would still open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sdl::SoundOutput::SetFallbackDriver("no-such-fallback");
    std::unique_ptr<qrAudioDevice> refused = SetUpAudio(assign);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(log.Contains("No sound device"));
    EXPECT_TRUE(log.Contains("Failed to initialize FMOD ("));
    EXPECT_EQ(qrAudioDeviceRegistry::Instance()->GetDevice(), nullptr);
    EXPECT_EQ(assigned, expected);
    // The groups belong to the refused device, so the caller has to hold on to it for as long as
    // they are used.
    qrAudioGroup* bgm = refused->GetGroup("bgm");
    ASSERT_NE(bgm, nullptr);
    bgm->SetVolume(0.5f); // no channel group behind it: nothing happens
    bgm->SetPaused(true);
    bgm->StopAll();
}

// Stories played with the player's audio, heard through SDL's disk driver: the sound "blip", and
// the story's scripts on the script engine the story installs.
class StorySoundTest : public test::StoryFixture {
protected:
    // Asset types are registered before the catalog that names them is loaded. The checks are
    // EXPECT because googletest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    StorySoundTest() {
        RegisterEngineAssetTypes();
        RegisterAssetType("Audio", vylAudio::Create, true);
        test::WriteFile("blip.wav", ToneWav(2205));
        qrXML catalog;
        EXPECT_TRUE(catalog.Parse("<Assets><Audio name='blip' src='blip.wav'/></Assets>"));
        qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);
        EXPECT_TRUE(vylScriptEngineHolder::Instance()->SetEngine(std::make_unique<StandInScriptEngine>()));
        EXPECT_TRUE(vylScriptEngineHolder::Instance()->GetEngine()->Build());
    }
    ~StorySoundTest() override { vylScriptEngineHolder::Destroy(); }

    // Plays `steps` one after the other, each ended by the reader's click.
    void Read(const std::vector<std::string>& steps) {
        // All steps become one page, with a user wait after each, so that one click moves from a
        // step to the next.
        std::string actions;
        for (const std::string& step : steps)
            actions += step + R"(<Action type="wait" mode="user"/>)";
        StoryFixture::Read(R"(<Story><Chapter name="One"><Page name="p1" uid="11">)" + actions +
                           "</Page></Chapter></Story>");
    }
    static std::string Script(const std::string& code) {
        qrXML xml("Action");
        xml.WriteString("type", "script");
        xml.WriteString("string", code);
        return xml.ToString();
    }
    // Plays the next step until every sound it started has ended; false when one plays on.
    bool PlayStep() {
        // The first step begins with the story itself; later ones begin with the click that ends
        // the previous step's wait.
        if (started_)
            Click();
        else
            Start();
        started_ = true;
        Frame();
        qrAudioDevice* audio = qrAudioDeviceRegistry::Instance()->GetDevice();
        // The count is read again on each pass. Without a registered device there is nothing to
        // wait for and the step counts as finished.
        for (int handle = 0; audio && handle < static_cast<int>(audio->GetStreamCount()); ++handle)
            if (!PlayToTheEnd(*audio, audio->GetStream(handle))) return false;
        return true;
    }
    // What the next step mixed into `out`, with the player's audio made for it alone.
    test::MixedSound HearStep(const std::string& out) {
        {
            // The driver has to be chosen before the set-up opens the output, and the inner scope
            // ends before the file is read.
            const test::ScopedAudioDriver driver("disk", out);
            EXPECT_TRUE(SetUpPlayerAudio());
            EXPECT_TRUE(PlayStep());
            // The manager goes too, because its channels keep the first group they get and would
            // otherwise refuse those of the next step's device.
            vylAudioManager::Destroy();
            qrAudioDeviceRegistry::Destroy(); // closes the output and its file
        }
        return test::ReadMixedSound(out);
    }

private:
    bool started_ = false;
};

// A step and the peak sample expected on each side of its mix.
struct LevelCase {
    const char* name;
    std::string actions;
    int peakLeft;
    int peakRight;
};

// NaN would otherwise pass every clamp and reach the mixer as full scale on both sides.
TEST_F(StorySoundTest, AVolumeOrBalanceThatIsNotANumberCountsAsZero) {
    // A balance counted as zero is the centre, which leaves both sides at full level; a volume
    // counted as zero silences both.
    constexpr int kFull = kToneAmplitude;
    const LevelCase cases[] = {
        {"effect's volume", R"(<Action type="playsnd" name="blip" volume="nan"/>)", 0, 0},
        {"effect's balance", R"(<Action type="playsnd" name="blip" balance="nan"/>)", kFull, kFull},
        {"voice's balance", R"(<Action type="playvocal" name="blip" volume="0.5" balance="-nan"/>)",
         kFull / 2, kFull / 2},
        {"music's volume", R"(<Action type="playbgm" name="blip" volume="nan" loop="false"/>)", 0, 0},
        {"script's volume", Script("PlaySound('blip', sqrt(-1.0f), 0);"), 0, 0},
        {"script's pan", Script("PlaySound('blip', 1, sqrt(-1.0f));"), kFull, kFull},
    };
    std::vector<std::string> steps;
    for (const LevelCase& c : cases)
        steps.push_back(c.actions);
    // A fade time that is not a number stops the music at once, as no time does.
    steps.push_back(R"(<Action type="playbgm" name="blip" loop="true"/>)" + Script("StopBGM(sqrt(-1.0f));"));
    // The steps must stand in the order of the cases, since each HearStep simply plays the next
    // one. The music step comes last, after the loop.
    Read(steps);
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The difference of addresses is the case's index, which gives each step its own file; it
        // works because c is a reference into the array.
        const test::MixedSound mixed = HearStep("mixed-" + std::to_string(&c - cases) + ".raw");
        EXPECT_NEAR(mixed.peakLeft, c.peakLeft, 2);
        EXPECT_NEAR(mixed.peakRight, c.peakRight, 2);
    }
    // Nothing is measured here, so the default output will do. The music loops, so only the script
    // can end it; if it played on, PlayStep would run out of rounds and return false.
    ASSERT_TRUE(SetUpPlayerAudio());
    EXPECT_TRUE(PlayStep()) << "the music plays on";
}

} // namespace
