// The ledger of what keepers keep of scripts' texts, by the object that keeps them and slot.
#include "script/ASKeptText.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/qrLifetime.h"
#include "script/ASMemory.h"

namespace {

// Keepers are known by their lifetimes' tokens, so a gone keeper stays apart from every later
// one even where its address is used again.
using Token = std::weak_ptr<const void>;

// One text an object keeps. A bare live object (no story object) has no copy.
struct Kept {
    Token story;
    std::size_t copy = 0;   // the story object's copy of the text it keeps now
    std::size_t layout = 0; // what a live object built from the story object lays that out into
    std::map<Token, std::size_t, std::owner_less<>> lives; // the most each live object laid out
    std::size_t counted = 0;
};

// What the live objects that stand laid out.
std::size_t LaidOut(const Kept& kept) {
    std::size_t lives = 0;
    for (const auto& [live, bytes] : kept.lives)
        if (!live.expired()) lives += bytes;
    return lives;
}

// What the text counts for as its keepers stand.
std::size_t Counts(const Kept& kept) {
    const std::size_t lives = LaidOut(kept);
    if (kept.story.expired()) return lives;
    return kept.copy + std::max(kept.layout, lives);
}

bool AnyGone(const Kept& kept) {
    if (kept.copy + kept.layout > 0 && kept.story.expired()) return true;
    return std::any_of(kept.lives.begin(), kept.lives.end(),
                       [](const auto& live) { return live.first.expired(); });
}

// Lets go of the keepers that are gone; the bytes that gives back.
std::size_t ForgetGone(Kept& kept) {
    if (kept.story.expired()) kept.copy = kept.layout = 0;
    std::erase_if(kept.lives, [](const auto& live) { return live.first.expired(); });
    const std::size_t counted = Counts(kept);
    const std::size_t given = kept.counted - counted;
    kept.counted = counted;
    return given;
}

// Each text by the object that keeps it, its story object's token when it has one, and slot.
using Slots = std::map<std::string, Kept>;
using Ledger = std::map<Token, Slots, std::owner_less<>>;

Ledger& Texts() {
    static Ledger ledger;
    return ledger;
}

// The text `keeper` keeps in `slot`, what gone keepers of it counted given back; a new one
// counts nothing.
Kept Current(const Token& keeper, const std::string& slot) {
    const auto slots = Texts().find(keeper);
    if (slots == Texts().end()) return {};
    const auto found = slots->second.find(slot);
    if (found == slots->second.end()) return {};
    if (const std::size_t given = ForgetGone(found->second)) ASCountHeld(given, 0);
    return found->second;
}

// The texts the story object keeps, what gone keepers of them counted given back; null when it
// keeps none.
Slots* StoryTexts(const qrLifetime& story) {
    if (!story.IsAlive()) return nullptr;
    const auto slots = Texts().find(story.Watch());
    if (slots == Texts().end()) return nullptr;
    std::size_t given = 0;
    for (auto& [name, kept] : slots->second)
        given += ForgetGone(kept);
    if (given > 0) ASCountHeld(given, 0);
    return &slots->second;
}

// What one more live object laying out the text the story object keeps now adds to what the
// text counts: nothing while no live object laid it out (the story object counts that one).
std::size_t CopyAdds(const Kept& kept) {
    if (kept.story.expired()) return 0;
    return std::min(kept.layout, LaidOut(kept));
}

} // namespace

bool ASKeepText(const ASTextKeepers& keepers, const std::string& slot, std::size_t textBytes,
                std::size_t laidOutPerByte, const std::function<bool()>& take) {
    const bool story = keepers.story && keepers.story->IsAlive();
    const bool live = keepers.live && keepers.live->IsAlive();
    if (!story && !live) return take();
    const Token keeper = story ? keepers.story->Watch() : keepers.live->Watch();
    Kept kept = Current(keeper, slot);
    const std::size_t before = kept.counted;
    const std::size_t laidOut = textBytes * laidOutPerByte;
    if (story) {
        kept.story = keeper;
        kept.copy = textBytes;
        kept.layout = laidOut;
    }
    if (live) {
        std::size_t& most = kept.lives[keepers.live->Watch()];
        most = std::max(most, laidOut);
    }
    kept.counted = Counts(kept);
    // Reserved before the ledger changes: a refusal, here or by the keepers, leaves it as it was.
    if (kept.counted > before && !ASReserveHeap(kept.counted - before)) return false;
    if (!take()) return false;
    ASCountHeld(before, kept.counted);
    Texts()[keeper][slot] = std::move(kept);
    return true;
}

bool ASCopyFits(const qrLifetime& story) {
    const Slots* slots = StoryTexts(story);
    if (!slots) return true;
    std::size_t adds = 0;
    for (const auto& [name, kept] : *slots)
        adds += CopyAdds(kept);
    return adds == 0 || ASFitsBesideHeld(adds);
}

void ASKeepCopy(const qrLifetime& story, const qrLifetime& live) {
    Slots* slots = StoryTexts(story);
    if (!slots || !live.IsAlive()) return;
    for (auto& [name, kept] : *slots) {
        if (kept.story.expired()) continue;
        std::size_t& most = kept.lives[live.Watch()];
        most = std::max(most, kept.layout);
        const std::size_t counted = Counts(kept);
        ASCountHeld(kept.counted, counted);
        kept.counted = counted;
    }
}

std::size_t ASForgetGoneHolders() {
    std::size_t given = 0;
    Ledger& texts = Texts();
    for (auto keeper = texts.begin(); keeper != texts.end();) {
        Slots& slots = keeper->second;
        for (auto slot = slots.begin(); slot != slots.end();) {
            Kept& kept = slot->second;
            if (AnyGone(kept)) given += ForgetGone(kept);
            const bool gone = kept.story.expired() && kept.lives.empty();
            slot = gone ? slots.erase(slot) : std::next(slot);
        }
        keeper = slots.empty() ? texts.erase(keeper) : std::next(keeper);
    }
    if (given > 0) ASCountHeld(given, 0);
    return given;
}
