// Asset files named by content (pictures, scripts, sounds, videos) are outside input, and so is
// what lies at their path: only a regular file is read. A named pipe or a device (a link to
// /dev/zero) is refused before the first read instead of blocking the player or feeding it
// without end; a file is read up to the size it had when opened, and none larger than
// kMaxContentFileSize. Opened with O_NONBLOCK so that opening a pipe with no writer returns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The largest asset file read: a picture of the whole pixel budget stored without compression,
// far above any real page, sound or script.
constexpr std::uint64_t kMaxContentFileSize = 256ull << 20;

// A regular file opened for reading; closed with the object unless handed over.
class ContentFile {
public:
    ContentFile() = default;
    ~ContentFile();
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    // False, with the reason in `why`, when the path cannot be opened, is not a regular file or
    // is larger than kMaxContentFileSize.
    bool Open(const std::string& path, std::string& why);
    // The size the file had when it was opened.
    std::uint64_t Size() const { return size_; }
    // Up to Size() bytes from the start; false on a read error.
    bool ReadAll(std::vector<std::uint8_t>& bytes);
    // The descriptor as a stdio stream owned by the caller (null when none is open).
    std::FILE* ReleaseAsStream();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The whole regular file at `path` (see ContentFile), or false with the reason in `why`.
bool ReadContentFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why);
