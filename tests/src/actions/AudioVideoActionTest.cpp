// The audio and video actions in a played story: what their elements read and write, which
// channel, volume, pan and loop each play asks of a recording audio device, cross-fades and cuts,
// stopping music at once or fading it, a voice cutting the one before, a sound from the
// archive that finds no memory for its bytes, and videos started, refused, sought and stopped
// on the video channels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClipWriter.h"
#include "SoundWriter.h"
#include "StoryActions.h"
#include "StoryFixture.h"
#include "ZipBuilder.h"
#include "actions/vylActSeekVideo.h"
#include "archive/vylArchivedAssetProvider.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "audio/qrAudioDevice.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "audio/qrAudioGroup.h"
#include "audio/qrAudioStreamBase.h"
#include "core/TrackedAlloc.h"
#include "core/qrXML.h"
#include "story/vylActionList.h"
#include "story/vylActionRegistry.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

namespace {

using Notes = std::vector<std::string>;

// A stream that sounds nowhere and remembers how it was asked to play.
class RecordingStream : public qrAudioStreamBase {
public:
    // In the initialiser the outer name is the field and the inner one the parameter, so the
    // argument is moved into the field.
    explicit RecordingStream(std::string path) : path(std::move(path)) {}
    // Both volume_ and playing_ come from the base class; pan and loops have no such home there
    // and are kept in fields of this class for the tests to compare.
    bool Play(float volume, float playPan, int loopCount) override {
        volume_ = volume;
        pan = playPan;
        loops = loopCount;
        playing_ = true;
        return true;
    }
    // Leaves the volume as it was, so a test can still read how loud a stream was when it was cut.
    bool Stop() override {
        playing_ = false;
        return true;
    }
    bool SetPaused(bool) override { return true; }
    bool IsValid() override { return true; }
    const char* GetDeviceName() override { return "recording"; }
    void ApplyVolume(float) override {}

    std::string path;
    float pan = 0.0f;
    int loops = 0;
};

class RecordingDevice : public qrAudioDevice {
public:
    bool Init() override { return true; }
    const char* GetName() override { return "recording"; }
    bool SupportsExtension(const char*) override { return true; }
    // Opens no file, so the catalogue names need no sound files behind them. The new stream goes
    // back through out, and its handle is noted in opened, where Opened() finds it by order of
    // opening.
    int LoadStream(const char* path, qrAudioStreamBase** out) override {
        auto* stream = new RecordingStream(path);
        *out = stream;
        const int handle = AddStream(stream);
        opened.push_back(handle);
        return handle;
    }
    // Takes over the bytes and frees them at once through the tracked allocator; otherwise the
    // block count in the archive test would not come back to its start. It returns -1 and leaves
    // the out pointer unset, so a sound from memory never adds to opened.
    int LoadStreamFromMemory(void* data, int, qrAudioStreamBase**) override {
        TrackedFree(data, __FILE__, __LINE__);
        ++fromMemory;
        return -1;
    }
    // How many blocks of bytes it was given.
    int fromMemory = 0;
    // Handles in the order the streams were opened.
    std::vector<int> opened;
};

// The note "after" shows that the story got past the tested actions, and the closing wait keeps it
// on the page while the checks run.
std::string OnePage(const std::string& actions) {
    return "<Story><Chapter name=\"One\"><Page name=\"p1\" uid=\"11\">" + actions +
           "<Action type=\"t-note\" id=\"after\"/><Action type=\"wait\"/></Page></Chapter></Story>";
}

// Gives each test a small sound catalogue, the recording device and one group per channel. Device
// and groups are held as plain pointers that the fixture does not delete.
class AudioVideoActions : public test::StoryFixture {
protected:
    AudioVideoActions() {
        RegisterEngineAssetTypes();
        // Registered before the catalogue is loaded, because its entries are all of this type.
        RegisterAssetType("Audio", vylAudio::Create, true);
        qrXML catalog;
        EXPECT_TRUE(catalog.Parse("<Assets><Audio name='theme' src='theme.ogg'/><Audio name='battle' "
                                  "src='battle.ogg'/><Audio name='door' src='door.wav'/><Audio name='hi' "
                                  "src='hi.wav'/><Audio name='bye' src='bye.wav'/></Assets>"));
        qrAssetManager::Instance()->LoadCatalog(catalog, "", true, 0, 0);
        device = new RecordingDevice();
        EXPECT_TRUE(qrAudioDeviceRegistry::Instance()->RegisterDevice(device));
        // The order matters: a group's index in this list becomes its channel number below, so 0
        // carries music, 1 effects and 2 voices.
        for (const char* name : {"bgm", "sfx", "vocal"}) {
            auto* group = new qrAudioGroup(name);
            device->AddGroup(group);
            groups.push_back(group);
        }
        for (int channel = 0; channel < 3; ++channel)
            vylAudioManager::Instance()->SetChannelGroup(channel, groups[channel]);
    }
    // The bank is a single shared instance, so a video still playing would otherwise carry over
    // into the next test.
    ~AudioVideoActions() override { qrVideoPlayerBank::Instance()->StopAll(true); }

