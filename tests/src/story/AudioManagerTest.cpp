#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ScopedStoryServices.h"
#include "SoundWriter.h"
#include "TestSupport.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "audio/qrAudioGroup.h"
#include "core/TrackedAlloc.h"
#include "core/qrXML.h"
#include "fmod/SetUpAudio.h"
#include "fmod/vylFMODAudioGroup.h"
#include "fmod/vylFMODStream.h"
#include "platform/sdl/SoundOutput.h"
#include "platform/win32/TickCount.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"

namespace {

// Level of the square waves written to disk or put in the archive. The mixing test derives its
// expected peaks from it, for example 8000 / 4 = 2000.
constexpr std::int16_t kAmplitude = 8000;
constexpr int kLoop = vylAudioManager::kLoop;
constexpr int kCrossFade = vylAudioManager::kCrossFade;

// Archive entries held in memory; their buffers are tracked blocks, as the host's are.
class MemoryEntry : public qrExternalAsset {
public:
    MemoryEntry(std::string bytes, bool readable) : bytes_(std::move(bytes)), readable_(readable) {}
    ~MemoryEntry() override { Close(); }
    bool ReadAll(void*& data, int& size) override {
        // A second read drops the buffer of the first one, so an entry holds at most one tracked
        // block and a pointer from an earlier read is no longer valid.
        Close();
        // A failed read leaves data and size as the caller set them.
        if (!readable_) return false;
        buffer_ = TrackedMalloc(bytes_.size(), __FILE__, __LINE__);
        std::memcpy(buffer_, bytes_.data(), bytes_.size());
        data = buffer_;
        size = static_cast<int>(bytes_.size());
        return true;
    }
    void Close() override {
        TrackedFree(buffer_, __FILE__, __LINE__);
        // Close runs again from ReadAll and from the destructor, so the pointer is cleared to keep
        // the same block from being freed twice.
        buffer_ = nullptr;
    }

private:
    std::string bytes_;
    bool readable_;
    void* buffer_ = nullptr;
};

// The maps and switches are public because tests keep a pointer to the archive after handing it to
// the asset manager and change its answers while it is in use.
class MemoryArchive : public qrExternalAssetProvider {
public:
    qrExternalAsset* OpenAsset(const std::string& name) override {
        const auto found = entries.find(name);
        // The condition groups as (not found or unopenable) ? null : entry. Each successful call
        // makes a new entry with its own copy of the bytes, and the unreadable switch is fixed at
        // that moment.
        return found == entries.end() || unopenable ? nullptr : new MemoryEntry(found->second, !unreadable);
    }
    qrExternalAsset* OpenFile(const std::string& path) override { return OpenAsset(path); }
    bool HasAsset(const std::string& name) override { return entries.count(name) != 0; }
    std::map<std::string, std::string> entries;
    bool unopenable = false; // HasAsset answers, OpenAsset fails
    bool unreadable = false; // entries open but cannot be read
};

// The story's audio assets in a catalog, the manager, and a manual tick clock; the sound
// output is opened by the tests (the dummy driver unless they choose another).
class AudioFixture : public testing::Test {
protected:
    void SetUp() override {
        win32::UseManualTickCount(100000);
        RegisterEngineAssetTypes();
        // The Audio type has to be known before LoadCatalog below meets the Audio elements.
        RegisterAssetType("Audio", vylAudio::Create, true);
        test::WriteFile("long.wav", test::SquareWav(44100, kAmplitude));
        test::WriteFile("short.wav", test::SquareWav(2205, kAmplitude));
        qrXML cursor;
        // The names cover different sources: theme and battle share one long file, once through
        // src and once through source; blip is short enough to play out; chime has no file, so its
        // sound can only come from an archive; missing has no file at all; escape points above the
        // content folder.
        ASSERT_TRUE(cursor.Parse("<Assets>"
                                 "<Audio name='theme' src='long.wav'/>"
                                 "<Audio name='battle' source='long.wav'/>"
                                 "<Audio name='blip' src='short.wav'/>"
                                 "<Audio name='chime' src='not-on-disk.wav'/>"
                                 "<Audio name='missing' src='missing.ogg'/>"
                                 "<Audio name='escape' src='../long.wav'/>"
                                 "</Assets>"));
        qrAssetManager::Instance()->LoadCatalog(cursor, "", true, 0, 0);
    }
    void TearDown() override {
        qrAudioDeviceRegistry::Destroy();
        qrAssetManager::Destroy();
        // The manual clock is a global setting, so it is switched back for whatever runs next.
        win32::UseRealTickCount();
    }

