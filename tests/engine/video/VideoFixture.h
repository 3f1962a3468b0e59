// What the video channel tests share: a device on an offscreen context, clips written in the
// scratch folder, a recorder of the video notifications, and helpers that run the frame loop's
// part (Update) until something holds and read back the channel's texture.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ClipWriter.h"
#include "GraphicsFixture.h"
#include "TestSupport.h"
#include "core/qrVideoNotifier.h"
#include "render/qrDXTexture.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

namespace test {

// Every notification as "<slot> <channel>", the channel found through the bank (or "x" for a
// player outside it), and the update pass it came in.
class VideoRecorder : public qrObserver<qrVideoNotifier> {
public:
    VideoRecorder() { qrVideoNotifier::Instance()->AddObserver(this); }
    ~VideoRecorder() override {
        if (qrVideoNotifier::Exists()) qrVideoNotifier::Instance()->RemoveObserver(this);
    }
    void OnVideoClosed(qrVideoPlayer* p) override { Add("closed", p); }
    void OnVideoStarted(qrVideoPlayer* p) override { Add("started", p); }
    void OnVideoStopped(qrVideoPlayer* p) override { Add("stopped", p); }
    void OnVideoTextureChanged(qrVideoPlayer* p) override { Add("texture", p); }
    void OnVideoFinished(qrVideoPlayer* p) override { Add("finished", p); }

    // Events other than "closed" (which every load sends first).
    std::vector<std::string> Changes() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind("closed", 0) != 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> events;
    std::vector<int> passes;
    int pass = 0;

private:
    void Add(const char* what, qrVideoPlayer* player) {
        std::string channel = "x";
        for (unsigned i = 0; i < qrVideoPlayerBank::kChannelCount; ++i)
            if (qrVideoPlayerBank::Exists() && qrVideoPlayerBank::Instance()->GetChannel(i) == player)
                channel = std::to_string(i);
        events.push_back(std::string(what) + " " + channel);
        passes.push_back(pass);
    }
};

struct Sample {
    bool ok = false;
    std::uint32_t top = 0;    // top-left texel
    std::uint32_t bottom = 0; // bottom-left texel of the picture
    int Frame() const { return FrameOfGreen(static_cast<int>((top >> 8) & 0xFF)); }
    bool Black() const { return (top & 0xFFFFFF) == 0 && (bottom & 0xFFFFFF) == 0; }
};

inline int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// The channel's texture as a video image would see it, under the frame lock.
inline Sample Look(qrVideoPlayer& player) {
    Sample sample;
    player.LockFrame();
    qrDXTexture* texture = player.GetTexture();
    IDirect3DSurface9* surface = nullptr;
    if (texture && texture->GetTexture() && SUCCEEDED(texture->GetTexture()->GetSurfaceLevel(0, &surface))) {
        Pixels pixels;
        int width = 0, height = 0;
        player.GetVideoSize(width, height);
        if (ReadPixels(surface, pixels) && height > 0) {
            sample.ok = true;
            sample.top = pixels.At(0, 0);
            sample.bottom = pixels.At(0, static_cast<unsigned>(height - 1));
        }
        surface->Release();
    }
    player.UnlockFrame();
    return sample;
}

class VideoTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.Ok());
        std::string error;
        ASSERT_TRUE(WriteClip("clip.mkv", {.sound = false}, &error)) << error;               // 1 s
        ASSERT_TRUE(WriteClip("short.mkv", {.frames = 8, .sound = false}, &error)) << error; // 0.32 s
    }
    void TearDown() override {
        qrVideoPlayerBank::Destroy();
        recorder.reset();
        qrVideoNotifier::Destroy();
    }

    // Runs `update` (one frame-loop pass) every 2 ms until `done` holds or time runs out.
    bool Pump(const std::function<void()>& update, const std::function<bool()>& done,
              int milliseconds = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            ++recorder->pass;
            update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool Pump(qrVideoPlayer& player, const std::function<bool()>& done, int milliseconds = 5000) {
        return Pump([&player] { player.Update(); }, done, milliseconds);
    }
    // Updates for a while whatever happens.
    void PumpFor(const std::function<void()>& update, int milliseconds) {
        Pump(
            update, [] { return false; }, milliseconds);
    }

    ScopedWorkDir dir;
    ScopedDevice device;
    std::unique_ptr<VideoRecorder> recorder = std::make_unique<VideoRecorder>();
};

} // namespace test
