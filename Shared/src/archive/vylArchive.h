// The index of one opened content archive (a zip file, or the archive embedded in the program
// as the resource "CONTENT"): its parsed "index.xml" and, from that index's "Resources" list,
// which entry holds each asset's bytes and each asset's thumbnail. Entries are read only
// through the archive's own entry map (vylZipReader), built once when the archive opens and
// shared with the assets opened from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/qrXML.h"
#include "platform/win32/Resources.h"

class qrExternalAsset;
class vylZipReader;

class vylArchive {
public:
    // Why the last Open failed.
    enum class Failure {
        kNone,
        kUnreadable, // the archive or its index entry does not open or read
        kNoMemory,   // no buffer for the index
        kBadIndex,   // the index is not well-formed XML
    };

    vylArchive();
    ~vylArchive();
    vylArchive(const vylArchive&) = delete;
    vylArchive& operator=(const vylArchive&) = delete;

    // Opens the archive file and parses its entry `entry` as the index; names match exactly
    // (case kept, "\" and "/" alike).
    bool OpenFile(const std::string& path, const std::string& entry);
    // The same over the embedded archive; names match in any case, "\" and "/" alike.
    bool OpenResource(HRSRC resource, const std::string& entry);
    Failure GetFailure() const { return failure_; }

    // Rebuilds the asset and thumbnail maps from the index's "Resources" list.
    void ReadResources();

    bool HasAsset(const std::string& name) const;
    // Where the asset's bytes lie, the same text for two assets exactly when they read one
    // entry of this archive as it was opened (each opening is told apart); empty when the
    // archive lists no such asset.
    std::string GetAssetLocation(const std::string& name) const;
    // New assets owned by the caller; null when the archive lists no such asset.
    qrExternalAsset* OpenAsset(const std::string& name) const;
    qrExternalAsset* OpenThumbnail(const std::string& name) const;
    // An entry by its name inside the archive; null when there is none.
    qrExternalAsset* OpenEntry(const std::string& entry) const;

    // The archive file's full path; empty for the embedded archive.
    const std::string& GetPath() const { return path_; }
    // The path as it was given to OpenFile: how the log names the archive to its author, without
    // the machine's folders.
    const std::string& GetGivenPath() const { return givenPath_; }
    bool IsFromResource() const { return fromResource_; }
    // The parsed index, cursor on its root.
    qrXML& GetIndex() { return index_; }
    const qrXML& GetIndex() const { return index_; }

private:
    bool ReadIndex(const std::string& entry);
    // How the log names an entry: "<path>#zip:<entry>" for a file, the bare name when embedded.
    std::string LocationOf(const std::string& entry) const;
    qrExternalAsset* MakeAsset(const std::string& entry) const;

    std::string path_;
    std::string givenPath_;
    qrXML index_;
    std::map<std::string, std::string> entries_;    // asset name -> entry with its bytes
    std::map<std::string, std::string> thumbnails_; // asset name -> entry with its thumbnail
    HRSRC resource_ = nullptr;
    bool fromResource_ = false;
    std::shared_ptr<const vylZipReader> zip_;
    std::uint64_t opening_ = 0; // which opening of an archive in the program's run this is
    Failure failure_ = Failure::kNone;
};