    static vylAudioManager* Manager() { return vylAudioManager::Instance(); }
    // Null when no sound output could be opened, so Music and Voice below may only be called once
    // a device is registered.
    static qrAudioDevice* Device() { return qrAudioDeviceRegistry::Instance()->GetDevice(); }
    static vylAudio* Asset(const std::string& name) {
        return dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAudio(name));
    }
    // Looks the stream up by the manager's current handle on each call. A test that wants to
    // follow the old music must keep the pointer before it plays the next one, and that pointer is
    // good only until the stream is released.
    static qrAudioStreamBase* Music() { return Device()->GetStream(Manager()->GetMusicHandle()); }
    static qrAudioStreamBase* Voice() { return Device()->GetStream(Manager()->GetVoiceHandle()); }
    // The volume the stream's channel hands to the mixer (the group's comes on top).
    static float MixerVolume(qrAudioStreamBase* stream) {
        float volume = -1.0f;
        // The cast is unchecked and holds only for streams of the FMOD device, not for
        // RecordingStream. If the channel gives no volume, the -1 stays and cannot match an
        // expected value.
        static_cast<vylFMODStream*>(stream)->GetChannel().getVolume(&volume);
        return volume;
    }
    // One frame of `seconds` on the manual clock.
    static void Frame(float seconds) {
        // The clock moves before the update so that both see the same step. Seconds become whole
        // milliseconds, so 0.5 advances it by 500.
        win32::AdvanceTickCount(static_cast<std::uint32_t>(seconds * 1000.0f));
        qrAudioDeviceRegistry::Instance()->Update(seconds);
    }
    // Frames of no time while the sound output plays in real time, until `stream` ends.
    static bool PlayToTheEnd(qrAudioStreamBase* stream) {
        // At most 600 waits of 5 ms, about three seconds, so a sound that never ends fails the
        // test instead of hanging it. The zero-length frames update the device without advancing
        // fades or the release timer.
        for (int i = 0; i < 600 && stream->IsPlaying(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame(0.0f);
        }
        return !stream->IsPlaying();
    }

    // These are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // services, the working folder and the log capture are still there while the singletons are
    // torn down.
    test::ScopedStoryServices services;
    test::ScopedWorkDir dir;
    test::LogCapture log;
};

class AudioManagerTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // Opening the output is kept out of AudioFixture because some tests must choose a driver
        // first, or register a device of their own.
        ASSERT_TRUE(SetUpPlayerAudio());
    }
};

TEST_F(AudioManagerTest, CrossFadedMusicRisesFromSilenceWhileTheOldOneFadesOutAndStops) {
    Manager()->Play(Asset("theme"), 0, 0.8f, 0.0f, kLoop);
    // Kept now, because Music() returns the new stream after the next Play.
    qrAudioStreamBase* theme = Music();
    ASSERT_NE(theme, nullptr);
    EXPECT_FLOAT_EQ(MixerVolume(theme), 0.8f);

    Manager()->Play(Asset("battle"), 0, 0.6f, 0.0f, kLoop | kCrossFade);
    qrAudioStreamBase* battle = Music();
    ASSERT_NE(battle, theme);
    EXPECT_FLOAT_EQ(MixerVolume(battle), 0.0f);
    EXPECT_TRUE(theme->IsFading());

    Frame(0.0f); // the release timer starts counting from here
    // Four frames of 0.5 s are two seconds of a four-second fade: theme goes from 0.8 to 0.4 and
    // battle from 0 to 0.3.
    for (int i = 0; i < 4; ++i)
        Frame(0.5f);
    // Halfway: the old music from the volume it played at (never a jump to full volume) to 0.
    EXPECT_FLOAT_EQ(MixerVolume(theme), 0.4f);
    EXPECT_FLOAT_EQ(MixerVolume(battle), 0.3f);
    for (int i = 0; i < 4; ++i)
        Frame(0.5f);
    // The fade's full time has passed; one more update of no length lets the stop take effect
    // before it is checked.
    Frame(0.0f);
    EXPECT_FALSE(theme->IsPlaying());
    EXPECT_TRUE(battle->IsPlaying());
    EXPECT_FALSE(battle->IsFading());
    EXPECT_FLOAT_EQ(MixerVolume(battle), 0.6f);

    // The music record describes the new music with its target volume, not the volume reached
    // during the fade.
    const vylBgmState* state = Manager()->GetBgmState();
    EXPECT_EQ(state->name, "battle");
    EXPECT_FLOAT_EQ(state->volume, 0.6f);
    EXPECT_TRUE(state->loop);
    EXPECT_TRUE(state->active);
}