    // The n-th stream opened, null when it is gone.
    RecordingStream* Opened(std::size_t n) const {
        // The handles in opened come from LoadStream, which adds nothing but RecordingStream
        // objects, so the cast needs no check. An index past the end also gives null, which lets a
        // test assert on it instead of reading out of range.
        return n < device->opened.size() ? static_cast<RecordingStream*>(device->GetStream(device->opened[n]))
                                         : nullptr;
    }
    // Compares addresses, not paths, because two streams may play the same sound.
    bool InChannel(int channel, const qrAudioStreamBase* stream) const {
        for (const qrAudioStreamBase* member : groups[channel]->GetStreams())
            if (member == stream) return true;
        return false;
    }
    // Audio frames of `seconds`.
    static void Fade(float seconds) {
        // Ten equal steps instead of one, so a fade is followed over several updates: Fade(2.0f)
        // sends ten of 0.2 seconds.
        for (int i = 0; i < 10; ++i)
            qrAudioDeviceRegistry::Instance()->Update(seconds / 10.0f);
    }
    // The list's elements as the actions write them.
    static std::string RoundTrip(const std::string& elements) {
        // Loading and saving go through an action list, so the type attribute and the order of
        // elements are covered as well as each action's own attributes. A text that does not parse
        // is reported with its elements.
        qrXML in;
        EXPECT_TRUE(in.Parse("<Page>" + elements + "</Page>")) << elements;
        vylActionList list;
        list.Load(&in);
        qrXML out("Page");
        list.Save(&out);
        return out.ToString();
    }

    RecordingDevice* device = nullptr;
    std::vector<qrAudioGroup*> groups;
};

TEST_F(AudioVideoActions, ElementsFillMissingAttributesAndAreWrittenWholeInOrder) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"(<Action type="playbgm"/>)",
         R"(<Action type="playbgm" name="" volume="1" loop="true" fade="true"/>)"},
        {R"(<Action type="playbgm" fade="false" loop="false" volume="50%" name="theme"/>)",
         R"(<Action type="playbgm" name="theme" volume="0.5" loop="false" fade="false"/>)"},
        {R"(<Action type="playsnd"/>)",
         R"(<Action type="playsnd" name="" volume="1" loop="false" balance="0"/>)"},
        {R"(<Action type="playsnd" balance="-0.5" loop="true"/>)",
         R"(<Action type="playsnd" name="" volume="1" loop="true" balance="-0.5"/>)"},
        // A voice never loops: the attribute is neither read nor written.
        {R"(<Action type="playvocal" loop="true" name="hi"/>)",
         R"(<Action type="playvocal" name="hi" volume="1" balance="0"/>)"},
        {R"(<Action type="stopbgm"/>)", R"(<Action type="stopbgm" fade="0"/>)"},
        {R"(<Action type="stopbgm" fade="2.5"/>)", R"(<Action type="stopbgm" fade="2.5"/>)"},
        // Without "volume" a video plays silently.
        {R"(<Action type="playvideo" filename="a.mkv"/>)",
         R"(<Action type="playvideo" filename="a.mkv" volume="0" loop="true"/>)"},
        {R"(<Action type="seekvideo" sec="30"/>)", R"(<Action type="seekvideo" min="0" sec="30" ms="0"/>)"},
        {R"(<Action type="stopvocal"/>)", R"(<Action type="stopvocal"/>)"},
        {R"(<Action type="stopsnd"/>)", R"(<Action type="stopsnd"/>)"},
        {R"(<Action type="stopvideo"/>)", R"(<Action type="stopvideo"/>)"},
    };
    // The expected text wraps the element the way the XML writer lays out a single child: a line
    // break and a tab before it, a line break after it.
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.in), "<Page>\n\t" + std::string(c.out) + "\n</Page>\n") << c.in;

    // New actions, as the editor makes them.
    vylActionRegistry* registry = StoryActions();
    // Here the first field is a type name for the registry, not an element. The expected text has
    // no type attribute, because the action is saved directly and not through a list. A new video
    // starts at volume 1, unlike one loaded without the attribute.
    const Case fresh[] = {
        {"playbgm", R"(<Action name="" volume="1" loop="true" fade="true"/>)"},
        {"playvideo", R"(<Action filename="" volume="1" loop="true"/>)"},
        {"seekvideo", R"(<Action min="0" sec="0" ms="0"/>)"},
    };
    for (const Case& c : fresh) {
        std::unique_ptr<vylAction> action(registry->Create(c.in));
        qrXML out("Action");
        ASSERT_TRUE(action->Save(&out));
        EXPECT_EQ(out.ToString(), std::string(c.out) + "\n") << c.in;
        // None of these actions may hold the story up; it goes on while the sound or video plays.
        EXPECT_FALSE(action->IsBlocking());
    }
}

