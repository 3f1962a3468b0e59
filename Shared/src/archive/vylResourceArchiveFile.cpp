// Assets of the embedded archive.
#include "archive/vylResourceArchiveFile.h"

// The bare entry name serves as the location too, since no archive path stands before it.
vylResourceArchiveFile::vylResourceArchiveFile(std::shared_ptr<const vylZipReader> zip,
                                               const std::string& entry)
    : vylArchiveFile(std::move(zip), entry, entry, "Shared/src/vylResourceArchiveFile") {}
