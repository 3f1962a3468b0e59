// One video channel: frames reach its texture, the end of a video (looping or not), seeking,
// closing while frames stream, failed loads and what a closed channel answers.
#include "VideoFixture.h"

#include "platform/d3d9/GLTestControls.h"
#include "video/qrTextureRenderer.h"

namespace {

using test::Sample;

// Plays clips on players that stand outside the bank, which is why the recorder names them "x". A
// test loads a clip, pumps Update as the frame loop would, and reads the texture back through
// Look; the green of a texel tells which frame is showing, while red and blue tell the top of the
// picture from the bottom. Each player is local to its test body and so is gone before TearDown
// drops the recorder and the notifier. Two plain tests check the size and volume calculations
// without a device.
class VideoPlayerTest : public test::VideoTest {
protected:
    // Gives back the last look even when Pump runs out of time, so callers still have to check for
    // black. The lambda stores each look in seen, and the picture that ended the wait is the one
    // returned.
    Sample WaitForPicture(qrVideoPlayer& player) {
        Sample seen;
        Pump(player, [&] { return (seen = test::Look(player)).ok && !seen.Black(); });
        return seen;
    }
};

TEST_F(VideoPlayerTest, FramesPlayIntoTheTextureAtTheVideosSize) {
    qrVideoPlayer player;
    ASSERT_TRUE(player.Load("clip.mkv", true));
    EXPECT_TRUE(player.IsLoaded());
    EXPECT_TRUE(player.IsPlaying());
    int width = 0, height = 0;
    player.GetVideoSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // The height of 48 is no power of two, so an equal texture size shows that no rounding took
    // place; under the restriction 64 x 48 would need 64 x 64.
    player.GetTextureSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    // Black until the frame loop copies the first frame.
    const Sample before = test::Look(player);
    ASSERT_TRUE(before.ok);
    EXPECT_EQ(before.top, 0xFF000000u) << test::ColorText(before.top);

    const Sample seen = WaitForPicture(player);
    ASSERT_FALSE(seen.Black());
    // The top is red 200 and blue 40, the bottom the reverse, so a picture upside down or with red
    // and blue swapped fails here.
    EXPECT_NEAR(test::Red(seen.top), 200, 4) << test::ColorText(seen.top);
    EXPECT_NEAR(test::Blue(seen.top), 40, 4) << test::ColorText(seen.top);
    EXPECT_NEAR(test::Red(seen.bottom), 40, 4) << test::ColorText(seen.bottom);
    EXPECT_NEAR(test::Blue(seen.bottom), 200, 4) << test::ColorText(seen.bottom);
    EXPECT_EQ(seen.top >> 24, 0xFFu);
    EXPECT_LT(seen.Frame(), 20); // at the video's pace
}

TEST(TextureRenderer, TextureSizeFollowsThePowerOfTwoRestriction) {
    struct Case {
        int width, height;
        bool pow2;
        int textureWidth, textureHeight;
    };
    // With the restriction each side goes up to the next power of two on its own: 640 to 1024, 480
    // to 512, while 64 stays. A side of 1 becomes 2, the smallest size given. Without it the size
    // is unchanged.
    const Case cases[] = {
        {640, 480, true, 1024, 512}, {640, 480, false, 640, 480},   {64, 48, true, 64, 64},
        {1, 1, true, 2, 2},          {1280, 720, true, 2048, 1024},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        qrTextureRenderer::ComputeTextureSize(c.width, c.height, c.pow2, width, height);
        EXPECT_EQ(width, c.textureWidth) << c.width << "x" << c.height << " pow2 " << c.pow2;
        EXPECT_EQ(height, c.textureHeight) << c.width << "x" << c.height << " pow2 " << c.pow2;
    }
}

TEST_F(VideoPlayerTest, WithoutDynamicTexturesAManagedOneIsUsed) {
    // This has to come before Load, which creates the texture. Only one creation fails, so the
    // second attempt, the managed one, goes through.
    d3d9::InjectTextureCreationResult(D3DERR_INVALIDCALL); // the dynamic texture fails once
    qrVideoPlayer player;
    ASSERT_TRUE(player.Load("clip.mkv", true));
    D3DSURFACE_DESC desc;
    ASSERT_EQ(player.GetTexture()->GetTexture()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(WaitForPicture(player).Black());
}

TEST_F(VideoPlayerTest, AVideoThatDoesNotLoopStopsThenFinishesOnceInTheSameFrame) {
    qrVideoPlayer player;
    player.SetLoop(false);
    ASSERT_TRUE(player.Load("short.mkv", true));
    ASSERT_TRUE(
        Pump(player, [&] { return !recorder->events.empty() && recorder->events.back() == "finished x"; }));
    // Keeps updating after the end, so that a second "finished" would show up in the list below.
    PumpFor([&] { player.Update(); }, 300);

    EXPECT_EQ(recorder->Changes(), (std::vector<std::string>{"started x", "stopped x", "finished x"}));
    const std::size_t n = recorder->passes.size();
    // passes runs parallel to events, so the last two entries are the update passes of "stopped"
    // and "finished"; equal numbers mean that one Update sent both.
    EXPECT_EQ(recorder->passes[n - 1], recorder->passes[n - 2]);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.IsLoaded());
    EXPECT_EQ(test::Look(player).Frame(), 7); // the last picture stays
}

TEST_F(VideoPlayerTest, AFullRangeVideoKeepsItsColoursToTheLastFrame) {
    std::string error;
    ASSERT_TRUE(test::WriteClip("full.mkv", {.frames = 8, .sound = false, .fullRange444 = true}, &error))
        << error;
    qrVideoPlayer player;
    player.SetLoop(false);
    ASSERT_TRUE(player.Load("full.mkv", true));
    ASSERT_TRUE(
        Pump(player, [&] { return !recorder->events.empty() && recorder->events.back() == "finished x"; }));
    // The video has finished, so the texture holds the last of its 8 frames, number 7, whose green
    // is checked along with the fixed red and blue.
    const Sample last = test::Look(player);
    ASSERT_TRUE(last.ok);
    EXPECT_NEAR(test::Red(last.top), 200, 4) << test::ColorText(last.top);
    EXPECT_NEAR(test::Green(last.top), test::GreenOfFrame(7), 4) << test::ColorText(last.top);
    EXPECT_NEAR(test::Blue(last.top), 40, 4) << test::ColorText(last.top);
    EXPECT_NEAR(test::Red(last.bottom), 40, 4) << test::ColorText(last.bottom);
    EXPECT_NEAR(test::Blue(last.bottom), 200, 4) << test::ColorText(last.bottom);
}

TEST_F(VideoPlayerTest, ALoopingVideoStartsAgainAndNeverFinishes) {
    qrVideoPlayer player;
    ASSERT_TRUE(player.GetLoop());
    ASSERT_TRUE(player.Load("short.mkv", true));
    int highest = -1;
    bool rewound = false;
    // Two and a half passes of the clip.
    PumpFor(
        [&] {
            player.Update();
            const Sample seen = test::Look(player);
            if (seen.Black()) return;
            // A rewind counts once a late frame (5 or more of 0 to 7) has been seen and an early
            // one (2 or less) follows. The margins allow for frames that fall between two looks.
            if (highest >= 5 && seen.Frame() <= 2) rewound = true;
            highest = std::max(highest, seen.Frame());
        },
        800);
    EXPECT_TRUE(rewound);
    // Starting over sends no notification of its own; the single start is the one from Load.
    EXPECT_EQ(recorder->Changes(), std::vector<std::string>{"started x"});
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(VideoPlayerTest, SeekingMovesAPlayingVideo) {
    qrVideoPlayer player;
    player.SetLoop(false);
    ASSERT_TRUE(player.Load("clip.mkv", false));
    EXPECT_FALSE(player.Seek(0.5)); // loaded but stopped
    ASSERT_TRUE(player.Run());
    ASSERT_TRUE(Pump(player, [&] { return test::Look(player).Frame() >= 12; }));
    // Without looping the pictures only go forward, unless the video is sought back.
    ASSERT_TRUE(player.Seek(0.0));
    // Frame 12 was already showing, so a number of 3 or less can only come from the seek. The
    // margin is there because a look may miss frame 0.
    EXPECT_TRUE(Pump(player, [&] { return test::Look(player).Frame() <= 3; }));
    player.Close();
    EXPECT_FALSE(player.Seek(0.0));
}

TEST_F(VideoPlayerTest, ClosingWhileFramesStreamLeavesAClosedChannel) {
    qrVideoPlayer player;
    for (int round = 0; round < 12; ++round) {
        player.SetLoop(round % 2 == 0);
        ASSERT_TRUE(player.Load(round % 3 ? "short.mkv" : "clip.mkv", true));
        // The time grows from 0 to 44 ms over the rounds, so Close meets the stream at different
        // points. Even at 0 ms Pump runs one update before it looks at the clock.
        PumpFor(
            [&] {
                player.Update();
                player.LockFrame();
                player.UnlockFrame();
            },
            round * 4);
        // In rounds 1, 5 and 9 Close follows directly on a seek, with no update between them.
        if (round % 4 == 1) player.Seek(0.1);
        player.Close();
        EXPECT_FALSE(player.IsLoaded());
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.GetTexture(), nullptr);
    }
    // Two closed announcements a round: one from the load, one from Close.
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "closed x"), 24);
}