TEST_F(AudioVideoActions, EachPlayGoesToItsChannelWithItsVolumePanAndLoop) {
    // The missing name comes last, so the music state checked at the end also shows that a failed
    // play leaves the current music in place.
    Read(OnePage(R"(<Action type="playbgm" name="theme" volume="0.8" fade="false"/>)"
                 R"(<Action type="playsnd" name="door" volume="0.3" balance="-0.5" loop="true"/>)"
                 R"(<Action type="playvocal" name="hi" volume="0.6" balance="0.25"/>)"
                 R"(<Action type="playbgm" name="nothing"/>)"));
    Start();
    Frame();
    // All of them in one frame; the missing asset is reported and passed.
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    EXPECT_TRUE(log.Contains("Error: Action failed (Play BGM): Audio asset missing or undefined"));
    struct Expected {
        const char* path;
        int channel;
        float volume;
        float pan;
        int loops;
    };
    // A loop count of -1 stands for loop="true" and 0 for playing once. The music gives no loop
    // attribute and gets -1 from its default of true; it has no balance either, so its pan is 0.
    const Expected expected[] = {
        {"theme.ogg", 0, 0.8f, 0.0f, -1},
        {"door.wav", 1, 0.3f, -0.5f, -1},
        {"hi.wav", 2, 0.6f, 0.25f, 0},
    };
    // Four plays were asked for but three streams opened: the undefined asset did not reach the
    // device. Stopping here on a mismatch keeps the loop below from reading streams that do not
    // exist.
    ASSERT_EQ(device->opened.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].path);
        RecordingStream* stream = Opened(i);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->path, expected[i].path);
        EXPECT_TRUE(InChannel(expected[i].channel, stream));
        EXPECT_FLOAT_EQ(stream->GetVolume(), expected[i].volume);
        EXPECT_FLOAT_EQ(stream->pan, expected[i].pan);
        EXPECT_EQ(stream->loops, expected[i].loops);
        EXPECT_TRUE(stream->IsPlaying());
    }
    // Still the theme, although a later playbgm named an asset that does not exist.
    const vylBgmState* bgm = vylAudioManager::Instance()->GetBgmState();
    EXPECT_EQ(bgm->name, "theme");
    EXPECT_TRUE(bgm->active);
}

// A sound packed in the content archive whose bytes find no memory to be copied into (a large
// entry on a machine short of it) is reported, reaches no device, and the story goes on.
TEST_F(AudioVideoActions, ASoundFromTheArchiveThatFindsNoMemoryIsReportedAndPassed) {
    test::WriteFile("sounds.vyp",
                    test::ZipBuilder()
                        .Add("index.xml", R"(<Project><Resources><Audio name="knock" src="knock.wav"/>
                                             </Resources></Project>)")
                        .Add("knock.wav", test::SquareWav(441, 8000))
                        .Bytes());
    // The provider is handed to the asset manager before the archive is loaded into it, and the
    // test keeps a plain pointer just to make that call.
    auto* archives = new vylArchivedAssetProvider();
    qrAssetManager::Instance()->SetExternalProvider(archives);
    ASSERT_TRUE(archives->LoadArchive("sounds.vyp", 0));
    const char* const message = "Failed to load audio stream buffer (Not enough memory or resources.)";
    // The plain pass comes first, so the message cannot already be in the log from the refused
    // pass when its absence is checked.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "copied");
        // Ends the story of the pass before, since both passes share one player.
        player->EndStory();
        Read(OnePage(R"(<Action type="playsnd" name="knock"/>)"));
        // Both counts are taken after the story is read and before it starts, so that the
        // comparison covers the playing alone and not the memory the story itself takes.
        const int given = device->fromMemory;
        const std::size_t blocks = TrackedBlockCount();
        // Asked for as late as possible, just before the start, so that reading the story is not
        // what meets the failure.
        if (refused) InjectTrackedMallocFailure("src/vylAudio");
        Start();
        Frame();
        EXPECT_EQ(TakeNotes(), Notes{"after"});
        // The counter runs on across the passes: it goes from 0 to 1 when the bytes are copied and
        // stays at 1 when the copy is refused.
        EXPECT_EQ(device->fromMemory, given + (refused ? 0 : 1));
        EXPECT_EQ(log.Contains(message), refused);
        EXPECT_EQ(TrackedBlockCount(), blocks); // the archive's entry closed, no copy left
    }
}

