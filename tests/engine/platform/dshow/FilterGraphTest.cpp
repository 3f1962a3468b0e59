/*
 * Plays small generated clips through a FilterGraph and checks the frames, events, positions,
 * sound and errors that come out. The fixture writes clip.mkv, and Build joins a renderer and a
 * source before RenderStreams makes the graph ready to run. Frames arrive while the test goes on,
 * so Look takes them from the renderer under its lock. The clip has 25 frames in one second and
 * its green channel tells the frame's number, so a test can name the frame it sees.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "SoundWriter.h"
#include "TestSupport.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/VideoRenderer.h"

namespace {

using test::WaitFor;

using namespace dshow;

// The fields stand in the order of the frame's bytes, because Look fills them by position.
struct Pixel {
    int b, g, r, a;
};

// What the window's thread sees of the newest frame: its top-left and bottom-left pixels.
struct Seen {
    // Counts the frames delivered; 0 means that none has arrived yet.
    std::uint64_t serial = 0;
    Pixel top{}, bottom{};
};

// Holds the renderer's lock throughout, so the serial and the pixels belong to the same frame. The
// pixels are copied out and can be used after the lock is gone.
Seen Look(VideoRenderer& renderer) {
    std::lock_guard<VideoRenderer> lock(renderer);
    Seen seen;
    seen.serial = renderer.GetFrameSerial();
    const std::uint8_t* frame = renderer.GetFrame();
    if (!frame) return seen;
    // The start of the bottom row: for a height of 48, that is 47 pitches below the top.
    const std::uint8_t* last =
        frame + static_cast<std::size_t>(renderer.GetFramePitch()) * (renderer.GetFormat().height - 1);
    seen.top = {frame[0], frame[1], frame[2], frame[3]};
    seen.bottom = {last[0], last[1], last[2], last[3]};
    return seen;
}

// Counts the events that arrive within `milliseconds`.
int CountEvents(FilterGraph& graph, long wanted, int milliseconds) {
    // Events with other codes are fetched as well but not counted. The last wait may run up to 20
    // ms beyond the deadline.
    int count = 0;
    long code, p1, p2;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
        if (graph.GetEvent(&code, &p1, &p2, 20) == S_OK && code == wanted) ++count;
    return count;
}

// Refuses every format, which makes RenderStreams fail at the renderer although the clip itself is
// good.
class RefusingRenderer : public VideoRenderer {
public:
    HRESULT SetMediaType(const VideoFormat&) override { return E_FAIL; }
};

class FilterGraphTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::WriteClip("clip.mkv", {}, &error)) << error;
    }
    // A graph on `path`, built up to the point where it can run.
    std::unique_ptr<FilterGraph> Build(const std::string& path, bool clock = true) {
        // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. The graph
        // is therefore returned even when a step has failed.
        auto graph = std::make_unique<FilterGraph>();
        EXPECT_EQ(graph->AddRenderer(renderer), S_OK);
        EXPECT_EQ(graph->AddSourceFilter(path), S_OK) << graph->GetLastError();
        EXPECT_EQ(graph->RenderStreams(), S_OK) << graph->GetLastError();
        graph->SetSyncSource(clock);
        return graph;
    }
    test::ScopedWorkDir dir;
    // Shared with each graph, so the frames can still be looked at once a graph is gone.
    std::shared_ptr<VideoRenderer> renderer = std::make_shared<VideoRenderer>();
};

TEST_F(FilterGraphTest, FramesArriveAsOpaqueBgraTopRowFirst) {
    auto graph = Build("clip.mkv");
    EXPECT_EQ(renderer->GetFormat().width, 64);
    EXPECT_EQ(renderer->GetFormat().height, 48);
    double duration = 0;
    graph->get_Duration(&duration);
    EXPECT_NEAR(duration, 1.0, 0.05);
    EXPECT_EQ(Look(*renderer).serial, 0u);
    ASSERT_EQ(graph->Run(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Look(*renderer).serial > 0; }));
    const Seen seen = Look(*renderer);
    // The top is mostly red and the bottom mostly blue, so a picture upside down, or one with red
    // and blue swapped, would exchange 200 and 40.
    EXPECT_NEAR(seen.top.r, 200, 4);
    EXPECT_NEAR(seen.top.b, 40, 4);
    EXPECT_NEAR(seen.bottom.r, 40, 4);
    EXPECT_NEAR(seen.bottom.b, 200, 4);
    EXPECT_LT(test::FrameOfGreen(seen.top.g), 20); // at the clip's pace, not all at once
    EXPECT_EQ(seen.top.a, 255);
}

TEST_F(FilterGraphTest, TheEndIsToldOnceAndASeekToZeroPlaysItAgain) {
    auto graph = Build("clip.mkv", false);
    ASSERT_EQ(graph->Run(), S_OK);
    long code = 0, p1, p2;
    ASSERT_EQ(graph->GetEvent(&code, &p1, &p2, 5000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // Frames count from 0, so 24 is the last of the 25.
    EXPECT_EQ(test::FrameOfGreen(Look(*renderer).top.g), 24); // the last frame was shown
    EXPECT_EQ(CountEvents(*graph, EC_COMPLETE, 150), 0);
    // The end does not stop the graph, which is why the seek below plays it again without another
    // Run.
    EXPECT_EQ(graph->GetState(), FilterState::Running);

    // What a looping channel does at the end.
    const std::uint64_t before = Look(*renderer).serial;
    ASSERT_EQ(graph->put_CurrentPosition(0.0), S_OK);
    ASSERT_EQ(graph->GetEvent(&code, &p1, &p2, 5000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // The replay delivers all 25 frames, the first one included.
    EXPECT_EQ(Look(*renderer).serial, before + 25);
}

TEST_F(FilterGraphTest, APausedGraphShowsTheFrameItWasSeekedToAndHoldsIt) {
    auto graph = Build("clip.mkv");
    ASSERT_EQ(graph->Pause(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Look(*renderer).serial == 1; })); // paused from stopped: the first frame
    EXPECT_EQ(test::FrameOfGreen(Look(*renderer).top.g), 0);

    ASSERT_EQ(graph->put_CurrentPosition(0.6), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Look(*renderer).serial == 2; }));
    // At 25 frames a second, 0.6 s is frame 15.
    EXPECT_EQ(test::FrameOfGreen(Look(*renderer).top.g), 15);
    double position = 0;
    graph->get_CurrentPosition(&position);
    EXPECT_DOUBLE_EQ(position, 0.6);
    // Longer than three frames of 40 ms, so a graph that went on playing would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Look(*renderer).serial, 2u);
    graph->get_CurrentPosition(&position);
    EXPECT_DOUBLE_EQ(position, 0.6);

    ASSERT_EQ(graph->Run(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Look(*renderer).serial > 2; }));
    // Running goes on with the frame after the one held, so 15 is not shown again.
    EXPECT_GE(test::FrameOfGreen(Look(*renderer).top.g), 16);
}

TEST_F(FilterGraphTest, PauseFreezesThePositionAndRunGoesOnFromIt) {
    auto graph = Build("clip.mkv");
    ASSERT_EQ(graph->Run(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Look(*renderer).serial >= 5; }));
    ASSERT_EQ(graph->Pause(), S_OK);
    double paused = 0, later = 0;
    graph->get_CurrentPosition(&paused);
    // A frame already past its wait may still land; after that nothing moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Taken after the short rest, so a late frame is already counted. The 200 ms that follow would
    // be five frames if the graph were still running.
    const std::uint64_t serial = Look(*renderer).serial;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    graph->get_CurrentPosition(&later);
    EXPECT_DOUBLE_EQ(later, paused);
    EXPECT_EQ(Look(*renderer).serial, serial);
    ASSERT_EQ(graph->Run(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Look(*renderer).serial > serial; }));
    graph->get_CurrentPosition(&later);
    EXPECT_GT(later, paused);
}

TEST_F(FilterGraphTest, OnlyLocalFilesAreOpened) {
    // URLs, protocol prefixes, a drive letter and the empty name are all refused when the source
    // is added, before anything is rendered.
    for (const char* path :
         {"http://example.com/clip.mkv", "concat:clip.mkv|clip.mkv", "file:clip.mkv", "pipe:0",
          "data:video/x-matroska;base64,AAAA", "C:clip.mkv", "tcp://127.0.0.1:9/x", ""}) {
        SCOPED_TRACE(path);
        FilterGraph graph;
        EXPECT_EQ(graph.AddSourceFilter(path), E_ACCESSDENIED);
        EXPECT_NE(graph.GetLastError().find("only local files"), std::string::npos);
    }
    // A colon after a slash is part of a file name, not the end of a scheme.
    EXPECT_FALSE(FilterGraph::HasScheme("./clip:1.mkv"));
    EXPECT_FALSE(FilterGraph::HasScheme("sub/clip:1.mkv"));

    // A concat script is a local file, but the inputs it names are never opened.
    test::WriteFile("list.mkv", "ffconcat version 1.0\nfile clip.mkv\n");
    FilterGraph graph;
    graph.AddRenderer(renderer);
    ASSERT_EQ(graph.AddSourceFilter("list.mkv"), S_OK);
    EXPECT_TRUE(Failed(graph.RenderStreams()));
    EXPECT_FALSE(graph.GetLastError().empty());
}

TEST_F(FilterGraphTest, FailuresGiveTheRealCause) {
    struct Case {
        const char* path;
        // S_OK where the file can be added and its fault shows only in RenderStreams.
        HRESULT addResult;
        const char* cause;
    };
    std::string error;
    ASSERT_TRUE(test::WriteClip("sound.mkv", {.picture = false}, &error)) << error;
    test::WriteFile("notes.mkv", std::string(4096, 'x'));
    std::filesystem::create_directory("folder.mkv");
    ASSERT_EQ(mkfifo("pipe.mkv", 0600), 0); // opening it must not wait for a writer
    const Case cases[] = {
        {"missing.mkv", VFW_E_NOT_FOUND, "No such file"},
        {"folder.mkv", VFW_E_NOT_FOUND, "not a regular file"},
        {"pipe.mkv", VFW_E_NOT_FOUND, "not a regular file"},
        {"notes.mkv", S_OK, "not a media file"},
        {"sound.mkv", S_OK, "no video stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FilterGraph graph;
        graph.AddRenderer(renderer);
        const HRESULT added = graph.AddSourceFilter(c.path);
        EXPECT_EQ(added, c.addResult);
        if (Succeeded(added)) {
            EXPECT_TRUE(Failed(graph.RenderStreams()));
        }
        EXPECT_NE(graph.GetLastError().find(c.cause), std::string::npos) << graph.GetLastError();
        // A graph whose building failed must not run.
        EXPECT_EQ(graph.Run(), VFW_E_WRONG_STATE);
    }

    FilterGraph refused;
    refused.AddRenderer(std::make_shared<RefusingRenderer>());
    refused.AddSourceFilter("clip.mkv");
    // The renderer's own result is passed on, and the message names the picture size it refused.
    EXPECT_EQ(refused.RenderStreams(), E_FAIL);
    EXPECT_NE(refused.GetLastError().find("64x48"), std::string::npos);
}

TEST_F(FilterGraphTest, PlaysFromMemory) {
    const std::string bytes = test::ReadFile("clip.mkv");
    FilterGraph graph;
    graph.AddRenderer(renderer);
    ASSERT_EQ(graph.AddMemorySource(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), S_OK);
    ASSERT_EQ(graph.RenderStreams(), S_OK) << graph.GetLastError();
    graph.SetSyncSource(false);
    graph.Run();
    long code = 0, p1, p2;
    ASSERT_EQ(graph.GetEvent(&code, &p1, &p2, 5000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(Look(*renderer).serial, 25u);
}

TEST_F(FilterGraphTest, ClosingWhileFramesStreamIsClean) {
    // The window's thread keeps reading frames while graphs come and go around one
    // renderer, as a channel's texture renderer outlives the graphs it is loaded into.
    std::atomic<bool> reading{true};
    // The thread holds its own reference to the renderer but only a reference to `reading`, so it
    // has to be joined before the flag goes out of scope.
    std::thread window([&reading, shared = renderer] {
        while (reading)
            Look(*shared);
    });
    for (int round = 0; round < 12; ++round) {
        auto graph = Build("clip.mkv", round % 2 == 0);
        graph->Run();
        // Waits from 0 to 33 ms, so that the graphs are closed at different points of their
        // playing.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        // Rounds 1, 4, 7 and 10 close the graph right after a seek.
        if (round % 3 == 1) graph->put_CurrentPosition(0.5);
        graph.reset();
    }
    reading = false;
    window.join();
}

// The soundtrack, read back from SDL's disk driver.
int PeakOfSoundtrack(long volume, int round) {
    const std::string out = "sound-" + std::to_string(round) + ".raw";
    {
        // Declared before the graph and so destroyed after it. The block ends both before the
        // recording is read.
        const test::ScopedAudioDriver driver("disk", out);
        FilterGraph graph;
        graph.AddRenderer(std::make_shared<VideoRenderer>());
        graph.AddSourceFilter("short.mkv");
        EXPECT_EQ(graph.RenderStreams(), S_OK) << graph.GetLastError();
        EXPECT_TRUE(graph.HasBasicAudio());
        EXPECT_EQ(graph.put_Volume(volume), S_OK);
        graph.Run();
        long code = 0, p1, p2;
        EXPECT_EQ(graph.GetEvent(&code, &p1, &p2, 5000), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the last samples reach the driver
    }
    const test::MixedSound mixed = test::ReadMixedSound(out);
    return std::max(mixed.peakLeft, mixed.peakRight);
}

TEST_F(FilterGraphTest, TheSoundtrackIsMixedAtItsVolume) {
    std::string error;
    ASSERT_TRUE(test::WriteClip("short.mkv", {.frames = 8}, &error)) << error;
    EXPECT_NEAR(PeakOfSoundtrack(kVolumeFull, 0), 8000, 80);
    // Volume is in hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, which turns the peak
    // of 8000 into 800.
    EXPECT_NEAR(PeakOfSoundtrack(-2000, 1), 800, 10); // -20 dB
    EXPECT_EQ(PeakOfSoundtrack(kVolumeSilent, 2), 0);

    std::string silentError;
    ASSERT_TRUE(test::WriteClip("mute.mkv", {.sound = false}, &silentError)) << silentError;
    auto graph = Build("mute.mkv");
    EXPECT_FALSE(graph->HasBasicAudio());
    // Without a soundtrack there is no volume to set, and the call says so instead of succeeding.
    EXPECT_EQ(graph->put_Volume(0), E_NOTIMPL);
}

} // namespace
