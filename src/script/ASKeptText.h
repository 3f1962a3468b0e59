// What the player keeps of the texts scripts give it (a text's words, a button's caption, an
// object made from markup): counted among what the scripts hold (ASMemory.h) for as long as
// the object that keeps it lives. Leans on the script memory and on the holders' lifetimes.
//
// A holder counts, for each text it keeps, the most that text ever took: what a text object
// lays a text out into (strings, glyph records, vertex buffers) only grows, so a shorter text
// that replaces a longer one frees nothing, and neither does it give anything back here. What
// a holder counted is given back once it is gone: an object dies in many places (a page's
// scene taken down, a script's Destroy, a parent deleting its children) that know nothing of
// scripts, so the ledger watches each holder's lifetime and lets go of what gone holders kept
// as a run takes its heap base and before anything would be refused for want of memory.
#pragma once

#include <cstddef>
#include <string>

class qrLifetime;

// Before `holder` keeps a script's text in `slot` (one slot for each text it keeps), taking
// `bytes` for it: true, and counted, when that fits beside what the scripts hold (ASReserveHeap)
// or takes no more than the slot took already; otherwise the running script gets "Out of
// memory" and the text must not be kept. A holder that is gone keeps nothing.
bool ASKeepText(const qrLifetime& holder, const std::string& slot, std::size_t bytes);
// Gives back what holders that are gone kept; the bytes given back.
std::size_t ASForgetGoneHolders();
