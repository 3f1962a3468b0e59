// What the scripts may take of the process's memory, and how much they hold.
//
// Everything AngelScript allocates (its own structures, compiled code, script objects and the
// buffers of arrays) goes through the allocator installed here, which counts what is held;
// the line callback of every script aborts the script once that passes the limit, so a
// script overshoots by one allocation at most. The library cannot take a refusal, so nothing
// is refused, except an array buffer larger than the whole limit, which the array add-on
// turns into an "Out of memory" script exception. A script's strings are std::string and take
// their memory from the C++ heap, past that allocator: what a run adds to the heap is
// measured too.
#pragma once

#include <cstddef>

constexpr std::size_t kASMemoryLimit = std::size_t{256} << 20;

// Installs the counting allocator; before the first engine of the process is created.
void ASInstallMemoryCounter();
// Bytes held through the library's allocator now.
std::size_t ASMemoryInUse();
// What the scripts may hold through the library, and what one run may add to the heap.
std::size_t ASMemoryLimit();
// Tests lower the limit rather than allocate hundreds of megabytes.
void ASSetMemoryLimit(std::size_t bytes);
// Bytes the process's heap holds now: every allocation of every thread not freed yet.
std::size_t ASHeapInUse();
