// Files and memory blocks as byte sources.
#include "platform/ffmpeg/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace ffmpeg {

namespace {

// Backs the demuxer's reads and seeks with a stdio file or a memory block. Each source keeps its
// own position, and Read cuts a request to what is left before the size, so at the end it returns
// 0, which MediaInput's callback turns into end of file. The factories at the bottom are the way
// in, and differ in who owns the bytes.
class FileSource : public ByteSource {
public:
    FileSource(std::FILE* file, std::int64_t size) : file_(file), size_(size) {}
    ~FileSource() override { std::fclose(file_); }
    // A copy would close the same FILE a second time.
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    int Read(std::uint8_t* buffer, int size) override {
        // With 10000 bytes, position 8192 and a request for 4096, count is 1808.
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size, size_ - position_));
        const std::size_t got = count ? std::fread(buffer, 1, count, file_) : 0;
        // An error after some bytes arrived still returns those bytes; -1 is only for a read that
        // got nothing.
        if (got == 0 && std::ferror(file_)) return -1;
        position_ += static_cast<std::int64_t>(got);
        return static_cast<int>(got);
    }
    std::int64_t Size() const override { return size_; }
    std::int64_t Position() const override { return position_; }
    bool SeekTo(std::int64_t position) override {
        // Seeking to exactly size_ is allowed and makes the next Read return 0. On failure
        // position_ keeps its old value.
        if (position < 0 || position > size_ || fseeko(file_, position, SEEK_SET) != 0) return false;
        position_ = position;
        return true;
    }

private:
    std::FILE* file_;
    std::int64_t size_;
    // Starts at 0 without a seek, so the file must be handed over positioned at its beginning.
    std::int64_t position_ = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(static_cast<std::int64_t>(size)) {}

    int Read(std::uint8_t* buffer, int size) override {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size, size_ - position_));
        // An empty block may have a null data_, which memcpy must not be given even for zero
        // bytes.
        if (count) std::memcpy(buffer, data_ + position_, count);
        position_ += static_cast<std::int64_t>(count);
        return static_cast<int>(count);
    }
    std::int64_t Size() const override { return size_; }
    std::int64_t Position() const override { return position_; }
    bool SeekTo(std::int64_t position) override {
        if (position < 0 || position > size_) return false;
        position_ = position;
        return true;
    }

private:
    const std::uint8_t* data_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

// The bytes live as long as the source reading them.
class OwnedMemorySource : public ByteSource {
public:
    explicit OwnedMemorySource(std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), reader_(bytes_.data(), bytes_.size()) {}

    int Read(std::uint8_t* buffer, int size) override { return reader_.Read(buffer, size); }
    std::int64_t Size() const override { return reader_.Size(); }
    std::int64_t Position() const override { return reader_.Position(); }
    bool SeekTo(std::int64_t position) override { return reader_.SeekTo(position); }

private:
    // Must stay declared before reader_: members are initialised in this order, and reader_ takes
    // its pointer from the filled vector.
    std::vector<std::uint8_t> bytes_;
    MemorySource reader_;
};

} // namespace

std::unique_ptr<ByteSource> ByteSource::FromFile(std::FILE* file, std::int64_t size) {
    return std::make_unique<FileSource>(file, size);
}

std::unique_ptr<ByteSource> ByteSource::FromMemory(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<MemorySource>(data, size);
}

std::unique_ptr<ByteSource> ByteSource::FromBytes(std::vector<std::uint8_t> bytes) {
    return std::make_unique<OwnedMemorySource>(std::move(bytes));
}

} // namespace ffmpeg