TEST_F(VideoPlayerTest, AFailedLoadLogsTheStepAndTheReasonAndLeavesTheChannelClosed) {
    struct Case {
        const char* path;
        const char* step;
        const char* reason;
    };
    test::WriteFile("notes.mkv", std::string(4096, 'x'));
    const Case cases[] = {
        {"http://example.com/clip.mkv", "Could not add source filter to graph!", "only local files"},
        {"missing.mkv", "Could not add source filter to graph!", "No such file"},
        {"notes.mkv", "Could not render source output pin!  hr=0x8004022f", "not a media file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        qrVideoPlayer player;
        // The channel is already playing when the bad load comes, so the checks below also show
        // that the earlier clip does not survive a failed load.
        ASSERT_TRUE(player.Load("clip.mkv", true));
        // Created after the good load, so that the four lines counted below belong to the failed
        // one.
        test::LogCapture log;
        EXPECT_FALSE(player.Load(c.path, true));
        EXPECT_FALSE(player.IsLoaded());
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.GetTexture(), nullptr);

        std::vector<std::string> lines;
        for (const auto& [text, type] : log.messages) {
            EXPECT_EQ(type, qrDebug::kError) << text;
            lines.push_back(text);
        }
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], c.step);
        EXPECT_EQ(lines[1], "Failed to initialize D3D texture");
        EXPECT_EQ(lines[2], std::string("Failed to load video: ") + c.path);
        EXPECT_EQ(lines[3].rfind("Reason: ", 0), 0u) << lines[3];
        EXPECT_NE(lines[3].find(c.reason), std::string::npos) << lines[3];
    }
}

