// Our stand-in for the DirectShow filter graph that plays one video into a VideoRenderer,
// over FFmpeg. It gathers what the player asks of the graph builder, media control,
// media position, media event and basic audio interfaces:
// - build: AddRenderer, then AddSourceFilter (a local file) or AddMemorySource, then
//   RenderStreams, which opens the decoders and tells the renderer the frame size;
// - control: Run, Pause, Stop; a decoder thread starts with the first Run or Pause and
//   lives until the graph is destroyed. It presents each frame at its time on the graph's
//   clock (or at once without one, SetSyncSource(false)); paused, it shows the frame at
//   the current position and waits;
// - position in seconds, events (EC_COMPLETE once per end of stream; the graph then stays
//   running until told to seek or stop, as DirectShow's does), and the volume of the
//   soundtrack in hundredths of a decibel, which is mixed into the shared sound output.
// Only local files and memory are opened: a path with a scheme ("http:", "concat:",
// "file:" ...) is refused, files are read through our own reader so FFmpeg never
// interprets the path, and every nested open a container asks for (playlists, concat
// scripts) is refused. Every call except the streaming is made on the window's thread;
// destroying the graph stops and joins the decoder thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/VideoRenderer.h"
#include "platform/dshow/dshow.h"

namespace dshow {

class FilterGraph {
public:
    FilterGraph();
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    HRESULT AddRenderer(std::shared_ptr<VideoRenderer> renderer);
    // A local file. E_ACCESSDENIED for a path with a scheme, VFW_E_NOT_FOUND when it cannot be read.
    HRESULT AddSourceFilter(const std::string& path);
    HRESULT AddMemorySource(std::vector<std::uint8_t> bytes);
    // Connects the source to the renderer (a video stream is required) and the soundtrack,
    // when there is one and the sound output opens, to the output.
    HRESULT RenderStreams();
    // What went wrong last, in FFmpeg's words (for the log).
    const std::string& GetLastError() const { return lastError_; }

    // IMediaFilter::SetSyncSource: without a clock frames are presented as fast as decoded.
    void SetSyncSource(bool useClock);

    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    HRESULT StopWhenReady() { return Stop(); }
    FilterState GetState() const;

    HRESULT put_CurrentPosition(double seconds);
    HRESULT get_CurrentPosition(double* seconds) const;
    HRESULT get_Duration(double* seconds) const;

    // The next event, waiting at most timeoutMs; E_ABORT when none came.
    HRESULT GetEvent(long* code, long* param1, long* param2, long timeoutMs);

    // IBasicAudio; E_NOTIMPL when the graph has no soundtrack.
    bool HasBasicAudio() const;
    HRESULT put_Volume(long volume);

    // A path that names a protocol or a drive rather than a local file.
    static bool HasScheme(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string lastError_;
};

} // namespace dshow