struct ReplaceCase {
    const char* name;
    bool earlierMusic;
    bool earlierStopped; // the earlier music no longer plays
    int flags;
    // The expected outcome: true only when the flag is set and the earlier music still plays.
    bool crossFades;
};

TEST_F(AudioManagerTest, MusicWithoutACrossFadeReplacesTheOldOneAtOnce) {
    const ReplaceCase cases[] = {
        {"first music with the cross-fade flag", false, false, kCrossFade, false},
        {"replaced without the flag", true, false, kLoop, false},
        {"cross-fade over music that already stopped", true, true, kLoop | kCrossFade, false},
        {"cross-fade over playing music", true, false, kCrossFade, true},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        qrAudioStreamBase* earlier = nullptr;
        if (c.earlierMusic) {
            Manager()->Play(Asset("theme"), 0, 1.0f, 0.0f, kLoop);
            earlier = Music();
            if (c.earlierStopped) {
                // The stopped stream stays in the device until the release pass, so the manager's
                // handle still leads to it. This row checks that a stream which no longer plays is
                // not taken as something to fade from.
                earlier->Stop();
                Frame(0.0f);
            }
        }
        Manager()->Play(Asset("battle"), 0, 0.7f, 0.0f, c.flags);
        qrAudioStreamBase* music = Music();
        ASSERT_NE(music, nullptr);
        // A real cross-fade starts at 0 and is fading; otherwise the sound starts at its full 0.7
        // straight away.
        EXPECT_FLOAT_EQ(MixerVolume(music), c.crossFades ? 0.0f : 0.7f);
        EXPECT_EQ(music->IsFading(), c.crossFades);
        Frame(0.0f);
        // The earlier pointer is still valid here, since the zero-length frames bring no release
        // pass.
        if (earlier) {
            EXPECT_EQ(earlier->IsPlaying(), c.crossFades);
        }
        EXPECT_EQ(Manager()->GetBgmState()->loop, (c.flags & kLoop) != 0);
        // Ends this row's music so the next row does not begin with something playing.
        Manager()->StopChannel(0);
        Frame(0.0f);
    }
}

TEST_F(AudioManagerTest, ANewVoiceCutsThePreviousOneWhileEffectsOverlap) {
    // Looping sounds are used throughout, so a stream that is silent at the end was cut and did
    // not simply finish.
    Manager()->Play(Asset("theme"), 2, 1.0f, 0.0f, kLoop);
    qrAudioStreamBase* firstLine = Voice();
    Manager()->Play(Asset("theme"), 2, 1.0f, 0.0f, kLoop);
    qrAudioStreamBase* secondLine = Voice();
    Manager()->Play(Asset("theme"), 1, 1.0f, 0.0f, kLoop);
    Manager()->Play(Asset("theme"), 1, 1.0f, 0.0f, kLoop);
    Frame(0.0f);
    ASSERT_NE(firstLine, secondLine);
    EXPECT_FALSE(firstLine->IsPlaying());
    EXPECT_TRUE(secondLine->IsPlaying());
    // The cut voice still counts as a stream until it is released: four are held, but only three
    // play, namely the second voice and both effects.
    EXPECT_EQ(Device()->GetStreamCount(), 4u);
    int playing = 0;
    for (int handle = 0; handle < 4; ++handle)
        playing += Device()->GetStream(handle)->IsPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 3);
    EXPECT_EQ(Manager()->GetMusicHandle(), -1); // no channel touched the music
}

