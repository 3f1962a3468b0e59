// What a group of variants may hold together: game memory's variables count their names,
// texts and bookkeeping against one bound, so that neither a script nor a loaded file can grow
// it without end (and a saved game always holds what a reader takes). A variant of a budget
// asks it before its text grows; refused, the variant keeps its value, a running script stops
// with the exception kFullMessage, and outside a script the log says so once while the budget
// stays full.
#pragma once

#include <cstddef>

class ASVariantBudget {
public:
    static constexpr const char* kFullMessage = "Game memory is full";

    explicit ASVariantBudget(std::size_t limit) : limit_(limit) {}
    ASVariantBudget(const ASVariantBudget&) = delete;
    ASVariantBudget& operator=(const ASVariantBudget&) = delete;

    // What held `from` bytes now holds `to`: true, and counted, when the sum stays within the
    // limit or does not grow; refused (and reported) otherwise.
    bool Resize(std::size_t from, std::size_t to);
    std::size_t GetHeld() const { return held_; }
    std::size_t GetLimit() const { return limit_; }

private:
    void Refuse();

    std::size_t limit_;
    std::size_t held_ = 0;
    // Whether the log has said the budget is full since it last had room.
    bool told_ = false;
};
