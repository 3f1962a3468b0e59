// Archive assets: bytes read through the archive's entry map into a tracked buffer.
#include "vylArchiveFile.h"

#include "core/TrackedAlloc.h"
#include "core/qrDebug.h"
#include "vylZipReader.h"

vylArchiveFile::vylArchiveFile(std::shared_ptr<const vylZipReader> zip, std::string entry,
                               std::string location)
    : vylArchiveFile(std::move(zip), std::move(entry), std::move(location), "Shared/src/vylArchiveFile") {}

vylArchiveFile::vylArchiveFile(std::shared_ptr<const vylZipReader> zip, std::string entry,
                               std::string location, const char* tag)
    : zip_(std::move(zip)), entry_(std::move(entry)), location_(std::move(location)), tag_(tag) {}

vylArchiveFile::~vylArchiveFile() {
    Close();
}

bool vylArchiveFile::ReadAll(void*& data, int& size) {
    Close();
    std::string why;
    std::uint64_t length = 0;
    if (!zip_ || !zip_->GetEntrySize(entry_, length, why)) {
        if (zip_) qrDebug::Instance()->Warning("%s: %s", location_.c_str(), why.c_str());
        qrDebug::Instance()->Error("Failed to load %s", location_.c_str());
        return false;
    }
    // One byte more than needed, so an empty entry still has a buffer of its own.
    void* buffer = TrackedMalloc(static_cast<std::size_t>(length) + 1, tag_, __LINE__);
    if (!buffer) return false;
    if (!zip_->ReadEntry(entry_, buffer, length, why)) {
        TrackedFree(buffer, tag_, __LINE__);
        qrDebug::Instance()->Warning("%s: %s", location_.c_str(), why.c_str());
        qrDebug::Instance()->Error("Failed to load %s", location_.c_str());
        return false;
    }
    buffer_ = buffer;
    data = buffer_;
    size = static_cast<int>(length); // kMaxEntrySize keeps it in range
    return true;
}

void vylArchiveFile::Close() {
    TrackedFree(buffer_, tag_, __LINE__);
    buffer_ = nullptr;
}