struct StopCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing and reach the
    // manager through a static method.
    void (*stop)();
    float playingFor; // seconds it still sounds
};

TEST_F(AudioManagerTest, StoppingTheMusicEndsItsRecordAtOnceAndTheSoundAfterItsFade) {
    // A fade of zero or a negative one stops the sound immediately, just as StopChannel(0) does;
    // only the two-second row keeps it audible for a while.
    const StopCase cases[] = {
        {"StopBGM(0)", [] { Manager()->StopBGM(0.0f); }, 0.0f},
        {"StopBGM(-1)", [] { Manager()->StopBGM(-1.0f); }, 0.0f},
        {"StopBGM(2)", [] { Manager()->StopBGM(2.0f); }, 2.0f},
        {"StopChannel(0)", [] { Manager()->StopChannel(0); }, 0.0f},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Manager()->Play(Asset("theme"), 0, 1.0f, 0.0f, kLoop);
        qrAudioStreamBase* music = Music();
        c.stop();
        // The record turns inactive before any frame has run, even when the sound is still fading,
        // and it keeps the name of the last music.
        EXPECT_FALSE(Manager()->GetBgmState()->active);
        EXPECT_EQ(Manager()->GetBgmState()->name, "theme");
        if (c.playingFor > 0.0f) {
            // Half of the two seconds takes the volume from 1.0 to 0.5; the second half finishes
            // the fade.
            Frame(c.playingFor / 2);
            EXPECT_TRUE(music->IsPlaying());
            EXPECT_FLOAT_EQ(MixerVolume(music), 0.5f);
            Frame(c.playingFor / 2);
        }
        Frame(0.0f);
        EXPECT_FALSE(music->IsPlaying());
    }
}

TEST_F(AudioManagerTest, FinishedSoundsOfEveryChannelGoInTheSixtySecondReleasePass) {
    Manager()->Play(Asset("blip"), 0, 1.0f, 0.0f, 0);
    qrAudioStreamBase* music = Music();
    Manager()->Play(Asset("blip"), 2, 1.0f, 0.0f, 0);
    Manager()->Play(Asset("theme"), 1, 1.0f, 0.0f, kLoop);
    Manager()->Play(Asset("theme"), 3, 1.0f, 0.0f, kLoop);
    ASSERT_TRUE(PlayToTheEnd(music));
    ASSERT_TRUE(PlayToTheEnd(Voice()));
    // Stops the looping effect so that it counts as finished, while the loop on channel 3 is left
    // playing to show that the pass spares it.
    Manager()->StopChannel(1);
    Frame(0.0f);
    EXPECT_TRUE(Manager()->GetBgmState()->active); // ended, but its stream is still there

    // Had these five seconds counted, the pass would have come during the sixty frames below. As
    // it is, exactly 60 s is not yet enough and the 61st frame triggers it.
    Frame(5.0f); // a stall counts as nothing
    for (int i = 0; i < 60; ++i)
        Frame(1.0f);
    EXPECT_EQ(Device()->GetStreamCount(), 4u);
    Frame(1.0f);
    EXPECT_EQ(Device()->GetStreamCount(), 1u);
    EXPECT_EQ(Music(), nullptr);
    EXPECT_EQ(Voice(), nullptr);
    // Releasing the other three streams does not renumber this one: it is still found under handle
    // 3, though it is the only one left.
    EXPECT_TRUE(Device()->GetStream(3)->IsPlaying()); // the reserved channel's loop stays
    EXPECT_FALSE(Manager()->GetBgmState()->active);
    EXPECT_EQ(Manager()->GetBgmState()->name, "blip");
}

