// The media graph over FFmpeg: our own byte reader (file or memory) under libavformat, a
// video decoder converting to BGRA with libswscale into the renderer's back buffer, and an
// optional soundtrack resampled with libswresample into a ring that the sound output's
// audio thread mixes. One decoder thread per graph; the window's thread only changes the
// shared state under `mutex` and wakes it.
#include "platform/dshow/FilterGraph.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "core/ContentFile.h"
#include "platform/ffmpeg/ByteSource.h"
#include "platform/ffmpeg/MediaInput.h"
#include "platform/sdl/SoundOutput.h"

namespace dshow {

namespace {

using Clock = std::chrono::steady_clock;

// Frames beyond this size on either side are refused: the buffers are outside input.
constexpr int kMaxFrameSide = 8192;
constexpr int kIoBufferSize = 64 * 1024;
// Sound decoded ahead of the speakers; more is dropped rather than holding the pictures back.
constexpr std::size_t kSoundtrackFrames = sdl::SoundOutput::kFrequency * 2;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The video's sound between the decoder thread and the audio thread.
class Soundtrack : public sdl::SoundSource {
public:
    // The ring holds interleaved left and right samples, two per frame. `read_` and `count_` count
    // whole frames, so an index is doubled only when it reaches into the ring.
    Soundtrack() : ring_(kSoundtrackFrames * 2) {}

    // Adds the sound to what `samples` already holds, since other sources may have mixed there
    // first. When fewer frames are waiting than asked for, the rest of the block is left as it
    // was. Frames leave the ring only while running, so a pause keeps them for later.
    void MixInto(std::int16_t* samples, int frames) override {
        if (!running_.load(std::memory_order_acquire)) return;
        const float gain = gain_.load(std::memory_order_relaxed);
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t count = std::min(static_cast<std::size_t>(frames), count_);
        for (std::size_t i = 0; i < count; ++i) {
            // Wraps in frames before doubling: with `read_` on the last frame, i = 1 gives frame 0
            // and so sample 0, never half a frame.
            const std::size_t at = ((read_ + i) % kSoundtrackFrames) * 2;
            for (int c = 0; c < 2; ++c) {
                // Summed in `long` and then clamped, because two loud sounds can pass the 16-bit
                // range: 30000 plus 10000 at gain 0.5 makes 35000, stored as 32767 rather than
                // wrapping to a negative value.
                const long mixed = samples[i * 2 + c] + std::lrintf(ring_[at + c] * gain);
                samples[i * 2 + c] = static_cast<std::int16_t>(std::clamp(mixed, -32768L, 32767L));
            }
        }
        read_ = (read_ + count) % kSoundtrackFrames;
        count_ -= count;
    }

    // Never waits for room: frames that do not fit are lost from the end of the block, and the
    // ones already queued stay.
    void Push(const std::int16_t* samples, std::size_t frames) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t count = std::min(frames, kSoundtrackFrames - count_);
        for (std::size_t i = 0; i < count; ++i) {
            // `read_ + count_` is the first free frame. `count_` is raised only after the copy,
            // and the lock keeps the audio thread from seeing a half-written block.
            const std::size_t at = ((read_ + count_ + i) % kSoundtrackFrames) * 2;
            ring_[at] = samples[i * 2];
            ring_[at + 1] = samples[i * 2 + 1];
        }
        count_ += count;
    }

    // Used after a seek so that sound from the old position is not heard at the new one. Resetting
    // the indices is enough, as samples outside them are never read.
    void Clear() {
        const std::lock_guard<std::mutex> lock(mutex_);
        read_ = 0;
        count_ = 0;
    }

    void SetRunning(bool running) { running_.store(running, std::memory_order_release); }
    void SetGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::vector<std::int16_t> ring_;
    std::size_t read_ = 0;
    std::size_t count_ = 0;
    // Starts false, so the source stays silent between being added to the sound output and the
    // first Run.
    std::atomic<bool> running_{false};
    std::atomic<float> gain_{1.0f};
};

struct Event {
    long code;
    long param1;
    long param2;
};

} // namespace

