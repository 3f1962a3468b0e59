// Archive assets: bytes read through the archive's entry map into a tracked buffer.
#include "archive/vylArchiveFile.h"

#include <algorithm>

#include "archive/vylZipReader.h"
#include "core/TrackedAlloc.h"
#include "core/qrDebug.h"

// Each read frees the last buffer, asks the shared zip reader for the size, then allocates and
// fills a new buffer, which is kept in buffer_ only on success.
vylArchiveFile::vylArchiveFile(std::shared_ptr<const vylZipReader> zip, std::string entry,
                               std::string location)
    : vylArchiveFile(std::move(zip), std::move(entry), std::move(location), "Shared/src/vylArchiveFile") {}

vylArchiveFile::vylArchiveFile(std::shared_ptr<const vylZipReader> zip, std::string entry,
                               std::string location, const char* tag)
    : zip_(std::move(zip)), entry_(std::move(entry)), location_(std::move(location)), tag_(tag) {}

vylArchiveFile::~vylArchiveFile() {
    Close();
}

// Returns false so that a caller can report and fail in one return. An empty `why`, as when there
// is no zip reader, leaves out the warning line.
bool vylArchiveFile::Fail(const std::string& why) const {
    if (!why.empty()) qrDebug::Instance()->Warning("%s: %s", location_.c_str(), why.c_str());
    qrDebug::Instance()->Error("Failed to load %s", location_.c_str());
    return false;
}

bool vylArchiveFile::FindSize(std::uint64_t& length) const {
    std::string why;
    return (zip_ && zip_->GetEntrySize(entry_, length, why)) || Fail(why);
}

void* vylArchiveFile::Allocate(std::uint64_t length) const {
    return TrackedMalloc(static_cast<std::size_t>(length) + 1, tag_, __LINE__);
}

bool vylArchiveFile::ReadAll(void*& data, int& size) {
    // Frees the buffer of an earlier read first, so pointers it handed out are invalid even if
    // this read fails.
    Close();
    std::uint64_t length = 0;
    if (!FindSize(length)) return false;
    void* buffer = Allocate(length);
    if (!buffer) return false;
    std::string why;
    if (!zip_->ReadEntry(entry_, buffer, length, why)) {
        TrackedFree(buffer, tag_, __LINE__);
        return Fail(why);
    }
    buffer_ = buffer;
    data = buffer_;
    size = static_cast<int>(length); // kMaxEntrySize keeps it in range
    return true;
}

bool vylArchiveFile::ReadHead(int count, void*& data, int& size, bool& whole) {
    Close();
    std::uint64_t length = 0;
    if (!FindSize(length)) return false;
    // A negative count is taken as 0. With count 16, a 10-byte entry is whole and goes through
    // ReadAll with its size and CRC checks; a 100-byte entry yields 16 bytes and whole = false.
    const auto head = static_cast<std::uint64_t>(std::max(count, 0));
    whole = length <= head;
    if (whole) return ReadAll(data, size);
    void* buffer = Allocate(head);
    if (!buffer) return false;
    std::string why;
    if (!zip_->ReadEntryHead(entry_, buffer, head, why)) {
        TrackedFree(buffer, tag_, __LINE__);
        return Fail(why);
    }
    buffer_ = buffer;
    data = buffer_;
    size = static_cast<int>(head);
    return true;
}

void vylArchiveFile::Close() {
    TrackedFree(buffer_, tag_, __LINE__);
    // Null again, so a second Close does not free the same block twice.
    buffer_ = nullptr;
}