TEST_F(AudioManagerTest, AnAssetPackedInTheArchivePlaysFromItsBytes) {
    auto* archive = new MemoryArchive();
    archive->entries["chime"] = test::SquareWav(2205, kAmplitude);
    qrAssetManager::Instance()->SetExternalProvider(archive);
    // Taken before the sound is played, so the later comparisons show just the blocks its bytes
    // add.
    const std::size_t before = TrackedBlockCount();
    EXPECT_TRUE(Manager()->Play(Asset("chime"), 1, 1.0f, 0.0f, 0));
    ASSERT_EQ(Device()->GetStreamCount(), 1u);
    qrAudioStreamBase* chime = Device()->GetStream(0);
    EXPECT_TRUE(chime->IsPlaying());
    EXPECT_EQ(TrackedBlockCount(), before + 1); // the entry is closed; the stream holds its copy
    ASSERT_TRUE(PlayToTheEnd(chime));
    // The bytes go back when the sound ends, ahead of the stream itself, which is still counted
    // further down.
    EXPECT_EQ(TrackedBlockCount(), before);

    archive->unopenable = true;
    EXPECT_FALSE(Manager()->Play(Asset("chime"), 0, 1.0f, 0.0f, 0));
    // This one is the finished chime; the attempt that could not open its entry added no stream
    // and did not set the music handle.
    EXPECT_EQ(Device()->GetStreamCount(), 1u);
    EXPECT_EQ(Manager()->GetMusicHandle(), -1);
    EXPECT_EQ(TrackedBlockCount(), before);
}

// A sound refused for want of a free channel gives its bytes and its decoder back at once, not
// at the next release pass, up to a minute later.
TEST_F(AudioManagerTest, ASoundWithoutAFreeChannelIsReleasedAtOnce) {
    auto* archive = new MemoryArchive();
    archive->entries["chime"] = test::SquareWav(2205, kAmplitude);
    qrAssetManager::Instance()->SetExternalProvider(archive);
    const std::size_t before = TrackedBlockCount();
    int playing = 0;
    // The limit allows 101 attempts. With 100 channels the last one is refused and the count stays
    // at 100; if it were accepted, the count would reach 101 and fail the check below.
    while (playing <= 100 && Manager()->Play(Asset("chime"), 1, 1.0f, 0.0f, kLoop))
        ++playing;
    EXPECT_EQ(playing, 100); // the device's channels
    EXPECT_TRUE(log.Contains("Unable to play stream (chime)"));
    EXPECT_EQ(Device()->GetStreamCount(), 100u);
    // One block for each playing sound and none for the refused one, whose copy has already been
    // freed.
    EXPECT_EQ(TrackedBlockCount(), before + 100);
    Manager()->StopChannel(1);
}

// The switches set how far an entry gets: present by name, opened, then read. The last two fields
// hold the expected result of LoadData.
struct ArchiveCase {
    const char* name;
    bool provider;
    const char* entry; // null: the archive has no entry of the asset's name
    bool unopenable;
    bool unreadable;
    bool loads;
    int size;
};

TEST_F(AudioFixture, AnAudioAssetTakesACopyOfItsArchiveEntry) {
    const ArchiveCase cases[] = {
        {"no archive", false, nullptr, false, false, false, 0},
        {"not in the archive", true, nullptr, false, false, false, 0},
        {"entry that does not open", true, "RIFF", true, false, false, 0},
        {"entry that cannot be read", true, "RIFF", false, true, false, 0},
        {"empty entry", true, "", false, false, true, 0},
        {"entry", true, "RIFF", false, false, true, 4},
    };
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* archive = c.provider ? new MemoryArchive() : nullptr;
        if (archive && c.entry) archive->entries["chime"] = c.entry;
        if (archive) {
            archive->unopenable = c.unopenable;
            archive->unreadable = c.unreadable;
        }
        qrAssetManager::Instance()->SetExternalProvider(archive);
        vylAudio* chime = Asset("chime");
        ASSERT_NE(chime, nullptr);
        // Presence is judged by name alone, so an entry that cannot be opened or read still counts
        // as external data.
        EXPECT_EQ(chime->HasExternalData(), c.entry != nullptr);
        const std::size_t before = TrackedBlockCount();
        // A pointer that is neither null nor real, and a size of -1, make it visible whether a
        // failed load wrote to its outputs.
        void* data = reinterpret_cast<void*>(0x1);
        int size = -1;
        ASSERT_EQ(chime->LoadData(data, size), c.loads);
        if (!c.loads) {
            EXPECT_EQ(data, reinterpret_cast<void*>(0x1));
            EXPECT_EQ(TrackedBlockCount(), before); // nothing left open
            continue;
        }
        EXPECT_EQ(size, c.size);
        // An empty entry loads successfully but yields null and size 0, so a caller must go by the
        // return value and not by the pointer.
        EXPECT_EQ(data == nullptr, c.size == 0);
        if (data) {
            EXPECT_EQ(std::string(static_cast<char*>(data), size), c.entry);
        }
        chime->CloseData();
        EXPECT_EQ(TrackedBlockCount(), before + (data ? 1 : 0)); // the copy outlives the entry
        // The copy belongs to the caller, not to the asset, and has to be freed through the
        // tracked allocator that counts it.
        TrackedFree(data, __FILE__, __LINE__);
    }
}

