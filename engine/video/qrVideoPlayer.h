// One video channel: a media graph (dshow::FilterGraph: a local file, decoded on the graph's
// own thread) that ends in a qrTextureRenderer, so the video plays into a texture that video
// images draw. The frame loop calls Update every frame: it copies the newest frame into the
// texture and reads the graph's events (a looping video rewinds at its end, another stops and
// finishes). State changes are announced through qrVideoNotifier. Every call is made on the
// window's thread.
#pragma once

#include <memory>
#include <string>

#include "platform/d3d9/d3d9.h"

namespace dshow {
class FilterGraph;
}
class qrDXTexture;
class qrTextureRenderer;

class qrVideoPlayer {
public:
    qrVideoPlayer();
    virtual ~qrVideoPlayer();
    qrVideoPlayer(const qrVideoPlayer&) = delete;
    qrVideoPlayer& operator=(const qrVideoPlayer&) = delete;

    // Opens the video at `path` (UTF-8, a local file) and, with start, runs it (the result is
    // then Run's). A failure logs its cause and leaves the channel closed.
    bool Load(const std::string& path, bool start);
    // Builds the graph for `path`; the graph is left stopped.
    HRESULT Open(const std::string& path);
    // Each answers false on a closed channel and when there is nothing to do.
    bool Run();
    bool Pause();
    bool Stop();
    bool Seek(double seconds);
    // Seconds into the loaded video; 0 without one.
    double GetPosition() const;
    // 0..1; below 0.1 is silence. Nothing happens when the video has no sound.
    void SetVolume(float volume);
    void Update();
    void Close();
    // After a device reset: a new texture for the video (the channel should be paused).
    void RecreateTexture();

    // The texture the video plays into, null when closed. Draw it between LockFrame and
    // UnlockFrame: the renderer replaces it under that lock.
    qrDXTexture* GetTexture() const;
    void GetVideoSize(int& width, int& height) const;
    void GetTextureSize(int& width, int& height) const;
    void LockFrame();
    void UnlockFrame();

    bool IsLoaded() const { return loaded_; }
    bool IsPlaying() const { return playing_; }
    // Looping videos start again from 0 at their end; on by default.
    bool GetLoop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool HasBasicAudio() const { return basicAudio_; }

    // The graph's volume, in hundredths of a decibel, for a volume of 0..1.
    static long VolumeToAttenuation(float volume);

private:
    void PollEvents();

    std::unique_ptr<dshow::FilterGraph> graph_;
    std::shared_ptr<qrTextureRenderer> renderer_;
    bool basicAudio_ = false;
    bool loaded_ = false;
    bool playing_ = false;
    bool loop_ = true;
};
