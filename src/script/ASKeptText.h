// What the player keeps of the texts scripts give it (a text's words, a button's caption, an
// object made from markup): counted among what the scripts hold (ASMemory.h) for as long as
// what keeps it lives. Leans on the script memory and on the keepers' lifetimes.
//
// Two things keep such a text. A live object lays it out (strings, glyph records, vertex
// buffers), and what it laid out only grows: a shorter text that replaces a longer one frees
// nothing, so a live object counts the most it ever laid out, until it goes. A story object
// keeps a copy in its definition, which every live object built from it lays out again; it
// may stay all story (a screen's, a shared layer's), so it counts the text it keeps now, its
// copy and one layout of it, and a shorter text gives back the difference. The first live
// object built from that definition is that layout; each one built beside it (every screen
// over the page that shows a shared layer builds its own) lays it out once more and counts
// that too: the story object counts its copy and the larger of its one layout and what its
// live objects laid out together.
//
// Keepers die in many places (a page's scene taken down, a closed screen, a script's Destroy, a
// parent deleting its children) that know nothing of scripts, so the ledger watches each one's
// lifetime and gives back what gone keepers counted as a run takes its heap base and before
// anything would be refused for want of memory.
#pragma once

#include <cstddef>
#include <functional>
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
// byte: when that fits beside what the scripts hold (ASReserveHeap) or takes no more than was
// counted already, `take` gives the keepers the text, and what they keep is counted once they
// took it; otherwise the running script gets "Out of memory" and `take` is not called. A
// keeper may refuse the text all the same (the texts' own bound): `take` then answers false,
// and nothing is counted. True when the text was kept. Keepers that are gone keep nothing.
bool ASKeepText(const ASTextKeepers& keepers, const std::string& slot, std::size_t textBytes,
                std::size_t laidOutPerByte, const std::function<bool()>& take);
// Before a live object is built from the story object's definition: true when laying out once
// more the scripts' texts the story object keeps fits beside what the scripts hold (always for
// a story object that keeps none, or none laid out now), whether a script runs or not; false
// when it does not, and the live object must not be built.
bool ASCopyFits(const qrLifetime& story);
// The live object just built from the story object's definition counts what it laid out of
// the scripts' texts the story object keeps, for as long as it lives.
void ASKeepCopy(const qrLifetime& story, const qrLifetime& live);
// Gives back what keepers that are gone counted; the bytes given back.
std::size_t ASForgetGoneHolders();