struct UnplayableCase {
    const char* asset; // null: no asset at all
    const char* logged;
};

TEST_F(AudioManagerTest, AnAssetThatCannotBeOpenedPlaysNothingAndChangesNothing) {
    const UnplayableCase cases[] = {
        {nullptr, nullptr},
        {"missing", "Failed to load audio stream 'missing.ogg' (File not found.)"},
        {"escape", "Refused audio path outside the content folder: ../long.wav"},
    };
    // Music that is already playing gives the failed calls something they could wrongly fade,
    // replace or overwrite.
    Manager()->Play(Asset("theme"), 0, 1.0f, 0.0f, kLoop);
    qrAudioStreamBase* theme = Music();
    for (const UnplayableCase& c : cases) {
        SCOPED_TRACE(c.asset ? c.asset : "null");
        // The cross-fade flag matters here: the old music may only start fading once the new sound
        // has been opened, or a bad asset would leave silence.
        Manager()->Play(c.asset ? Asset(c.asset) : nullptr, 0, 0.5f, 0.0f, kCrossFade);
        Manager()->Play(c.asset ? Asset(c.asset) : nullptr, 2, 0.5f, 0.0f, 0);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        Frame(0.0f);
        EXPECT_EQ(Device()->GetStreamCount(), 1u);
        EXPECT_EQ(Music(), theme);
        EXPECT_TRUE(theme->IsPlaying());
        EXPECT_FALSE(theme->IsFading());
        EXPECT_EQ(Manager()->GetVoiceHandle(), -1);
        EXPECT_EQ(Manager()->GetBgmState()->name, "theme");
        EXPECT_TRUE(Manager()->GetBgmState()->active);
    }
}

struct MixCase {
    // Group volumes are listed by channel number. The expected peak is amplitude times group
    // volume times sound volume: 8000 * 0.5 * 0.5 = 2000 for the effect, 8000 * 1.0 * 0.5 = 4000
    // for the voice.
    const char* name;
    int channel;
    float groupVolumes[4];
    float volume;
    int peak;
};

TEST_F(AudioFixture, WhatIsMixedIsTheChannelGroupsVolumeTimesTheSoundsVolume) {
    const MixCase cases[] = {
        {"sound effect", 1, {1.0f, 0.5f, 1.0f, 1.0f}, 0.5f, kAmplitude / 4},
        {"voice, other groups turned down", 2, {0.25f, 0.25f, 1.0f, 0.25f}, 0.5f, kAmplitude / 2},
        {"music", 0, {0.25f, 1.0f, 1.0f, 1.0f}, 1.0f, kAmplitude / 4},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the start of the array is the row number, which gives each row its own
        // output file.
        const std::string out = "mixed-" + std::to_string(&c - cases) + ".raw";
        {
            // The driver has to be chosen before the output is opened, and the inner scope ends
            // the choice before the file is read.
            test::ScopedAudioDriver driver("disk", out);
            ASSERT_TRUE(SetUpPlayerAudio());
            for (int channel = 0; channel < 4; ++channel)
                Manager()->GetChannelGroup(channel)->SetVolume(c.groupVolumes[channel]);
            Manager()->Play(Asset("blip"), c.channel, c.volume, 0.0f, 0);
            qrAudioStreamBase* stream = Device()->GetStream(0);
            ASSERT_NE(stream, nullptr);
            ASSERT_TRUE(PlayToTheEnd(stream));
            // With the manager gone as well as the device, the next row starts with new groups and
            // not with the volumes set here.
            vylAudioManager::Destroy();
            qrAudioDeviceRegistry::Destroy(); // closes the output and its file
        }
        const test::MixedSound mixed = test::ReadMixedSound(out);
        EXPECT_NEAR(mixed.peakLeft, c.peak, 2);
        EXPECT_NEAR(mixed.peakRight, c.peak, 2);
        // Exactly the length of short.wav, so the sound was neither cut off nor repeated.
        EXPECT_EQ(mixed.soundingFrames, 2205);
    }
}

