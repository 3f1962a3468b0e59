// A media container opened over a byte source of ours: libavformat reads only through it, with
// no protocol and no second input (playlists and concat scripts name further files, and a story
// must not reach them through a media file). Owns the reading context and the demuxer's state.
#pragma once

struct AVFormatContext;
struct AVIOContext;

namespace ffmpeg {

class ByteSource;

class MediaInput {
public:
    MediaInput() = default;
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // Opens the container `source` holds (which must outlive the input; it is read from where
    // it stands). `probeName`, a file's name, is a hint for the probe; empty for memory.
    // 0, or FFmpeg's negative error code; a failed open leaves the input closed.
    int Open(ByteSource& source, const char* probeName, int bufferSize);
    void Close();

    AVFormatContext* Format() const { return format_; }

private:
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

} // namespace ffmpeg
