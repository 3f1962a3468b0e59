// What the scripts may take of the process's memory, and how much they hold.
//
// Everything AngelScript allocates (its own structures, compiled code, script objects and the
// buffers of arrays) goes through the allocator installed here, which counts what is held.
// A script's strings and the variants it makes take their memory from the C++ heap instead:
// the string type and the variant bindings count each one's buffer here from the moment it is
// made (a statement's temporaries too), as it grows, and give it back as it goes (ASCountHeld,
// the variants through ASCountAsScripts, which a game variable joins when game memory lets go
// of it while a script holds it). So do the texts scripts give the player to keep, while
// the objects that keep them keep them (ASKeptText.h). So what one run keeps in globals or
// gives an object still counts at the next, and nothing else the player holds ever does.
// Scripts run on the window's thread: so do these.
//
// The line callback of every script aborts the script once the sum passes the limit, so a
// loop overshoots by one pass at most; every operation that grows or copies a string or a
// variant's text asks first (ASReserveHeap) and is refused with an "Out of memory" script
// exception when it would pass the limit, so straight-line code never does. The library
// cannot take a refusal, so nothing it allocates is refused, except an array buffer larger than
// the whole limit, which the array add-on turns into an "Out of memory" script exception.
//
// What the player's own bindings make for a script (a string one returns, an object a script
// creates, beyond the text it is made from) is not counted: a run that lasts long reads the
// heap now and then as well (ASHeapInUse), and counts what grew there beyond what was counted,
// since its start (a handler, which costs less than a reading, since its first reading).
#pragma once

#include <cstddef>

class ASVariant;

constexpr std::size_t kASMemoryLimit = std::size_t{256} << 20;

// Installs the counting allocator; before the first engine of the process is created.
void ASInstallMemoryCounter();
// Bytes held through the library's allocator now.
std::size_t ASMemoryInUse();
// What the scripts may hold, all counted together.
std::size_t ASMemoryLimit();
// Tests lower the limit rather than allocate hundreds of megabytes.
void ASSetMemoryLimit(std::size_t bytes);

// What one thing a script holds on the heap took, `from` bytes, now takes `to`.
void ASCountHeld(std::size_t from, std::size_t to);
// The variant counts itself and its text among what the scripts hold, until its last reference
// goes: one a script makes, or a game variable game memory let go of while a script holds it.
// Nothing is refused here (what grows a text asks ASReserveHeap first).
void ASCountAsScripts(ASVariant& variant);
// All the scripts hold: through the library, their strings and their variants.
std::size_t ASMemoryHeld();
// Before a running script's string or value allocates `bytes`: true when they fit the limit
// beside what the scripts hold. When not, the running script gets the exception "Out of
// memory" and nothing may be allocated. Outside a script run everything fits.
bool ASReserveHeap(std::size_t bytes);
// Whether what the scripts hold passes the limit (what gone holders kept of scripts' texts
// given back first).
bool ASHeldOverLimit();
// Whether `bytes` more fit beside what the scripts hold (what gone holders kept of scripts'
// texts given back first), for what the player is about to count as the scripts' outside a
// run as well as in one; nothing is refused here.
bool ASFitsBesideHeld(std::size_t bytes);

// Bytes the process's heap holds now: every allocation of every thread not freed yet. It takes
// time that grows with the heap's free blocks; only a long run reads it.
std::size_t ASHeapInUse();
// How often the heap was read, for tests.
std::size_t ASHeapReads();