TEST_F(AudioFixture, WithoutASoundOutputTheManagerStaysSilentAndWorks) {
    {
        test::ScopedAudioDriver driver("no-such-driver", "unused.raw");
        // The fallback must fail too, or the setup would succeed through it. It is a static
        // setting, so it is put back below; the check in between is an EXPECT because an ASSERT
        // would return early and skip that.
        sdl::SoundOutput::SetFallbackDriver("no-such-fallback");
        EXPECT_FALSE(SetUpPlayerAudio());
        sdl::SoundOutput::SetFallbackDriver("dummy");
    }
    EXPECT_TRUE(log.Contains("Failed to initialize FMOD ("));
    EXPECT_EQ(Device(), nullptr);
    // Callers may set group volumes without first asking whether there is a device.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NE(Manager()->GetChannelGroup(channel), nullptr) << channel;

    Manager()->Play(Asset("theme"), 0, 1.0f, 0.0f, kLoop | kCrossFade);
    Manager()->Play(Asset("theme"), 2, 1.0f, 0.0f, 0);
    EXPECT_EQ(Manager()->GetMusicHandle(), -1);
    EXPECT_EQ(Manager()->GetVoiceHandle(), -1);
    EXPECT_FALSE(Manager()->GetBgmState()->active);
    Manager()->StopBGM(2.0f);
    // The range runs one past each end on purpose: -1 and 4 are not channels and must be
    // tolerated.
    for (int channel = -1; channel < 5; ++channel)
        Manager()->StopChannel(channel);
    Frame(1.0f);
    EXPECT_FALSE(log.Contains("Can't load sound")); // nothing reached the refused device
}

// A back end that records what the manager asks of its streams.
struct PlayRecord {
    // Starting volumes in the order of the attempts, including attempts that were refused.
    std::vector<float> playVolumes;
    std::vector<std::string> playGroups; // the group each sound was played in ("" for none)
    bool failPlay = false;
};

// Notes the volume and group at the start and keeps a playing flag, which is enough for the
// manager to treat it as a working stream.
class RecordingStream : public qrAudioStreamBase {
public:
    explicit RecordingStream(PlayRecord& record) : record_(record) {}
    bool Play(float volume, float, int) override {
        record_.playVolumes.push_back(volume);
        if (record_.failPlay) return false;
        playing_ = true;
        return true;
    }
    bool PlayInGroup(qrAudioGroup* group, float volume, float pan, int loopCount) override {
        // The group is noted first, then the base class carries on as it would for a real back
        // end.
        record_.playGroups.push_back(group ? group->GetName() : "");
        return qrAudioStreamBase::PlayInGroup(group, volume, pan, loopCount);
    }
    bool Stop() override {
        playing_ = false;
        return true;
    }
    bool SetPaused(bool) override { return true; }
    bool IsValid() override { return true; }
    const char* GetDeviceName() override { return "Recording"; }
    // Later volume changes are dropped, so playVolumes holds starting volumes only. That is what
    // lets a test tell a silent start from a sound lowered just afterwards.
    void ApplyVolume(float) override {}

private:
    // Refers to a local of the test body, which is gone before TearDown destroys the registry.
    // Code that can run during teardown, such as Stop, must therefore not use it.
    PlayRecord& record_;
};

