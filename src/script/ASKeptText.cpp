// The ledger of what holders keep of scripts' texts, by holder and slot.
#include "script/ASKeptText.h"

#include <map>
#include <memory>

#include "core/qrLifetime.h"
#include "script/ASMemory.h"

namespace {

// What each holder counted, by slot; the holder is known by its lifetime's token, so a gone
// holder's entry stays apart from every later one even where its address is used again.
using Slots = std::map<std::string, std::size_t>;
using Holders = std::map<std::weak_ptr<const void>, Slots, std::owner_less<>>;

Holders& Ledger() {
    static Holders holders;
    return holders;
}

} // namespace

bool ASKeepText(const qrLifetime& holder, const std::string& slot, std::size_t bytes) {
    if (!holder.IsAlive()) return true;
    // Reserved before the entry is made: a refusal leaves the ledger as it was.
    const auto found = Ledger().find(holder.Watch());
    std::size_t counted = 0;
    if (found != Ledger().end()) {
        const auto kept = found->second.find(slot);
        if (kept != found->second.end()) counted = kept->second;
    }
    if (bytes <= counted) return true;
    if (!ASReserveHeap(bytes - counted)) return false;
    ASCountHeld(counted, bytes);
    Ledger()[holder.Watch()][slot] = bytes;
    return true;
}

std::size_t ASForgetGoneHolders() {
    std::size_t given = 0;
    Holders& holders = Ledger();
    for (auto it = holders.begin(); it != holders.end();) {
        if (!it->first.expired()) {
            ++it;
            continue;
        }
        for (const auto& [slot, bytes] : it->second)
            given += bytes;
        it = holders.erase(it);
    }
    if (given > 0) ASCountHeld(given, 0);
    return given;
}
