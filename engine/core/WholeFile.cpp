// Whole-file writes through a synced temporary file and a rename.
#include "core/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::atomic<int> g_failAt{-1};

// Whether the step was told to fail; the injection is used up by the write that asks.
bool Injected(WholeFileStep step) {
    int expected = static_cast<int>(step);
    return g_failAt.compare_exchange_strong(expected, -1);
}

std::string Reason(const char* step, const std::string& path, int error) {
    return std::string(step) + " " + path + ": " + std::strerror(error);
}

constexpr const char kPartMarker[] = ".part-";

// Whether `name` is one of the temporary names of the target named `base`: the base, the
// marker, then digits, "-" and digits.
bool IsTemporaryOf(const std::string& name, const std::string& base) {
    const std::string prefix = base + kPartMarker;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return dash != std::string::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// Temporaries of the target that a write which never finished (the program was killed, the
// machine lost power) left behind: nothing else would ever remove them.
void RemoveLeftovers(const std::string& path) {
    const fs::path target(path);
    const std::string base = target.filename().string();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsTemporaryOf(it->path().filename().string(), base)) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
    }
}

// Opens a new file beside the target, never one that exists already.
int CreateBeside(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + kPartMarker + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The folder's entry for the renamed file reaches the disk too; a folder that cannot be synced
// (some file systems refuse) still holds the complete file.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& why) {
    if (Injected(WholeFileStep::kCreate)) {
        why = Reason("Cannot create a file beside", path, EACCES);
        return false;
    }
    RemoveLeftovers(path);
    std::string temporary;
    int fd = CreateBeside(path, temporary);
    if (fd < 0) {
        why = Reason("Cannot create a file beside", path, errno);
        return false;
    }
    const auto fail = [&](const char* step, int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        why = Reason(step, temporary, error);
        return false;
    };
    if (Injected(WholeFileStep::kWrite)) return fail("Cannot write", ENOSPC);
    if (!WriteAll(fd, data, size)) return fail("Cannot write", errno);
    if (Injected(WholeFileStep::kSync)) return fail("Cannot sync", EIO);
    if (::fsync(fd) != 0) return fail("Cannot sync", errno);
    const bool injectedClose = Injected(WholeFileStep::kClose);
    const int closed = ::close(fd);
    fd = -1;
    if (injectedClose) return fail("Cannot close", EIO);
    if (closed != 0) return fail("Cannot close", errno);
    if (Injected(WholeFileStep::kRename)) return fail("Cannot rename", EXDEV);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("Cannot rename", errno);
    SyncFolderOf(path);
    return true;
}

void InjectWholeFileFailure(WholeFileStep step) {
    g_failAt = static_cast<int>(step);
}

void ClearWholeFileFailure() {
    g_failAt = -1;
}