// What Open fills in needs no lock: ChangeState refuses to work until `rendered` is set, so the
// decoder thread cannot exist before then. Once it runs, the codecs, packet, frame and converters
// are its own until the destructor has joined it.
struct FilterGraph::Impl {
    ~Impl();

    HRESULT Open(std::string* error);
    void OpenSoundtrack(const AVCodec* codec);
    // Methods ending in `Locked` expect the caller to hold `mutex`. They do not take it
    // themselves, and it is not recursive.
    double PositionLocked() const;
    void StartThreadLocked();
    HRESULT ChangeState(FilterState target);
    void PostLocked(long code, long param1);

    // Decoder thread.
    void Loop();
    void Step();
    bool DecodeVideo(const AVPacket* packet);
    void DecodeAudio(const AVPacket* packet);
    bool PresentVideo(const AVFrame* frame);
    void Convert(const AVFrame* frame);
    bool WaitUntilDue(double position, bool cueing);
    void Seek(double seconds);
    void FailStream(int code);

    std::shared_ptr<VideoRenderer> renderer;
    // Declared before `input`, so it is destroyed after the input that was opened on it.
    std::unique_ptr<ffmpeg::ByteSource> source;
    std::string probeName; // the file's name as a hint for the container probe; empty for memory
    ffmpeg::MediaInput input;
    AVFormatContext* format = nullptr; // input's, once open
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    SwsContext* scaler = nullptr;
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
    int scalerWidth = 0;
    int scalerHeight = 0;
    // The colour settings last given to `scaler`; -1 means none yet, which forces them to be set
    // before the next conversion.
    int scalerColorspace = -1;
    int scalerRange = -1;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    VideoFormat videoFormat;
    // The container's first timestamp in seconds. It is subtracted from frame times and added back
    // when seeking, so that positions seen outside begin at 0.
    double startSeconds = 0.0;
    double duration = 0.0;
    // 0.04 s, 25 pictures a second, stands when the stream gives no usable rate.
    double frameDuration = 0.04;
    bool rendered = false;
    std::unique_ptr<Soundtrack> soundtrack;
    // True while this graph has an unmatched SoundOutput::Open, so that Close is called exactly
    // once for it.
    bool outputOpen = false;

    // Decoder thread only.
    double videoDropUntil = -1.0;
    // The target of the last seek while frames before it are still being dropped; negative when
    // nothing is dropped. Picture and sound reach the target separately, so each has its own.
    double audioDropUntil = -1.0;
    // When the last shown picture ends. It serves as the time of a picture without a timestamp,
    // and as the moment to wait for before reporting the end.
    double videoEnd = 0.0;
    std::vector<std::int16_t> soundBuffer;

    // Shared, under `mutex`.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable eventPosted;
    FilterState state = FilterState::Stopped;
    bool quit = false;
    std::optional<double> pendingSeek;
    bool needCue = true; // paused: present the next frame, then wait
    // Keeps the decoder thread asleep after the end or a read error, until a seek clears it.
    bool endOfStream = false;
    bool useClock = true;
    // The position at the moment `runningSince` while the graph runs, and the frozen position
    // otherwise.
    double basePosition = 0.0;
    Clock::time_point runningSince;
    double lastPresented = 0.0;
    std::deque<Event> events;
    std::string streamError;
    std::thread thread;
};

