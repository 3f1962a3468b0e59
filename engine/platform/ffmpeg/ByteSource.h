// The bytes a container is read from: a regular file or a block of memory, read in order with
// the seeks a demuxer asks for. Video and sound read their media through it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace ffmpeg {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes read: 0 at the end, < 0 on an error.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual bool SeekTo(std::int64_t position) = 0;

    // Takes `file`, read up to the `size` it had when opened (a file that grows is not followed).
    static std::unique_ptr<ByteSource> FromFile(std::FILE* file, std::int64_t size);
    // Over `size` bytes at `data`, which must outlive the source.
    static std::unique_ptr<ByteSource> FromMemory(const std::uint8_t* data, std::size_t size);
    // Over bytes the source keeps.
    static std::unique_ptr<ByteSource> FromBytes(std::vector<std::uint8_t> bytes);
};

} // namespace ffmpeg
