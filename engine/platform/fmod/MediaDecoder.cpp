// FFmpeg under the FMOD stand-in's streams. Rewinding opens the container again from the first
// byte rather than seeking, which every container does alike and which gives each loop exactly
// the samples of the first.
#include "platform/fmod/MediaDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/ContentFile.h"
#include "platform/ffmpeg/ByteSource.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD::detail {

namespace {

constexpr int kIoBufferSize = 32 * 1024;
constexpr int kStreamInfoBytes = 8 * 1024;
// Samples of a decoded frame converted at once: at the lowest rate played, about eleven times as
// many output frames.
constexpr int kPieceSamples = 1024;

bool PlayableRate(int rate) {
    return rate >= MediaDecoder::kMinRate && rate <= MediaDecoder::kMaxRate;
}

} // namespace

std::unique_ptr<MediaDecoder> MediaDecoder::OpenFile(const std::string& path, Result& result) {
    ContentFile opened;
    std::string why;
    std::FILE* file = nullptr;
    if (!opened.Open(path, why) || !(file = opened.ReleaseAsStream())) {
        result = ERR_FILE_NOTFOUND;
        return nullptr;
    }
    std::unique_ptr<MediaDecoder> decoder(
        new MediaDecoder(ffmpeg::ByteSource::FromFile(file, static_cast<std::int64_t>(opened.Size()))));
    result = decoder->Open();
    return result == OK ? std::move(decoder) : nullptr;
}

std::unique_ptr<MediaDecoder> MediaDecoder::OpenMemory(const std::uint8_t* data, std::size_t size,
                                                       Result& result) {
    std::unique_ptr<MediaDecoder> decoder(new MediaDecoder(ffmpeg::ByteSource::FromMemory(data, size)));
    result = decoder->Open();
    return result == OK ? std::move(decoder) : nullptr;
}

MediaDecoder::MediaDecoder(std::unique_ptr<ffmpeg::ByteSource> reader) : reader_(std::move(reader)) {}

MediaDecoder::~MediaDecoder() {
    Close();
}

Result MediaDecoder::Open() {
    // FFmpeg's warnings about damaged content stay off the console: the caller logs the refusal.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return ERR_MEMORY;
    // The content alone names the format, from a file as from memory.
    const int opened = input_.Open(*reader_, "", kIoBufferSize);
    if (opened == AVERROR(ENOMEM)) return ERR_MEMORY;
    if (opened < 0) return ERR_FORMAT;
    AVFormatContext* format = input_.Format();
    // A format recognised only weakly is mostly FFmpeg's guess at bytes it does not know
    // (headerless samples come out as noise in some obscure format). MPEG audio has no file
    // header, and a short file of it is recognised weakly too: it is kept when its first packets
    // decode without a fault.
    const bool weak = format->probe_score <= AVPROBE_SCORE_RETRY;
    if (weak && std::strcmp(format->iformat->name, "mp3") != 0) return ERR_FORMAT;
    // The formats played here say what they hold in their first packets; reading further in
    // (megabytes of a long WAV, probed for other codecs hidden in it) only slows every start.
    format->probesize = kStreamInfoBytes;
    if (avformat_find_stream_info(format, nullptr) < 0) return ERR_FORMAT;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return ERR_FORMAT;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != stream_) format->streams[i]->discard = AVDISCARD_ALL;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return ERR_MEMORY;
    if (avcodec_parameters_to_context(codec_, format->streams[stream_]->codecpar) < 0) return ERR_FORMAT;
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, codec, nullptr) < 0) return ERR_FORMAT;
    // A rate the header does not give yet is checked on each decoded frame.
    if (codec_->sample_rate != 0 && !PlayableRate(codec_->sample_rate)) return ERR_FORMAT;
    if (!DecodeMore()) return ERR_FILE_EOF;
    return weak && damagedPackets_ > 0 ? ERR_FORMAT : OK;
}

void MediaDecoder::Close() {
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
    input_.Close();
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    stream_ = -1;
    inRate_ = 0;
    frameAt_ = 0;
    pendingFrames_ = pendingAt_ = 0;
    draining_ = ended_ = false;
    damagedPackets_ = 0;
}