FilterGraph::Impl::~Impl() {
    {
        // `quit` is set under the lock so that the decoder thread cannot test it, miss the change
        // and then sleep through the notification.
        const std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_all();
    // The thread must be gone before anything below is freed, as it uses the decoders and
    // converters without a lock. Likewise the soundtrack leaves the sound output before it is
    // destroyed with the other members.
    if (thread.joinable()) thread.join();
    if (soundtrack) sdl::SoundOutput::RemoveSource(soundtrack.get());
    if (outputOpen) sdl::SoundOutput::Close();
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_packet_free(&packet);
    av_frame_free(&frame);
}

// On failure this returns with whatever was already allocated still in place; RenderStreams then
// discards the whole Impl, whose destructor accepts the parts that are still null.
HRESULT FilterGraph::Impl::Open(std::string* error) {
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    // A failed allocation is turned into ENOMEM so that it shares one branch with the same error
    // from opening the input.
    int rc = packet && frame ? input.Open(*source, probeName.c_str(), kIoBufferSize) : AVERROR(ENOMEM);
    if (rc == AVERROR(ENOMEM)) {
        *error = "out of memory";
        return E_FAIL;
    }
    if (rc < 0) {
        *error = "not a media file FFmpeg can read (" + AvError(rc) + ")";
        return VFW_E_INVALID_FILE_FORMAT;
    }
    format = input.Format();
    // Reads some packets ahead to learn what the header leaves out, such as the picture size or
    // frame rate in some containers.
    rc = avformat_find_stream_info(format, nullptr);
    if (rc < 0) {
        *error = "cannot read the streams (" + AvError(rc) + ")";
        return VFW_E_INVALID_FILE_FORMAT;
    }
    const AVCodec* videoCodec = nullptr;
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (videoIndex < 0) {
        *error = "no video stream that can be decoded (" + AvError(videoIndex) + ")";
        return VFW_E_CANNOT_RENDER;
    }
    AVStream* stream = format->streams[videoIndex];
    video = avcodec_alloc_context3(videoCodec);
    if (!video || (rc = avcodec_parameters_to_context(video, stream->codecpar)) < 0) {
        *error = "cannot set up the video decoder (" + AvError(rc) + ")";
        return VFW_E_CANNOT_RENDER;
    }
    video->thread_count = 0; // as many as the machine has
    if ((rc = avcodec_open2(video, videoCodec, nullptr)) < 0) {
        *error = std::string("cannot open the ") + videoCodec->name + " decoder (" + AvError(rc) + ")";
        return VFW_E_CANNOT_RENDER;
    }
    if (video->width <= 0 || video->height <= 0 || video->width > kMaxFrameSide ||
        video->height > kMaxFrameSide) {
        *error =
            "unsupported picture size " + std::to_string(video->width) + "x" + std::to_string(video->height);
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The size is fixed here for the whole film, because the renderer is set up with it once.
    // Convert scales later frames of another size to fit.
    videoFormat = {video->width, video->height};
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    // The length of a picture is the inverse of the rate: 25/1 gives 0.04 s, 30000/1001 about
    // 0.0334 s. Both parts are checked first because an unknown rate comes as zero.
    if (rate.num > 0 && rate.den > 0) frameDuration = av_q2d(av_inv_q(rate));
    // Container times are in units of AV_TIME_BASE, a millionth of a second: 1400000 becomes 1.4
    // s.
    startSeconds = format->start_time != AV_NOPTS_VALUE ? format->start_time / double(AV_TIME_BASE) : 0.0;
    // The container's length is preferred, then the video stream's in its own time base. With
    // neither, `duration` stays 0, which PositionLocked takes as no upper limit.
    if (format->duration != AV_NOPTS_VALUE)
        duration = format->duration / double(AV_TIME_BASE);
    else if (stream->duration != AV_NOPTS_VALUE)
        duration = stream->duration * av_q2d(stream->time_base);

    const AVCodec* audioCodec = nullptr;
    // Passing the video stream as the related one prefers sound from the same programme when a
    // file holds several.
    audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, &audioCodec, 0);
    if (audioIndex >= 0) OpenSoundtrack(audioCodec);
    // Runs after OpenSoundtrack, which sets `audioIndex` to -1 when it fails, so that the unusable
    // sound stream is skipped by the reader as well.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    return S_OK;
}

// A failure in here is not an error of the graph: the film plays without sound, and HasBasicAudio
// then answers false.
void FilterGraph::Impl::OpenSoundtrack(const AVCodec* codec) {
    // Can be called at any step, since both free functions accept a pointer that is still null and
    // `outputOpen` tells whether there is an output to close.
    auto give_up = [this] {
        avcodec_free_context(&audio);
        swr_free(&resampler);
        if (outputOpen) sdl::SoundOutput::Close();
        outputOpen = false;
        audioIndex = -1;
    };
    if (!sdl::SoundOutput::Open(nullptr)) return give_up();
    outputOpen = true;
    audio = avcodec_alloc_context3(codec);
    if (!audio || avcodec_parameters_to_context(audio, format->streams[audioIndex]->codecpar) < 0 ||
        avcodec_open2(audio, codec, nullptr) < 0 || audio->sample_rate <= 0)
        return give_up();
    AVChannelLayout in{};
    // Some files give only a number of channels. The default layout for that number is assumed,
    // such as stereo for two, because the resampler needs to know which channel is which.
    if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, audio->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &audio->ch_layout);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int rc = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, sdl::SoundOutput::kFrequency, &in,
                                       audio->sample_fmt, audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (rc < 0 || swr_init(resampler) < 0) return give_up();
    soundtrack = std::make_unique<Soundtrack>();
    // From here the audio thread may call MixInto, so the soundtrack has to be complete before it
    // is added.
    sdl::SoundOutput::AddSource(soundtrack.get());
}

