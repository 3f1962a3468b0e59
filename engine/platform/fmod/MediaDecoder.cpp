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
#include "platform/sdl/SoundOutput.h"

namespace FMOD::detail {

// The bytes of one sound, read in order with seeks for the demuxer.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    virtual int Read(std::uint8_t* buffer, int size) = 0; // bytes read, 0 at the end, < 0 on error
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual bool SeekTo(std::int64_t position) = 0;
};

namespace {

constexpr int kIoBufferSize = 32 * 1024;
constexpr int kStreamInfoBytes = 8 * 1024;

// A regular file, read up to the size it had when opened.
class FileReader : public ByteReader {
public:
    FileReader(std::FILE* file, std::int64_t size) : file_(file), size_(size) {}
    ~FileReader() override { std::fclose(file_); }
    int Read(std::uint8_t* buffer, int size) override {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size, size_ - position_));
        const std::size_t got = count ? std::fread(buffer, 1, count, file_) : 0;
        if (got == 0 && std::ferror(file_)) return -1;
        position_ += static_cast<std::int64_t>(got);
        return static_cast<int>(got);
    }
    std::int64_t Size() const override { return size_; }
    std::int64_t Position() const override { return position_; }
    bool SeekTo(std::int64_t position) override {
        if (fseeko(file_, position, SEEK_SET) != 0) return false;
        position_ = position;
        return true;
    }

private:
    std::FILE* file_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

// A block the decoder's owner keeps alive.
class MemoryReader : public ByteReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(static_cast<std::int64_t>(size)) {}
    int Read(std::uint8_t* buffer, int size) override {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size, size_ - position_));
        std::memcpy(buffer, data_ + position_, count);
        position_ += static_cast<std::int64_t>(count);
        return static_cast<int>(count);
    }
    std::int64_t Size() const override { return size_; }
    std::int64_t Position() const override { return position_; }
    bool SeekTo(std::int64_t position) override {
        position_ = position;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    const int got = static_cast<ByteReader*>(opaque)->Read(buffer, size);
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : got;
}

std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* reader = static_cast<ByteReader*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return reader->Size();
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target += reader->Position();
    if (whence == SEEK_END) target += reader->Size();
    if (target < 0 || target > reader->Size() || !reader->SeekTo(target)) return -1;
    return target;
}

// Playlists and concat scripts name further inputs: none is ever opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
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
        new MediaDecoder(std::make_unique<FileReader>(file, static_cast<std::int64_t>(opened.Size()))));
    result = decoder->Open();
    return result == OK ? std::move(decoder) : nullptr;
}

std::unique_ptr<MediaDecoder> MediaDecoder::OpenMemory(const std::uint8_t* data, std::size_t size,
                                                       Result& result) {
    std::unique_ptr<MediaDecoder> decoder(new MediaDecoder(std::make_unique<MemoryReader>(data, size)));
    result = decoder->Open();
    return result == OK ? std::move(decoder) : nullptr;
}

MediaDecoder::MediaDecoder(std::unique_ptr<ByteReader> reader) : reader_(std::move(reader)) {}

MediaDecoder::~MediaDecoder() {
    Close();
}

Result MediaDecoder::Open() {
    // FFmpeg's warnings about damaged content stay off the console: the caller logs the refusal.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    io_ = buffer
              ? avio_alloc_context(buffer, kIoBufferSize, 0, reader_.get(), ReadPacket, nullptr, SeekPacket)
              : nullptr;
    if (!io_) av_free(buffer);
    format_ = avformat_alloc_context();
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!io_ || !format_ || !packet_ || !frame_) return ERR_MEMORY;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->io_open = RefuseNestedOpen;
    // Demuxers that open inputs of their own (concat) inherit this list instead of io_open.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // The content alone names the format, from a file as from memory.
    const int opened = avformat_open_input(&format_, "", nullptr, &options); // frees format_ on failure
    av_dict_free(&options);
    if (opened < 0) return ERR_FORMAT;
    // A format recognised only weakly is mostly FFmpeg's guess at bytes it does not know
    // (headerless samples come out as noise in some obscure format). MPEG audio has no file
    // header, and a short file of it is recognised weakly too: it is kept when its first packets
    // decode without a fault.
    const bool weak = format_->probe_score <= AVPROBE_SCORE_RETRY;
    if (weak && std::strcmp(format_->iformat->name, "mp3") != 0) return ERR_FORMAT;
    // The formats played here say what they hold in their first packets; reading further in
    // (megabytes of a long WAV, probed for other codecs hidden in it) only slows every start.
    format_->probesize = kStreamInfoBytes;
    if (avformat_find_stream_info(format_, nullptr) < 0) return ERR_FORMAT;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return ERR_FORMAT;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return ERR_MEMORY;
    if (avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0) return ERR_FORMAT;
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, codec, nullptr) < 0) return ERR_FORMAT;
    if (!DecodeMore()) return ERR_FILE_EOF;
    return weak && damagedPackets_ > 0 ? ERR_FORMAT : OK;
}

void MediaDecoder::Close() {
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    stream_ = -1;
    inRate_ = 0;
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

// Fills the pending frames from the next decoded frame; false once the sound is over. A damaged
// packet is skipped; a read error ends the sound like its end.
bool MediaDecoder::DecodeMore() {
    while (!ended_ && codec_) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            Convert(frame_);
            av_frame_unref(frame_);
            if (pendingFrames_ > 0) return true;
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining_) {
            ended_ = true;
            FlushResampler();
            return pendingFrames_ > 0;
        }
        if (av_read_frame(format_, packet_) < 0) {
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
    if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) return false;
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

void MediaDecoder::Convert(const AVFrame* frame) {
    pendingFrames_ = pendingAt_ = 0;
    if (frame->nb_samples <= 0 || !MatchResampler(frame)) return;
    const int room = swr_get_out_samples(resampler_, frame->nb_samples);
    if (room <= 0) return;
    pending_.resize(static_cast<std::size_t>(room) * 2);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pending_.data())};
    const int got = swr_convert(resampler_, out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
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
