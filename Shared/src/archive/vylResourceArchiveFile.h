// One asset opened from the archive embedded in the program: the same reading as a file
// archive's asset, named in the log by its bare entry name.
#pragma once

#include "archive/vylArchiveFile.h"

class vylResourceArchiveFile : public vylArchiveFile {
public:
    vylResourceArchiveFile(std::shared_ptr<const vylZipReader> zip, const std::string& entry);
};