TEST_F(AudioVideoActions, MusicCrossFadesOrCutsAndAVoiceStopsTheOneBefore) {
    // The streams are numbered in the order of these elements: 0 to 2 are music, 3 and 4 voices, 5
    // and 6 effects. Playing the same asset twice opens two streams, so both themes and both doors
    // can be told apart.
    Read(OnePage(R"(<Action type="playbgm" name="theme"/><Action type="playbgm" name="battle" volume="0.5"/>)"
                 R"(<Action type="playbgm" name="theme" fade="false"/>)"
                 R"(<Action type="playvocal" name="hi"/><Action type="playvocal" name="bye"/>)"
                 R"(<Action type="playsnd" name="door"/><Action type="playsnd" name="door"/>)"));
    Start();
    Frame();
    ASSERT_EQ(device->opened.size(), 7u);
    RecordingStream* theme = Opened(0);
    RecordingStream* battle = Opened(1);
    RecordingStream* again = Opened(2);
    // The first music had nothing to cross-fade over; the second rose from silence over it,
    // and was then cut by the third, which did not cross-fade.
    EXPECT_FLOAT_EQ(battle->GetVolume(), 0.0f);
    // The third play cut battle but not this stream, which is still on its way out from the first
    // cross-fade.
    EXPECT_TRUE(theme->IsFading());
    EXPECT_FALSE(battle->IsPlaying());
    EXPECT_FLOAT_EQ(again->GetVolume(), 1.0f);
    EXPECT_TRUE(again->IsPlaying());
    // A voice line cuts the one still speaking; effects sound side by side.
    EXPECT_FALSE(Opened(3)->IsPlaying());
    EXPECT_TRUE(Opened(4)->IsPlaying());
    EXPECT_TRUE(Opened(5)->IsPlaying());
    EXPECT_TRUE(Opened(6)->IsPlaying());
}

TEST_F(AudioVideoActions, StoppingTheMusicIsAtOnceUnlessAFadeTimeIsGiven) {
    struct Case {
        const char* fade;
        bool fades;
    };
    // No attribute, zero and a negative time all mean an immediate stop; only a positive time
    // fades.
    const Case cases[] = {
        {"", false}, {R"(fade="0")", false}, {R"(fade="-1")", false}, {R"(fade="2.5")", true}};
    std::string actions;
    // Each case starts its own music, stops it and then waits for a click, so one page plays all
    // four in turn. The music starts with fade="false" so that a cross-fade cannot be mistaken for
    // the fade of the stop.
    for (const Case& c : cases)
        actions += R"(<Action type="playbgm" name="theme" fade="false"/><Action type="stopbgm" )" +
                   std::string(c.fade) + R"(/><Action type="wait" mode="user"/>)";
    Read(OnePage(actions));
    Start();
    // Each round opens exactly one stream, so the case number is also the stream number.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].fade);
        Frame();
        RecordingStream* music = Opened(i);
        ASSERT_NE(music, nullptr);
        // The state goes inactive as soon as the stop is asked for, even while the stream can
        // still be heard fading.
        EXPECT_FALSE(vylAudioManager::Instance()->GetBgmState()->active);
        EXPECT_EQ(music->IsPlaying(), cases[i].fades);
        EXPECT_EQ(music->IsFading(), cases[i].fades);
        // Lets the story past the user wait; the next round's frame then runs the following pair
        // of actions.
        Click();
    }
    RecordingStream* music = Opened(3);
    // After 2.0 of the 2.5 seconds the volume is 1 - 2.0 / 2.5 = 0.2. Another 0.6 brings the total
    // to 2.6, past the end, and the stream stops.
    Fade(2.0f);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(music->GetVolume(), 0.2f, 0.01f);
    Fade(0.6f);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioVideoActions, TheVoiceAndEffectsStopOnTheirOwnChannels) {
    Read(OnePage(
        R"(<Action type="playbgm" name="theme"/><Action type="playvocal" name="hi"/>)"
        R"(<Action type="playsnd" name="door"/><Action type="stopvocal"/><Action type="t-note" id="x"/>)"
        R"(<Action type="wait" mode="user"/><Action type="stopsnd"/>)"));
    Start();
    // Runs everything up to the user wait, so the voice has been started and stopped by now while
    // the music and the door play on.
    Frame();
    EXPECT_TRUE(Opened(0)->IsPlaying());
    EXPECT_FALSE(Opened(1)->IsPlaying());
    EXPECT_TRUE(Opened(2)->IsPlaying());
    // Releases the wait; the frame after it reaches stopsnd, which must silence the door without
    // touching the music.
    Click();
    Frame();
    EXPECT_FALSE(Opened(2)->IsPlaying());
    EXPECT_TRUE(Opened(0)->IsPlaying());
}

