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
