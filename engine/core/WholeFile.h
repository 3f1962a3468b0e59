// Files written whole or not at all: the bytes go to a new file beside the target, every write
// is checked, the file is synced to the disk and closed, and only then renamed over the
// target. A crash, a full disk or any failed step leaves the previous file as it was and no
// partial file behind; temporaries of the target that an interrupted write left (named
// "<target>.part-<process>-<n>") are removed by the next write of that target. Tests make one
// step fail on purpose, since a real disk rarely does.
#pragma once

#include <cstddef>
#include <string>

enum class WholeFileStep {
    kCreate, // the temporary file beside the target
    kWrite,  // the bytes
    kSync,   // fsync of the file
    kClose,  // close, which may report a deferred write error
    kRename, // over the target
};

// False with the reason in `why` (the step and the system's message); the target is then
// untouched.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& why);

// The next write fails at `step`, once, as if the system had refused it.
void InjectWholeFileFailure(WholeFileStep step);
void ClearWholeFileFailure();