// With the clock, base plus the time since `runningSince`: base 10 and 2.5 s of running give 12.5,
// or 12 if the film lasts 12. Without it, the time of the last picture shown.
double FilterGraph::Impl::PositionLocked() const {
    double position = basePosition;
    if (!useClock)
        position = lastPresented;
    else if (state == FilterState::Running)
        position += std::chrono::duration<double>(Clock::now() - runningSince).count();
    if (duration > 0.0) position = std::min(position, duration);
    return std::max(position, 0.0);
}

void FilterGraph::Impl::StartThreadLocked() {
    // The thread stays joinable until the destructor joins it, so it is started at most once. The
    // new thread first waits for the mutex the caller holds.
    if (!thread.joinable()) thread = std::thread(&Impl::Loop, this);
}

// The clock runs from now when the graph starts running; leaving Running freezes the
// position reached. The decoder thread starts with the first Run or Pause.
HRESULT FilterGraph::Impl::ChangeState(FilterState target) {
    if (!rendered) return VFW_E_WRONG_STATE;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (target == FilterState::Running) {
            if (state == FilterState::Running) return S_OK;
            runningSince = Clock::now();
        } else {
            // Has to come before `state` changes: PositionLocked adds the elapsed time only while
            // the state is still Running. Stopping freezes the position in the same way and does
            // not rewind.
            basePosition = PositionLocked();
        }
        state = target;
        if (soundtrack) soundtrack->SetRunning(target == FilterState::Running);
        if (target != FilterState::Stopped) StartThreadLocked();
    }
    wake.notify_all();
    return S_OK;
}

void FilterGraph::Impl::PostLocked(long code, long param1) {
    events.push_back({code, param1, 0});
    eventPosted.notify_all();
}

void FilterGraph::Impl::Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // Running needs frames until the end; paused needs them only until one picture has been
        // shown. A seek is carried out in any state, even stopped or after the end.
        wake.wait(lock, [this] {
            const bool wanted = state == FilterState::Running || (state == FilterState::Paused && needCue);
            return quit || pendingSeek || (wanted && !endOfStream);
        });
        if (quit) return;
        if (pendingSeek) {
            const double target = *pendingSeek;
            // Cleared before the lock is released, so that a newer request arriving during Seek is
            // kept and handled on the next round.
            pendingSeek.reset();
            lock.unlock();
            Seek(target);
            lock.lock();
            endOfStream = false;
            // Makes a paused graph show the picture at the new position.
            needCue = true;
            continue;
        }
        // Step takes the mutex itself and may wait a long time for a picture's moment, so the lock
        // cannot be held across it.
        lock.unlock();
        Step();
        lock.lock();
    }
}

