// What the player keeps of the texts scripts give it (a text's words, a button's caption, an
// object made from markup): counted among what the scripts hold (ASMemory.h) for as long as
// what keeps it lives. Leans on the script memory and on the keepers' lifetimes.
//
// Two things keep such a text. A live object lays it out (strings, glyph records, vertex
// buffers), and what it laid out only grows: a shorter text that replaces a longer one frees
// nothing, so a live object counts the most it ever laid out, until it goes. A story object
// keeps a copy in its definition, which every live object built from it lays out again; it
// may stay all story (a screen's, a shared layer's), so it counts the text it keeps now, its
// copy and one layout of it, and a shorter text gives back the difference. A live object
// shown from that definition is that layout, counted once: the story object counts its copy
// and the larger of that layout and what its live objects laid out.
//
// Keepers die in many places (a page's scene taken down, a closed screen, a script's Destroy, a
// parent deleting its children) that know nothing of scripts, so the ledger watches each one's
// lifetime and gives back what gone keepers counted as a run takes its heap base and before
// anything would be refused for want of memory.
#pragma once

#include <cstddef>
#include <string>

class qrLifetime;

// Who keeps a text a script gives an object: its story object, when it is one, and the live
// object the text is set on, when it has one (null for none).
struct ASTextKeepers {
    const qrLifetime* story = nullptr;
    const qrLifetime* live = nullptr;
};

// Before the keepers keep a script's text of `textBytes` bytes in `slot` (one slot for each
// text an object keeps), which a live object lays out into `laidOutPerByte` bytes for each
// byte: true, and counted, when that fits beside what the scripts hold (ASReserveHeap) or takes
// no more than was counted already; otherwise the running script gets "Out of memory" and the
// text must not be kept. Keepers that are gone keep nothing.
bool ASKeepText(const ASTextKeepers& keepers, const std::string& slot, std::size_t textBytes,
                std::size_t laidOutPerByte);
// Gives back what keepers that are gone counted; the bytes given back.
std::size_t ASForgetGoneHolders();
