// Raw buffers of the host and the audio loader go through this pair, which records where
// each live block was allocated (address -> "file line").
#pragma once

#include <cstddef>
#include <string>

void* TrackedMalloc(std::size_t size, const char* file, int line);
void TrackedFree(void* block, const char* file, int line);

// Number of live tracked blocks, and where one was allocated ("" when unknown).
std::size_t TrackedBlockCount();
std::string TrackedBlockOrigin(const void* block);

// The next block asked for under `file` is refused (null) once, as a system short of memory
// refuses a large block: this one never does so on demand, and the callers' handling of it must
// be tested. An empty name refuses nothing.
void InjectTrackedMallocFailure(const std::string& file);