void FilterGraph::Impl::Step() {
    const int rc = av_read_frame(format, packet);
    if (rc == AVERROR_EOF) {
        // Drain the decoders, then wait for the last picture's time before telling.
        if (!DecodeVideo(nullptr)) return;
        if (audio) DecodeAudio(nullptr);
        // Not cueing, so a graph paused after its last picture does not report the end until it
        // runs again and the clock gets there.
        if (!WaitUntilDue(videoEnd, false)) return;
        const std::lock_guard<std::mutex> lock(mutex);
        // A seek may arrive after WaitUntilDue has let go of the mutex; without this second look
        // the film would be reported as finished just as it jumps elsewhere.
        if (pendingSeek || quit) return;
        endOfStream = true;
        PostLocked(EC_COMPLETE, 0);
        return;
    }
    if (rc < 0) return FailStream(rc);
    if (packet->stream_index == videoIndex)
        DecodeVideo(packet);
    else if (packet->stream_index == audioIndex && audio)
        DecodeAudio(packet);
    // Done also when the pictures were interrupted, because av_read_frame hands over a reference
    // that has to be released each time.
    av_packet_unref(packet);
}

// False when a seek, a stop of the thread or the end interrupted the frames.
bool FilterGraph::Impl::DecodeVideo(const AVPacket* input) {
    // A damaged packet is skipped; the decoder carries on with the next one.
    if (avcodec_send_packet(video, input) < 0 && input) return true;
    // One packet may yield no frame or several, so frames are taken until the decoder asks for
    // more input (EAGAIN) or, when draining, has given its last (EOF).
    for (;;) {
        const int rc = avcodec_receive_frame(video, frame);
        if (rc < 0) return rc == AVERROR(EAGAIN) || (input == nullptr && rc == AVERROR_EOF);
        const bool going = PresentVideo(frame);
        av_frame_unref(frame);
        if (!going) return false;
    }
}

bool FilterGraph::Impl::PresentVideo(const AVFrame* picture) {
    const AVRational base = format->streams[videoIndex]->time_base;
    double at = videoEnd;
    if (picture->best_effort_timestamp != AV_NOPTS_VALUE)
        at = picture->best_effort_timestamp * av_q2d(base) - startSeconds;
    // After a seek the decoder starts from an earlier key frame, and frames before the target are
    // decoded but not shown. Half a frame of tolerance absorbs rounding: with 0.04 s frames and a
    // target of 2.00, the one at 1.96 is dropped (1.98 < 2.00) and one at 1.99 is shown.
    if (videoDropUntil >= 0.0 && at + frameDuration / 2 < videoDropUntil) return true;
    videoDropUntil = -1.0;
    // Waiting comes before converting, so a picture that a seek makes useless is never drawn into
    // the renderer's buffer.
    if (!WaitUntilDue(at, true)) return false;
    Convert(picture);
    renderer->DeliverFrame();
    videoEnd = at + frameDuration;
    const std::lock_guard<std::mutex> lock(mutex);
    lastPresented = at;
    needCue = false;
    return true;
}

// The converter is made for the first frame and again only when the frames change size or
// pixel format. FFmpeg's own cache of converters compares the settings a converter ends up
// with, not the ones asked for; for full-range, 4:4:4 and RGB frames they differ, so it would
// make a new converter for every frame, as costly as converting one, without the colours set.
void FilterGraph::Impl::Convert(const AVFrame* picture) {
    const auto pixels = static_cast<AVPixelFormat>(picture->format);
    if (!scaler || pixels != scalerFormat || picture->width != scalerWidth ||
        picture->height != scalerHeight) {
        sws_freeContext(scaler);
        scaler = sws_getContext(picture->width, picture->height, pixels, videoFormat.width,
                                videoFormat.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        scalerFormat = pixels;
        scalerWidth = picture->width;
        scalerHeight = picture->height;
        scalerColorspace = -1;
        scalerRange = -1;
    }
    if (!scaler) return;
    // Only frames marked as full range are read as such; unmarked ones count as limited range, the
    // usual one for video.
    const int range = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    const int space = picture->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : picture->colorspace;
    if (space != scalerColorspace || range != scalerRange) {
        // The output is full-range BGRA. Brightness 0 leaves the level alone, and contrast and
        // saturation are 16.16 fixed point, where 1 << 16 is 1.0, so nothing is adjusted.
        sws_setColorspaceDetails(scaler, sws_getCoefficients(space), range,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        scalerColorspace = space;
        scalerRange = range;
    }
    std::uint8_t* target[4] = {renderer->BeginFrame(), nullptr, nullptr, nullptr};
    int pitch[4] = {renderer->GetFramePitch(), 0, 0, 0};
    sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, target, pitch);
    // The texture is opaque whatever the source carries.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(pixels);
    if (descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA)) {
        const std::size_t bytes =
            static_cast<std::size_t>(pitch[0]) * static_cast<std::size_t>(videoFormat.height);
        // Alpha is the fourth byte of a BGRA pixel, so the loop writes bytes 3, 7, 11 and on. It
        // runs across the row ends without restarting, which keeps it on alpha only while the
        // pitch is a multiple of four.
        for (std::size_t i = 3; i < bytes; i += 4)
            target[0][i] = 0xFF;
    }
}

