// Building the graph with its log lines, the channel's state and its notifications. The state
// flag changes before observers are told, so an observer that closes or restarts the channel
// from inside a notification is not overruled afterwards.
#include "video/qrVideoPlayer.h"

#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrVideoNotifier.h"
#include "platform/dshow/FilterGraph.h"
#include "render/qrDXTexture.h"
#include "video/qrTextureRenderer.h"

namespace {

// Nobody can observe a notifier that does not exist yet; asking first keeps a channel closed
// during shutdown from creating it again.
void Tell(void (qrObserver<qrVideoNotifier>::*slot)(qrVideoPlayer*), qrVideoPlayer* player) {
    if (qrVideoNotifier::Exists()) qrVideoNotifier::Instance()->Notify(slot, player);
}

void LogReason(const std::string& reason) {
    if (!reason.empty()) qrDebug::Instance()->Error("Reason: %s", reason.c_str());
}

} // namespace

// Defined here rather than in the header, where FilterGraph is only declared: the unique_ptr
// member needs the complete type to destroy it.
qrVideoPlayer::qrVideoPlayer() = default;

qrVideoPlayer::~qrVideoPlayer() {
    Close();
}

bool qrVideoPlayer::Load(const std::string& path, bool start) {
    if (SUCCEEDED(Open(path))) {
        loaded_ = true;
        return start ? Run() : true;
    }
    // Open leaves a half-built graph behind on failure, so its error text is copied out before
    // Close destroys the graph.
    const std::string reason = graph_ ? graph_->GetLastError() : std::string();
    qrDebug* log = qrDebug::Instance();
    log->Error("Failed to initialize D3D texture");
    Close();
    log->Error("Failed to load video: %s", path.c_str());
    LogReason(reason);
    return false;
}

// On failure the graph and renderer stay in place for Load to question; another caller has to
// Close the channel itself. Success does not set loaded_, which is Load's part.
HRESULT qrVideoPlayer::Open(const std::string& path) {
    Close();
    qrDebug* log = qrDebug::Instance();
    graph_ = std::make_unique<dshow::FilterGraph>();
    renderer_ = std::make_shared<qrTextureRenderer>();
    // The renderer joins the graph before the streams are rendered, so that they find it there to
    // connect to.
    HRESULT hr = graph_->AddRenderer(renderer_);
    if (FAILED(hr)) {
        log->Error("Could not add renderer filter to graph!");
        return hr;
    }
    hr = graph_->AddSourceFilter(path);
    if (FAILED(hr)) {
        log->Error("Could not add source filter to graph!");
        return hr;
    }
    hr = graph_->RenderStreams();
    if (FAILED(hr)) {
        log->Error("Could not render source output pin!  hr=0x%x", static_cast<unsigned>(hr));
        return hr;
    }
    basicAudio_ = graph_->HasBasicAudio();
    return S_OK;
}

// Also resumes after Pause, and then announces OnVideoStarted again, since Pause itself tells
// observers nothing.
bool qrVideoPlayer::Run() {
    if (!graph_ || playing_ || FAILED(graph_->Run())) return false;
    playing_ = true;
    Tell(&qrObserver<qrVideoNotifier>::OnVideoStarted, this);
    return true;
}

bool qrVideoPlayer::Pause() {
    if (!graph_ || !playing_ || FAILED(graph_->Pause())) return false;
    playing_ = false;
    return true;
}

// A paused channel counts as not playing, so stopping it returns false and sends no
// OnVideoStopped.
bool qrVideoPlayer::Stop() {
    if (!graph_ || !playing_ || FAILED(graph_->StopWhenReady())) return false;
    playing_ = false;
    Tell(&qrObserver<qrVideoNotifier>::OnVideoStopped, this);
    return true;
}

bool qrVideoPlayer::Seek(double seconds) {
    if (!graph_ || !playing_) return false;
    return SUCCEEDED(graph_->put_CurrentPosition(seconds));
}

double qrVideoPlayer::GetPosition() const {
    double seconds = 0.0;
    if (!graph_ || FAILED(graph_->get_CurrentPosition(&seconds))) return 0.0;
    return seconds;
}