int MediaDecoder::Read(std::int16_t* out, int frames) {
    int done = 0;
    while (done < frames) {
        if (pendingAt_ == pendingFrames_) {
            pendingAt_ = pendingFrames_ = 0;
            if (!DecodeMore()) break;
        }
        const int count = std::min(frames - done, pendingFrames_ - pendingAt_);
        std::memcpy(out + done * 2, pending_.data() + pendingAt_ * 2, static_cast<std::size_t>(count) * 4);
        done += count;
        pendingAt_ += count;
    }
    return done;
}

bool MediaDecoder::Rewind() {
    Close();
    return reader_->SeekTo(0) && Open() == OK;
}

// Fills the pending frames from the next piece of decoded sound; false once the sound is over.
// A damaged packet is skipped, and so is a frame the resampler cannot take; a read error ends the
// sound like its end.
bool MediaDecoder::DecodeMore() {
    while (!ended_ && codec_) {
        if (frameAt_ < frame_->nb_samples) {
            ConvertPiece();
            if (pendingFrames_ > 0) return true;
            continue;
        }
        av_frame_unref(frame_);
        frameAt_ = 0;
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            if (!MatchResampler(frame_)) av_frame_unref(frame_);
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining_) {
            ended_ = true;
            FlushResampler();
            return pendingFrames_ > 0;
        }
        if (av_read_frame(input_.Format(), packet_) < 0) {
            avcodec_send_packet(codec_, nullptr);
            draining_ = true;
            continue;
        }
        if (packet_->stream_index == stream_ && avcodec_send_packet(codec_, packet_) < 0) ++damagedPackets_;
        av_packet_unref(packet_);
    }
    return false;
}

// A resampler for the frame's rate, sample format and channels, made again when they change.
bool MediaDecoder::MatchResampler(const AVFrame* frame) {
    const std::uint64_t layout =
        frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    if (resampler_ && frame->sample_rate == inRate_ && frame->format == inFormat_ &&
        frame->ch_layout.nb_channels == inChannels_ && layout == inLayout_)
        return true;
    swr_free(&resampler_);
    inRate_ = 0;
    if (!PlayableRate(frame->sample_rate) || frame->ch_layout.nb_channels <= 0) return false;
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &frame->ch_layout);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    int rc = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, sdl::SoundOutput::kFrequency, &in,
                                 static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (rc >= 0 && frame->ch_layout.nb_channels == 1) {
        // FFmpeg would spread a mono sound 3 dB lower on each side; the mixer plays it whole on both.
        const double both[2] = {1.0, 1.0};
        rc = swr_set_matrix(resampler_, both, 1);
    }
    if (rc < 0 || swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        return false;
    }
    inRate_ = frame->sample_rate;
    inFormat_ = frame->format;
    inChannels_ = frame->ch_layout.nb_channels;
    inLayout_ = layout;
    return true;
}

// The next piece of the current frame through the resampler (which keeps what its filter still
// needs for the next piece).
void MediaDecoder::ConvertPiece() {
    pendingFrames_ = pendingAt_ = 0;
    const int count = std::min(frame_->nb_samples - frameAt_, kPieceSamples);
    const auto format = static_cast<AVSampleFormat>(frame_->format);
    const int channels = frame_->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    // Bytes from one sample of a plane to the next.
    const std::size_t step =
        static_cast<std::size_t>(av_get_bytes_per_sample(format)) * (planar ? 1 : channels);
    planes_.resize(planar ? static_cast<std::size_t>(channels) : 1u);
    for (std::size_t i = 0; i < planes_.size(); ++i)
        planes_[i] = frame_->extended_data[i] + step * static_cast<std::size_t>(frameAt_);
    frameAt_ += count;
    const int room = swr_get_out_samples(resampler_, count);
    if (room <= 0) return;
    pending_.resize(static_cast<std::size_t>(room) * 2);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pending_.data())};
    const int got = swr_convert(resampler_, out, room, planes_.data(), count);
    pendingFrames_ = std::max(got, 0);
}

void MediaDecoder::FlushResampler() {
    pendingFrames_ = pendingAt_ = 0;
    if (!resampler_) return;
    const int room = swr_get_out_samples(resampler_, 0);
    if (room <= 0) return;
    pending_.resize(static_cast<std::size_t>(room) * 2);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pending_.data())};
    pendingFrames_ = std::max(swr_convert(resampler_, out, room, nullptr, 0), 0);
}

} // namespace FMOD::detail