// Sound is not held back until it is due: it goes into the ring as soon as it is decoded, and the
// audio thread takes it out at the speakers' pace. It can share `frame` with the pictures because
// both are decoded on one thread and release it after use.
void FilterGraph::Impl::DecodeAudio(const AVPacket* input) {
    if (avcodec_send_packet(audio, input) < 0 && input) return;
    const AVRational base = format->streams[audioIndex]->time_base;
    while (avcodec_receive_frame(audio, frame) >= 0) {
        const double at = frame->best_effort_timestamp != AV_NOPTS_VALUE
                              ? frame->best_effort_timestamp * av_q2d(base) - startSeconds
                              : audioDropUntil;
        const double end = at + frame->nb_samples / double(audio->sample_rate);
        // A frame is kept whole if any of it lies past the target: for a seek to 5.0, 1024 samples
        // at 48000 Hz starting at 4.99 end at about 5.011 and are played. A frame without a
        // timestamp counts as starting at the target.
        if (audioDropUntil < 0.0 || end > audioDropUntil) {
            audioDropUntil = -1.0;
            // An upper bound in frames that includes what the resampler still holds from earlier
            // calls; the buffer needs twice as many samples for two channels.
            const int room = swr_get_out_samples(resampler, frame->nb_samples);
            soundBuffer.resize(static_cast<std::size_t>(std::max(room, 0)) * 2);
            std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(soundBuffer.data())};
            const int made =
                swr_convert(resampler, out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                            frame->nb_samples);
            if (made > 0) soundtrack->Push(soundBuffer.data(), static_cast<std::size_t>(made));
        }
        av_frame_unref(frame);
    }
}

// Waits until `position` is due on the graph's clock. A paused graph that still owes a
// picture (cueing) shows it at once. False when a seek or the end of the thread interrupts.
bool FilterGraph::Impl::WaitUntilDue(double position, bool cueing) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // Checked first on each round, so that a seek or the destructor gets the thread back
        // whatever the state is.
        if (quit || pendingSeek) return false;
        if (state == FilterState::Running) {
            if (!useClock) return true;
            // Worked out anew after each wake-up, since a pause or a change of clock moves both
            // values. With base 10, a picture at 10.5 is due 0.5 s after `runningSince`.
            const auto due = runningSince + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(position - basePosition));
            // A late picture passes at once and is still shown; none is skipped to catch up.
            if (Clock::now() >= due) return true;
            wake.wait_until(lock, due);
        } else if (cueing && needCue && state == FilterState::Paused) {
            return true;
        } else {
            // Paused with its picture already shown, or stopped: there is no time to wait for, so
            // it sleeps until something notifies `wake`.
            wake.wait(lock);
        }
    }
}