long qrVideoPlayer::VolumeToAttenuation(float volume) {
    // Audible volumes map linearly onto 0.64..1, so 1 gives 0 (full volume), 0.5 gives 0.8 and
    // about -2000 (-20 dB), and anything below 0.1 drops straight to -10000.
    const float level = volume < 0.1f ? 0.0f : 0.6f + 0.4f * volume;
    return TruncateToInt(level * 10000.0f) - 10000L;
}

void qrVideoPlayer::SetVolume(float volume) {
    if (!graph_ || !basicAudio_) return;
    graph_->put_Volume(VolumeToAttenuation(volume));
}

// The copy runs for paused channels too, which is how a recreated texture gets its picture back.
// Polling needs playing_, which also guarantees the graph that PollEvents uses unchecked.
void qrVideoPlayer::Update() {
    if (renderer_) renderer_->CopyNewestFrame();
    if (playing_) PollEvents();
}

void qrVideoPlayer::PollEvents() {
    long code = 0, param1 = 0, param2 = 0;
    // The zero timeout keeps the frame loop from waiting. At most one event is taken per call;
    // further ones stay for later frames.
    if (graph_->GetEvent(&code, &param1, &param2, 0) != S_OK) return;
    qrDebug* log = qrDebug::Instance();
    switch (code) {
    case dshow::EC_COMPLETE:
        if (loop_) {
            // The graph is only rewound: playing_ stays true and observers hear nothing of the new
            // round.
            graph_->put_CurrentPosition(0.0);
        } else {
            // Observers get OnVideoStopped first, then OnVideoFinished. Either may close the
            // channel, so graph_ must not be used after this.
            Stop();
            Tell(&qrObserver<qrVideoNotifier>::OnVideoFinished, this);
        }
        break;
    case dshow::EC_STREAM_ERROR_STOPPED:
        log->Error("Unknown error in stream.");
        LogReason(graph_->GetLastError());
        break;
    case dshow::EC_STARVATION:
        log->Error("Stream is not recieving enough data");
        break;
    case dshow::EC_VMR_RECONNECTION_FAILED:
        log->Error("VMR reconnection failed!");
        break;
    default:
        break;
    }
}

void qrVideoPlayer::Close() {
    // Sent first, while the texture still exists for observers to let go of. It is sent on a
    // closed channel as well, so each Open announces it before building.
    Tell(&qrObserver<qrVideoNotifier>::OnVideoClosed, this);
    // Destroying the graph ends its streaming thread: no frame is handed over after this.
    graph_.reset();
    basicAudio_ = false;
    if (renderer_) {
        renderer_->LockFrame();
        renderer_->UnlockFrame();
        renderer_.reset();
    }
    loaded_ = false;
    playing_ = false;
}

void qrVideoPlayer::RecreateTexture() {
    if (renderer_) renderer_->RecreateTexture();
    // Told after the replacement, so an observer calling GetTexture gets the new pointer, or null
    // if creation failed.
    Tell(&qrObserver<qrVideoNotifier>::OnVideoTextureChanged, this);
}

qrDXTexture* qrVideoPlayer::GetTexture() const {
    return renderer_ ? renderer_->GetTexture() : nullptr;
}

void qrVideoPlayer::GetVideoSize(int& width, int& height) const {
    width = renderer_ ? renderer_->GetVideoWidth() : 0;
    height = renderer_ ? renderer_->GetVideoHeight() : 0;
}

// Can exceed the video size: under the power-of-two restriction a 640x480 video gets a 1024x512
// texture, with the picture in its top left corner.
void qrVideoPlayer::GetTextureSize(int& width, int& height) const {
    const qrDXTexture* texture = GetTexture();
    width = texture ? static_cast<int>(texture->GetActualWidth()) : 0;
    height = texture ? static_cast<int>(texture->GetActualHeight()) : 0;
}

void qrVideoPlayer::LockFrame() {
    if (renderer_) renderer_->LockFrame();
}

void qrVideoPlayer::UnlockFrame() {
    if (renderer_) renderer_->UnlockFrame();
}
