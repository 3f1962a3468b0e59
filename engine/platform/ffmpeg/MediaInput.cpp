// libavformat over a byte source: the reading callbacks and the refusal of every other input.
#include "platform/ffmpeg/MediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstdio>

#include "platform/ffmpeg/ByteSource.h"

namespace ffmpeg {

namespace {

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    const int got = static_cast<ByteSource*>(opaque)->Read(buffer, size);
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : got;
}

std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<ByteSource*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return source->Size();
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target += source->Position();
    if (whence == SEEK_END) target += source->Size();
    if (target < 0 || target > source->Size() || !source->SeekTo(target)) return -1;
    return target;
}

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

} // namespace

MediaInput::~MediaInput() {
    Close();
}

int MediaInput::Open(ByteSource& source, const char* probeName, int bufferSize) {
    Close();
    auto* buffer = static_cast<unsigned char*>(av_malloc(static_cast<std::size_t>(bufferSize)));
    io_ = buffer ? avio_alloc_context(buffer, bufferSize, 0, &source, ReadPacket, nullptr, SeekPacket)
                 : nullptr;
    if (!io_) av_free(buffer);
    format_ = avformat_alloc_context();
    if (!io_ || !format_) {
        Close();
        return AVERROR(ENOMEM);
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->io_open = RefuseNestedOpen;
    // Demuxers that open inputs of their own (concat) inherit this list instead of io_open: it
    // names no protocol, so they can open nothing.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    const int opened =
        avformat_open_input(&format_, probeName, nullptr, &options); // frees format_ on failure
    av_dict_free(&options);
    if (opened < 0) Close();
    return opened;
}

void MediaInput::Close() {
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
}

} // namespace ffmpeg
