// A sound decoded with FFmpeg as it plays: libavformat reads the container from a file or a
// memory block through our own byte reader (no protocol, no second input is ever opened),
// libavcodec decodes the first audio stream a packet at a time and libswresample turns it into
// the mixer's signed 16-bit stereo (a mono sound is heard at full level on both sides). Every
// format FFmpeg knows is read this way: WAV, AIFF, Ogg Vorbis, MP3, MP2, FLAC, WMA, and the
// tracker modules (MOD, S3M, IT, XM) that Debian's FFmpeg plays through libopenmpt.
// Opening decodes the first samples, so a file that probes as something but decodes to nothing
// is refused when it is loaded, not heard as silence later. A sound whose rate lies outside
// kMinRate..kMaxRate is refused too: the resampler's filter grows with the rate, and each sample
// of a very slow sound asks for thousands of output frames. A decoded frame is converted in
// pieces, so what one conversion writes stays small whatever the frame holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ffmpeg/MediaInput.h"
#include "platform/fmod/SoundDecoder.h"
#include "platform/fmod/fmod.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace ffmpeg {
class ByteSource;
}

namespace FMOD::detail {

class MediaDecoder : public SoundDecoder {
public:
    // Samples a second a sound may have.
    static constexpr int kMinRate = 4000;
    static constexpr int kMaxRate = 384000;

    // Over the regular file at `path` (see ContentFile), kept open and read as the sound plays.
    static std::unique_ptr<MediaDecoder> OpenFile(const std::string& path, Result& result);
    // Over `size` bytes at `data`, which must outlive the decoder.
    static std::unique_ptr<MediaDecoder> OpenMemory(const std::uint8_t* data, std::size_t size,
                                                    Result& result);
    ~MediaDecoder() override;
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    int Read(std::int16_t* out, int frames) override;
    bool Rewind() override;

private:
    explicit MediaDecoder(std::unique_ptr<ffmpeg::ByteSource> reader);
    Result Open();
    void Close();
    bool DecodeMore();
    void ConvertPiece();
    void FlushResampler();
    bool MatchResampler(const AVFrame* frame);

    std::unique_ptr<ffmpeg::ByteSource> reader_;
    ffmpeg::MediaInput input_;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    // What the resampler was made for.
    int inRate_ = 0;
    int inFormat_ = -1;
    int inChannels_ = 0;
    std::uint64_t inLayout_ = 0;
    // The decoded frame being converted: how many of its samples the resampler has had, and
    // where the next piece starts in each of its planes.
    int frameAt_ = 0;
    std::vector<const std::uint8_t*> planes_;
    // Converted frames not yet read.
    std::vector<std::int16_t> pending_;
    int pendingFrames_ = 0;
    int pendingAt_ = 0;
    int damagedPackets_ = 0;
    bool draining_ = false;
    bool ended_ = false;
};

} // namespace FMOD::detail
