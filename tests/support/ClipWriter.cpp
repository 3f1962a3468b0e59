// Clip encoder for tests: one video and one audio encoder muxed into Matroska.
#include "ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace test {

namespace {

// At this rate a 441 Hz sine has a period of exactly 100 samples, and a frame at 25 fps has
// exactly 1764.
constexpr int kSampleRate = 44100;

// The context is owned by WriteClip, which frees it at the end; the stream belongs to the format
// context and goes with it. Both stay null when the clip leaves out that kind of stream.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
};

// Sends one frame and writes every packet the encoder has ready, which may be none. A null frame
// tells the encoder that the input has ended, so it hands over what it still holds and accepts no
// more frames.
bool Drain(AVFormatContext* out, Encoder& encoder, AVFrame* frame) {
    if (avcodec_send_frame(encoder.context, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(encoder.context, packet) == 0) {
        // Encoder and stream count time in different units, since the muxer may replace the
        // stream's time base when it writes the header. With a millisecond base, picture 3 at 25
        // fps goes from 3 to 120.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // The write stands before the old result, so a failure is remembered while the loop goes
        // on emptying the encoder. The muxer takes over the packet's data, which leaves the packet
        // blank for the next round.
        ok = av_interleaved_write_frame(out, packet) >= 0 && ok;
    }
    av_packet_free(&packet);
    return ok;
}

// The order matters: the settings and the header flag must be in place before the codec is opened,
// and the stream's parameters are copied afterwards so that they include the header data produced
// by opening.
bool OpenEncoder(AVFormatContext* out, Encoder& encoder, AVCodecID id,
                 void (*configure)(AVCodecContext*, const ClipOptions&), const ClipOptions& clip) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return false;
    encoder.stream = avformat_new_stream(out, nullptr);
    encoder.context = avcodec_alloc_context3(codec);
    configure(encoder.context, clip);
    if (out->oformat->flags & AVFMT_GLOBALHEADER) encoder.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.context, codec, nullptr) < 0) return false;
    // Only a hint to the muxer, which settles the final value in avformat_write_header.
    encoder.stream->time_base = encoder.context->time_base;
    return avcodec_parameters_from_context(encoder.stream->codecpar, encoder.context) >= 0;
}

AVPixelFormat PixelFormat(const ClipOptions& clip) {
    return clip.fullRange444 ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
}

void ConfigurePicture(AVCodecContext* context, const ClipOptions& clip) {
    context->width = clip.width;
    context->height = clip.height;
    context->pix_fmt = PixelFormat(clip);
    if (clip.fullRange444) context->color_range = AVCOL_RANGE_JPEG;
    // One tick is one frame, so the frame number serves as the timestamp.
    context->time_base = {1, clip.fps};
    context->framerate = {clip.fps, 1};
    // Makes every picture a key frame, so decoding can start at any of them.
    context->gop_size = 1;
}

void ConfigureSound(AVCodecContext* context, const ClipOptions&) {
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    context->sample_rate = kSampleRate;
    context->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    context->time_base = {1, kSampleRate};
}

void FillPicture(AVFrame* picture, SwsContext* scaler, const ClipOptions& clip, int n) {
    // The bytes are in the order blue, green, red, alpha, so index 0 is 40 in the upper half and
    // index 2 is 200. Green fits a byte up to frame 28 (252).
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(clip.width * clip.height * 4));
    for (int y = 0; y < clip.height; ++y) {
        const bool top = y < clip.height / 2;
        for (int x = 0; x < clip.width; ++x) {
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * clip.width + x) * 4)];
            p[0] = top ? 40 : 200;
            p[1] = static_cast<std::uint8_t>(GreenOfFrame(n));
            p[2] = top ? 200 : 40;
            p[3] = 255;
        }
    }
    const std::uint8_t* source[1] = {bgra.data()};
    const int pitch[1] = {clip.width * 4};
    // The encoder may still hold a reference to the buffer of the previous picture; in that case
    // this gives the frame a buffer of its own before it is overwritten.
    av_frame_make_writable(picture);
    sws_scale(scaler, source, pitch, 0, clip.height, picture->data, picture->linesize);
    picture->pts = n;
}

} // namespace

bool WriteClip(const std::string& path, const ClipOptions& clip, std::string* error) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) {
        *error = "no Matroska muxer";
        return false;
    }
    Encoder picture, sound;
    // The chain stops at the first failure. Both streams have to exist before the header is
    // written, and a stream that is switched off counts as success.
    bool ok = (!clip.picture || OpenEncoder(out, picture, AV_CODEC_ID_FFV1, ConfigurePicture, clip)) &&
              (!clip.sound || OpenEncoder(out, sound, AV_CODEC_ID_PCM_S16LE, ConfigureSound, clip)) &&
              avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(out, nullptr) >= 0;
    if (!ok) *error = "cannot set up the encoders or the file";

    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = sws_getContext(clip.width, clip.height, AV_PIX_FMT_BGRA, clip.width, clip.height,
                                        PixelFormat(clip), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler && clip.fullRange444) {
        // The two ones mark source and destination as full range; without them the scaler would
        // squeeze luma into the TV range. Brightness stays at 0, and contrast and saturation at
        // 1.0 in 16.16 fixed point.
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    if (ok && clip.picture) {
        frame->format = PixelFormat(clip);
        frame->width = clip.width;
        frame->height = clip.height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    AVFrame* samples = av_frame_alloc();
    // Whole samples only: 1764 at 25 fps and 1470 at 30, while 24 fps drops half a sample per
    // frame.
    const int perFrame = kSampleRate / clip.fps;
    if (ok && clip.sound) {
        samples->format = AV_SAMPLE_FMT_S16;
        samples->sample_rate = kSampleRate;
        samples->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        samples->nb_samples = perFrame;
        ok = av_frame_get_buffer(samples, 0) >= 0;
    }
    for (int n = 0; ok && n < clip.frames; ++n) {
        if (clip.picture) {
            FillPicture(frame, scaler, clip, n);
            ok = Drain(out, picture, frame);
        }
        if (clip.sound && ok) {
            av_frame_make_writable(samples);
            auto* data = reinterpret_cast<std::int16_t*>(samples->data[0]);
            for (int i = 0; i < perFrame; ++i) {
                // Time is counted from the start of the clip, so the sine continues across frames
                // without a jump.
                const double t = double(n * perFrame + i) / kSampleRate;
                data[i * 2] = data[i * 2 + 1] =
                    static_cast<std::int16_t>(std::lrint(clip.amplitude * std::sin(2 * M_PI * 441 * t)));
            }
            // Counted in samples to match the encoder's time base: at 25 fps the sound of frame 2
            // starts at 3528.
            samples->pts = static_cast<std::int64_t>(n) * perFrame;
            ok = Drain(out, sound, samples);
        }
    }
    // Both encoders are flushed before the trailer, as no packet can be added after it.
    if (ok && clip.picture) ok = Drain(out, picture, nullptr);
    if (ok && clip.sound) ok = Drain(out, sound, nullptr);
    if (ok) ok = av_write_trailer(out) >= 0;
    // A message from the setup is kept, as it says more than this one.
    if (!ok && error->empty()) *error = "encoding failed";
    // Reached on failure too, so some of these may be null, which the free functions accept. The
    // file is closed before the format context that holds its handle is freed.
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_frame_free(&samples);
    avcodec_free_context(&picture.context);
    avcodec_free_context(&sound.context);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

} // namespace test