class RecordingDevice : public qrAudioDevice {
public:
    explicit RecordingDevice(PlayRecord& record) : record_(record) {}
    bool Init() override { return true; }
    const char* GetName() override { return "Recording"; }
    bool SupportsExtension(const char*) override { return true; }
    // No file is read. The stream is handed to the device, and the handle from AddStream is what
    // the manager keeps.
    int LoadStream(const char*, qrAudioStreamBase** out) override {
        auto* stream = new RecordingStream(record_);
        *out = stream;
        return AddStream(stream);
    }
    int LoadStreamFromMemory(void* data, int, qrAudioStreamBase**) override {
        // The bytes are the device's to free even when it refuses them, or the tracked block would
        // be lost.
        TrackedFree(data, __FILE__, __LINE__);
        return -1;
    }

private:
    PlayRecord& record_;
};

TEST_F(AudioFixture, ACrossFadedMusicIsStartedSilentNotLoweredAfterItStarts) {
    PlayRecord record;
    ASSERT_TRUE(qrAudioDeviceRegistry::Instance()->RegisterDevice(new RecordingDevice(record)));
    Manager()->Play(Asset("theme"), 0, 0.8f, 0.0f, kLoop | kCrossFade); // nothing to fade over
    Manager()->Play(Asset("battle"), 0, 0.6f, 0.0f, kLoop | kCrossFade);
    Manager()->Play(Asset("theme"), 0, 0.4f, 0.0f, kLoop);
    // The first start is at full volume although the flag is set, the second is silent because
    // theme is playing, and the third is at full volume again because it lacks the flag.
    EXPECT_EQ(record.playVolumes, (std::vector<float>{0.8f, 0.0f, 0.4f}));
}

TEST_F(AudioFixture, ASoundThatDoesNotStartIsReportedAndLeavesTheChannelsAsTheyWere) {
    PlayRecord record;
    ASSERT_TRUE(qrAudioDeviceRegistry::Instance()->RegisterDevice(new RecordingDevice(record)));
    Manager()->Play(Asset("theme"), 0, 1.0f, 0.0f, kLoop);
    Manager()->Play(Asset("theme"), 2, 1.0f, 0.0f, 0);
    // Set only now, so that the first two sounds take handles 0 and 1 and both channels have
    // something to lose.
    record.failPlay = true;
    Manager()->Play(Asset("battle"), 0, 1.0f, 0.0f, 0);
    Manager()->Play(Asset("battle"), 2, 1.0f, 0.0f, 0);
    EXPECT_TRUE(log.Contains("Unable to play stream (battle)"));
    EXPECT_EQ(Manager()->GetMusicHandle(), 0);
    EXPECT_EQ(Manager()->GetVoiceHandle(), 1);
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_TRUE(Voice()->IsPlaying());
    EXPECT_EQ(Manager()->GetBgmState()->name, "theme");
    EXPECT_EQ(Device()->GetStreamCount(), 2u); // the refused ones are gone at once
}

// A sound is handed its channel's group as it starts, for the back end to join it before the
// sound is heard (not added to it once it sounds).
TEST_F(AudioFixture, ASoundStartsInItsChannelsGroup) {
    PlayRecord record;
    auto* device = new RecordingDevice(record);
    ASSERT_TRUE(qrAudioDeviceRegistry::Instance()->RegisterDevice(device));
    // Only channel 1 is given a group. SetUpPlayerAudio is not called here, so channel 0 has none
    // and is recorded as an empty name.
    auto* sfx = new qrAudioGroup("sfx");
    device->AddGroup(sfx);
    Manager()->SetChannelGroup(1, sfx);
    Manager()->Play(Asset("blip"), 1, 1.0f, 0.0f, 0);
    Manager()->Play(Asset("theme"), 0, 1.0f, 0.0f, 0); // a channel without a group
    EXPECT_EQ(record.playGroups, (std::vector<std::string>{"sfx", ""}));
    // The stream is in the group once and only once, so nothing adds it a second time after it has
    // started.
    ASSERT_EQ(sfx->GetStreams().size(), 1u);
    EXPECT_EQ(sfx->GetStreams()[0], device->GetStream(0));
}

} // namespace