TEST_F(AudioVideoActions, VideosPlayInsideTheContentFolderSeekWhilePlayingAndAllStop) {
    std::string error;
    // 40 frames at 10 per second make 4 seconds, so the seek to 2.5 lands inside the clip with
    // room to play on.
    ASSERT_TRUE(test::WriteClip("clip.mkv", {.fps = 10, .frames = 40, .sound = false}, &error)) << error;
    // The missing file is asked for before the clip plays and the two refused paths after it, so
    // the clip still playing at the end says something about the refusals alone.
    Read(OnePage(
        R"(<Action type="playvideo" filename="missing.mkv"/>)"
        R"(<Action type="playvideo" filename="clip.mkv" volume="0.5" loop="false"/>)"
        R"(<Action type="seekvideo" sec="2" ms="500"/>)"
        R"(<Action type="playvideo" filename="../clip.mkv"/><Action type="playvideo" filename="/etc/hosts"/>)"));
    Start();
    Frame();
    EXPECT_EQ(TakeNotes(), Notes{"after"});
    qrVideoPlayerBank* bank = qrVideoPlayerBank::Instance();
    // The elements name no channel, and the video plays on channel 0.
    qrVideoPlayer* channel = bank->GetChannel(0);
    // Failed and refused names are reported; refused ones leave the playing video alone.
    for (const char* name : {"../clip.mkv", "/etc/hosts", "missing.mkv"})
        EXPECT_TRUE(
            log.Contains(std::string("Error: Action failed (Play video): Unable to play video: ") + name))
            << name;
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_FALSE(channel->GetLoop());
    // The seek asked for 2 s and 500 ms. The upper bound leaves a second for playback to move on
    // before the check, since the exact position depends on timing.
    EXPECT_GE(channel->GetPosition(), 2.5);
    EXPECT_LT(channel->GetPosition(), 3.5);

    // 1:30.500 is 90.5 seconds; a channel that is not playing is not sought, and nothing is said.
    qrXML element;
    ASSERT_TRUE(element.Parse(R"(<Action min="1" sec="30" ms="500"/>)"));
    vylActSeekVideo seek;
    ASSERT_TRUE(seek.Load(&element));
    EXPECT_DOUBLE_EQ(seek.GetSeconds(), 90.5);
    EXPECT_EQ(seek.GetCaption(), "Seek video -> #LINE[1:30:500]#END");

    // A second channel is loaded by hand to show that stopvideo reaches further than the channel
    // playvideo uses.
    ASSERT_TRUE(bank->GetChannel(1)->Load("clip.mkv", true));
    std::unique_ptr<vylAction> stop(StoryActions()->Create("stopvideo"));
    stop->Execute();
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_FALSE(bank->GetChannel(1)->IsPlaying());
    EXPECT_TRUE(channel->IsLoaded()); // stopped, not closed
    // Read after the stop, so that any change seen below can only come from the seek.
    const double stoppedAt = channel->GetPosition();
    // Counting the messages catches any new one, whatever its text.
    const std::size_t logged = log.messages.size();
    seek.Execute();
    EXPECT_DOUBLE_EQ(channel->GetPosition(), stoppedAt);
    EXPECT_EQ(log.messages.size(), logged);
}

} // namespace