TEST_F(VideoPlayerTest, AClosedChannelDoesNothing) {
    qrVideoPlayer player;
    EXPECT_FALSE(player.Run());
    EXPECT_FALSE(player.Pause());
    EXPECT_FALSE(player.Stop());
    EXPECT_FALSE(player.Seek(1.0));
    player.SetVolume(0.5f);
    player.Update();
    player.LockFrame();
    player.UnlockFrame();
    EXPECT_EQ(player.GetTexture(), nullptr);
    int width = -1, height = -1;
    // Both sizes start at -1, so a call that left them untouched would give a sum of -2 and fail.
    player.GetTextureSize(width, height);
    EXPECT_EQ(width + height, 0);
    EXPECT_TRUE(recorder->Changes().empty());
}

TEST(VideoPlayer, VolumeBecomesHundredthsOfADecibel) {
    // From 1.0 down to 0.1 the values fall on a straight line of 4000 per unit: 0.5 gives -0.5 *
    // 4000 = -2000, or -20 dB. At 0.05 the line would give -3800, but the result is already
    // -10000, DirectShow's silence, as it is for zero and negative volumes.
    const std::pair<float, long> cases[] = {{1.0f, 0},       {0.5f, -2000},  {0.1f, -3600},
                                            {0.05f, -10000}, {0.0f, -10000}, {-1.0f, -10000}};
    for (const auto& [volume, attenuation] : cases)
        EXPECT_EQ(qrVideoPlayer::VolumeToAttenuation(volume), attenuation) << volume;
}

} // namespace
