// The three channels together: pausing and resuming with the application, the way back from a
// device reset, stopping them all.
#include "VideoFixture.h"

#include "render/qrDirectXDevice.h"

namespace {

using test::Sample;

// Loads clips into single channels, applies the bank's calls to all of them, and checks which
// channels run, what their textures show and in which order the notifications came. UpdateAll
// plays the frame loop's part, so the tests pump it to let pictures reach the textures. The bank
// is fetched once per test, after the base fixture has its folder, device and recorder, and the
// pointer must not be used once the bank is destroyed.
class VideoPlayerBankTest : public test::VideoTest {
protected:
    qrVideoPlayerBank* bank = qrVideoPlayerBank::Instance();
    qrVideoPlayer& Channel(unsigned i) { return *bank->GetChannel(i); }
    void UpdateAll() { bank->UpdateAll(); }
    bool PumpAll(const std::function<bool()>& done, int milliseconds = 5000) {
        return Pump([this] { UpdateAll(); }, done, milliseconds);
    }
    bool Playing(unsigned i) { return Channel(i).IsPlaying(); }
};

TEST_F(VideoPlayerBankTest, ThereAreThreeChannels) {
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NE(bank->GetChannel(i), nullptr);
    EXPECT_EQ(bank->GetChannel(3), nullptr);
    EXPECT_NE(bank->GetChannel(0), bank->GetChannel(1));
}

TEST_F(VideoPlayerBankTest, ResumeRunsExactlyTheChannelsThatWerePlaying) {
    ASSERT_TRUE(Channel(0).Load("clip.mkv", true));
    ASSERT_TRUE(Channel(1).Load("clip.mkv", false)); // loaded, never started; channel 2 stays closed
    ASSERT_TRUE(PumpAll([&] { return test::Look(Channel(0)).Frame() >= 2; }));
    EXPECT_TRUE(bank->IsAnyPlaying());

    bank->PauseAll();
    EXPECT_FALSE(bank->IsAnyPlaying());
    PumpFor([this] { UpdateAll(); }, 60); // a frame already on its way may still land
    const int held = test::Look(Channel(0)).Frame();
    // At 0.04 s a picture (8 pictures make the 0.32 s clip), 200 ms would carry a running video
    // about five pictures on, so an unchanged number means it is held.
    PumpFor([this] { UpdateAll(); }, 200);
    EXPECT_EQ(test::Look(Channel(0)).Frame(), held);

    bank->ResumeAll();
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));
    EXPECT_FALSE(Playing(2));
    EXPECT_TRUE(PumpAll([&] { return test::Look(Channel(0)).Frame() > held; }));
    bank->ResumeAll(); // the remembered channels were used up
    // The two starts come from Load and the first ResumeAll; pausing sends no "stopped", and the
    // second ResumeAll adds nothing.
    EXPECT_EQ(recorder->Changes(), (std::vector<std::string>{"started 0", "started 0"}));
}

TEST_F(VideoPlayerBankTest, AfterAResetEveryChannelHasANewTextureAndOnlyThePlayingOnesRun) {
    ASSERT_TRUE(Channel(0).Load("clip.mkv", true));
    ASSERT_TRUE(Channel(1).Load("short.mkv", false));
    ASSERT_TRUE(Channel(2).Load("clip.mkv", true));
    ASSERT_TRUE(Channel(2).Pause()); // paused by hand, not by the bank
    // A look that fails leaves both texels at 0, which counts as black, so this waits for a
    // readable texture as well as for a picture.
    ASSERT_TRUE(PumpAll([&] { return !test::Look(Channel(0)).Black(); }));
    recorder->events.clear();

    ASSERT_TRUE(qrDirectXDevice::Instance()->Reset(false, 0, 0));
    // Lost: nothing to copy into, nothing breaks.
    EXPECT_EQ(Channel(0).GetTexture()->GetTexture(), nullptr);
    PumpFor([this] { UpdateAll(); }, 40);

    bank->RestoreAfterReset();
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_NE(Channel(i).GetTexture(), nullptr);
        EXPECT_NE(Channel(i).GetTexture()->GetTexture(), nullptr) << i;
    }
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));
    EXPECT_FALSE(Playing(2));
    // Channels are restored in index order, and an observer hears of the new texture before the
    // video starts again. Channels 1 and 2 get a texture but no start.
    EXPECT_EQ(recorder->Changes(),
              (std::vector<std::string>{"texture 0", "started 0", "texture 1", "texture 2"}));
    EXPECT_TRUE(PumpAll([&] { return !test::Look(Channel(0)).Black(); }));
}

TEST_F(VideoPlayerBankTest, AResetWhileSuspendedKeepsStoppedVideosStoppedAndShowsThePausedPicture) {
    // The application suspends itself around a switch to full screen.
    ASSERT_TRUE(Channel(0).Load("clip.mkv", true));
    ASSERT_TRUE(Channel(1).Load("short.mkv", false));
    ASSERT_TRUE(PumpAll([&] { return test::Look(Channel(0)).Frame() >= 2; }));
    bank->PauseAll();
    PumpFor([this] { UpdateAll(); }, 60);
    const Sample paused = test::Look(Channel(0));

    ASSERT_TRUE(qrDirectXDevice::Instance()->Reset(true, 0, 0));
    bank->RestoreAfterReset();
    // The restore must not start channel 0 while the bank holds it paused, yet ResumeAll below
    // still has to know that it was playing.
    EXPECT_FALSE(bank->IsAnyPlaying());
    UpdateAll();
    const Sample restored = test::Look(Channel(0));
    EXPECT_TRUE(restored.ok);
    EXPECT_EQ(restored.top, paused.top) << test::ColorText(restored.top);
    EXPECT_EQ(restored.bottom, paused.bottom) << test::ColorText(restored.bottom);

    bank->ResumeAll();
    EXPECT_TRUE(Playing(0));
    EXPECT_FALSE(Playing(1));
}

TEST_F(VideoPlayerBankTest, StopAllStopsAndMayClose) {
    ASSERT_TRUE(Channel(0).Load("clip.mkv", true));
    ASSERT_TRUE(Channel(2).Load("clip.mkv", true));
    bank->StopAll(false);
    EXPECT_FALSE(bank->IsAnyPlaying());
    EXPECT_TRUE(Channel(0).IsLoaded());
    EXPECT_EQ(recorder->Changes(),
              (std::vector<std::string>{"started 0", "started 2", "stopped 0", "stopped 2"}));

    bank->StopAll(true);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FALSE(Channel(i).IsLoaded());

    // Shutdown closes what is still open.
    ASSERT_TRUE(Channel(1).Load("clip.mkv", true));
    recorder->events.clear();
    // Channels 0 and 2 are already closed and still announce it, so one open video gives three
    // events. TearDown calls Destroy again, then with no bank left.
    qrVideoPlayerBank::Destroy();
    EXPECT_FALSE(qrVideoPlayerBank::Exists());
    EXPECT_EQ(recorder->events.size(), 3u); // each channel announces that it closed
}

} // namespace
