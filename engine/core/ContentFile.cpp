// Reading asset files named by content.
#include "core/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Opens a path, checks what was opened, and only then keeps the descriptor in the object. ReadAll
// and ReleaseAsStream need a successful Open first; ReadContentFile does the opening and reading
// in one call. The object closes the descriptor unless ReleaseAsStream has handed it on.
ContentFile::~ContentFile() {
    if (fd_ >= 0) close(fd_);
}

bool ContentFile::Open(const std::string& path, std::string& why) {
    // The previous file goes first, so a failed Open leaves the object with no file.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Asks the descriptor, not the path, so the file checked is the one read even if the path is
    // replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = "not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxContentFileSize) {
        close(fd);
        why = "larger than " + std::to_string(kMaxContentFileSize >> 20) + " MB";
        return false;
    }
    // A regular file never blocks; reads go back to the ordinary kind.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool ContentFile::ReadAll(std::vector<std::uint8_t>& bytes) {
    if (fd_ < 0) return false;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size_));
    std::size_t got = 0;
    while (got < data.size()) {
        // pread leaves the file position alone, so a stream released after ReadAll still starts at
        // byte 0.
        const ssize_t n = pread(fd_, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break; // the file shrank since it was opened
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    // Swapped in only at the end: a read error leaves the caller's bytes as they were.
    bytes.swap(data);
    return true;
}

std::FILE* ContentFile::ReleaseAsStream() {
    if (fd_ < 0) return nullptr;
    std::FILE* stream = fdopen(fd_, "rb");
    // Cleared only on success; if fdopen fails, the object still has the descriptor to close.
    if (stream) fd_ = -1;
    return stream;
}

bool ReadContentFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    ContentFile file;
    if (!file.Open(path, why)) return false;
    if (!file.ReadAll(bytes)) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}
