// One asset opened from a content archive file: reads its entry whole, on demand, into a
// buffer the asset owns until Close, the next ReadAll or its destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "assets/qrExternalAssetProvider.h"

class vylZipReader;

class vylArchiveFile : public qrExternalAsset {
public:
    // `location` is how failures name the entry ("<archive>#zip:<entry>").
    vylArchiveFile(std::shared_ptr<const vylZipReader> zip, std::string entry, std::string location);
    ~vylArchiveFile() override;
    vylArchiveFile(const vylArchiveFile&) = delete;
    vylArchiveFile& operator=(const vylArchiveFile&) = delete;

    // False (and "Failed to load %s" in the log) when the entry is missing, too large or damaged.
    bool ReadAll(void*& data, int& size) override;
    // Decompresses only the first `count` bytes; a whole entry is read (and checked) as by ReadAll.
    bool ReadHead(int count, void*& data, int& size, bool& whole) override;
    void Close() override;

    const std::string& GetLocation() const { return location_; }

protected:
    // `tag` names the allocations of this kind of asset in the allocation tracker.
    vylArchiveFile(std::shared_ptr<const vylZipReader> zip, std::string entry, std::string location,
                   const char* tag);

private:
    // The entry's size, or false with the messages of a failed read.
    bool FindSize(std::uint64_t& length) const;
    // A new buffer of `length` bytes and one more, so an empty entry still has one of its own.
    void* Allocate(std::uint64_t length) const;
    bool Fail(const std::string& why) const;

    std::shared_ptr<const vylZipReader> zip_;
    std::string entry_;
    std::string location_;
    const char* tag_;
    void* buffer_ = nullptr;
};
