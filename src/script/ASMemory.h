// What the scripts may take of the process's memory, and how much they hold.
//
// Everything AngelScript allocates (its own structures, compiled code, script objects and the
// buffers of arrays) goes through the allocator installed here, which counts what is held;
// the line callback of every script aborts the script once that passes the limit, so a
// script overshoots by one allocation at most. The library cannot take a refusal, so nothing
// is refused, except an array buffer larger than the whole limit, which the array add-on
// turns into an "Out of memory" script exception.
//
// A script's strings, and what the bindings make for it, take their memory from the C++ heap,
// past that allocator. The heap is measured from a baseline taken when the scripts are built,
// so what one run keeps (strings in script globals, variants) still counts at the next run.
// Every operation that grows or copies a script's string asks first (ASReserveHeap) and is
// refused with an "Out of memory" script exception when the heap would pass the limit; the
// line callback reads the heap now and then for everything else. Reading the heap costs time
// that grows with the heap's free blocks, so reservations are checked against the last reading
// plus what was reserved since, and the heap is read again only when that sum would pass the
// limit. Scripts run on the window's thread: so do these.
#pragma once

#include <cstddef>

constexpr std::size_t kASMemoryLimit = std::size_t{256} << 20;

// Installs the counting allocator; before the first engine of the process is created.
void ASInstallMemoryCounter();
// Bytes held through the library's allocator now.
std::size_t ASMemoryInUse();
// What the scripts may hold through the library, and what the heap may grow by beyond its
// baseline.
std::size_t ASMemoryLimit();
// Tests lower the limit rather than allocate hundreds of megabytes.
void ASSetMemoryLimit(std::size_t bytes);
// Bytes the process's heap holds now: every allocation of every thread not freed yet.
std::size_t ASHeapInUse();

// The heap as it is now becomes the baseline (the scripts are being built).
void ASMarkHeapBaseline();
// Reads the heap: whether it has grown past the limit since the baseline.
bool ASHeapOverLimit();
// Before a running script's string or value allocates `bytes`: true when they fit the limit.
// When not, the running script gets the exception "Out of memory" and nothing may be
// allocated. Outside a script run everything fits.
bool ASReserveHeap(std::size_t bytes);