// Runs on the decoder thread without the mutex, as only that thread touches the format and the
// decoders while the graph is alive.
void FilterGraph::Impl::Seek(double seconds) {
    // Stream -1 means the time is in AV_TIME_BASE units: 5 s with a start of 1.4 s gives 6400000.
    // The backward flag lands at or before the target, and the drop limits set below discard what
    // lies between.
    const auto target = static_cast<std::int64_t>((seconds + startSeconds) * AV_TIME_BASE);
    if (av_seek_frame(format, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(format, -1, INT64_MIN, target, target, 0);
    // Frames after the jump must not be decoded against pictures from before it. The flush also
    // lets a decoder that was drained at the end accept packets again.
    avcodec_flush_buffers(video);
    if (audio) {
        avcodec_flush_buffers(audio);
        swr_init(resampler); // drops what it held back
        soundtrack->Clear();
    }
    videoDropUntil = seconds;
    audioDropUntil = seconds;
    videoEnd = seconds;
}

void FilterGraph::Impl::FailStream(int code) {
    const std::lock_guard<std::mutex> lock(mutex);
    // Kept here under the mutex rather than put in `lastError_`, which the window's thread uses;
    // GetEvent copies it across when it hands out the event.
    streamError = "reading the stream failed (" + AvError(code) + ")";
    endOfStream = true;
    PostLocked(EC_STREAM_ERROR_STOPPED, code);
}

FilterGraph::FilterGraph() : impl_(std::make_unique<Impl>()) {}

// Defaulted here because destroying the unique_ptr needs the complete Impl, which only this source
// file defines.
FilterGraph::~FilterGraph() = default;

HRESULT FilterGraph::AddRenderer(std::shared_ptr<VideoRenderer> renderer) {
    if (!renderer) return E_POINTER;
    if (impl_->renderer) return VFW_E_WRONG_STATE;
    impl_->renderer = std::move(renderer);
    return S_OK;
}

bool FilterGraph::HasScheme(const std::string& path) {
    const std::size_t colon = path.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(path[0])))
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

HRESULT FilterGraph::AddSourceFilter(const std::string& path) {
    if (impl_->source) return VFW_E_WRONG_STATE;
    if (path.empty() || HasScheme(path)) {
        lastError_ = "only local files are played, not '" + path + "'";
        return E_ACCESSDENIED;
    }
    // A named pipe or a device is refused before it can block the player or stream without end.
    ContentFile opened;
    std::string why;
    if (!opened.Open(path, why)) {
        lastError_ = "cannot open '" + path + "' (" + why + ")";
        return VFW_E_NOT_FOUND;
    }
    // Taken before ReleaseAsStream gives the open file away.
    const auto size = static_cast<std::int64_t>(opened.Size());
    std::FILE* file = opened.ReleaseAsStream();
    if (!file) {
        lastError_ = "cannot open '" + path + "' (" + std::strerror(errno) + ")";
        return VFW_E_NOT_FOUND;
    }
    impl_->source = ffmpeg::ByteSource::FromFile(file, size);
    impl_->probeName = path;
    return S_OK;
}

HRESULT FilterGraph::AddMemorySource(std::vector<std::uint8_t> bytes) {
    if (impl_->source) return VFW_E_WRONG_STATE;
    if (bytes.empty()) {
        lastError_ = "the media block is empty";
        return E_INVALIDARG;
    }
    impl_->source = ffmpeg::ByteSource::FromBytes(std::move(bytes));
    return S_OK;
}

// Calling it again after success does nothing. Run, Pause, Stop and the position calls answer
// VFW_E_WRONG_STATE until it has succeeded.
HRESULT FilterGraph::RenderStreams() {
    Impl& graph = *impl_;
    if (graph.rendered) return S_OK;
    if (!graph.renderer || !graph.source) {
        lastError_ = "the graph needs a renderer and a source first";
        return E_UNEXPECTED;
    }
    std::string error;
    HRESULT hr = graph.Open(&error);
    if (Succeeded(hr)) {
        hr = graph.renderer->SetMediaType(graph.videoFormat);
        if (Failed(hr))
            error = "the renderer refused frames of " + std::to_string(graph.videoFormat.width) + "x" +
                    std::to_string(graph.videoFormat.height);
    }
    if (Failed(hr)) {
        lastError_ = error;
        // Nothing half-built stays behind: a later attempt starts from a fresh graph.
        auto renderer = std::move(graph.renderer);
        // The old Impl frees its decoders and its source here. Only the renderer is carried over,
        // so a source has to be added again before the next attempt.
        impl_ = std::make_unique<Impl>();
        impl_->renderer = std::move(renderer);
        return hr;
    }
    graph.rendered = true;
    return S_OK;
}

void FilterGraph::SetSyncSource(bool useClock) {
    Impl& graph = *impl_;
    {
        const std::lock_guard<std::mutex> lock(graph.mutex);
        if (graph.useClock == useClock) return;
        // The position has to be read under the old setting before `useClock` changes; it becomes
        // the new base, so the clock continues from the same place instead of jumping.
        graph.basePosition = graph.PositionLocked();
        graph.runningSince = Clock::now();
        graph.useClock = useClock;
    }
    graph.wake.notify_all();
}

HRESULT FilterGraph::Run() {
    return impl_->ChangeState(FilterState::Running);
}

HRESULT FilterGraph::Pause() {
    return impl_->ChangeState(FilterState::Paused);
}

HRESULT FilterGraph::Stop() {
    return impl_->ChangeState(FilterState::Stopped);
}

FilterState FilterGraph::GetState() const {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->state;
}

// Only records the request. The decoder thread does the seek later, and a second call before it
// begins replaces the first.
HRESULT FilterGraph::put_CurrentPosition(double seconds) {
    Impl& graph = *impl_;
    if (!graph.rendered) return VFW_E_WRONG_STATE;
    // NaN and infinities are refused because the value is later converted to an integer timestamp.
    if (!std::isfinite(seconds)) return E_INVALIDARG;
    seconds = std::max(seconds, 0.0);
    {
        const std::lock_guard<std::mutex> lock(graph.mutex);
        graph.pendingSeek = seconds;
        // Moves the reported position at once, before the decoder has caught up: `basePosition`
        // serves the clock and `lastPresented` the mode without one.
        graph.basePosition = seconds;
        graph.lastPresented = seconds;
        graph.runningSince = Clock::now();
    }
    graph.wake.notify_all();
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(double* seconds) const {
    if (!seconds) return E_POINTER;
    if (!impl_->rendered) return VFW_E_WRONG_STATE;
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    *seconds = impl_->PositionLocked();
    return S_OK;
}

// Gives 0 when the file does not tell its length. No lock is needed, as the value does not change
// once the streams are rendered.
HRESULT FilterGraph::get_Duration(double* seconds) const {
    if (!seconds) return E_POINTER;
    if (!impl_->rendered) return VFW_E_WRONG_STATE;
    *seconds = impl_->duration;
    return S_OK;
}

// Hands out events oldest first, one per call, and answers E_ABORT when there is none. A negative
// timeout does not wait either.
HRESULT FilterGraph::GetEvent(long* code, long* param1, long* param2, long timeoutMs) {
    if (!code || !param1 || !param2) return E_POINTER;
    Impl& graph = *impl_;
    std::unique_lock<std::mutex> lock(graph.mutex);
    // The frame loop polls without a timeout: it only looks, it never waits on the condition.
    if (timeoutMs > 0)
        graph.eventPosted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&graph] { return !graph.events.empty(); });
    if (graph.events.empty()) return E_ABORT;
    const Event event = graph.events.front();
    graph.events.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    if (event.code == EC_STREAM_ERROR_STOPPED) lastError_ = graph.streamError;
    return S_OK;
}

// False before RenderStreams, for a film without sound, and when the sound could not be set up.
bool FilterGraph::HasBasicAudio() const {
    return impl_->soundtrack != nullptr;
}

HRESULT FilterGraph::put_Volume(long volume) {
    Impl& graph = *impl_;
    if (!graph.soundtrack) return E_NOTIMPL;
    volume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    // The volume is in hundredths of a decibel: 0 gives gain 1, -600 about 0.5 and -2000 gives
    // 0.1. The lowest setting is made exactly 0, since the formula alone would leave a faint rest.
    const float gain = volume <= kVolumeSilent ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
    graph.soundtrack->SetGain(gain);
    return S_OK;
}

} // namespace dshow
