// Keeps objects that were replaced while the frame may still be inside them until the story
// player's update ends: an action whose Execute changed the page (its page reads itself back
// and drops its actions), a script on a page that a loaded game leaves, the structure a story's
// end restores. Whatever replaces such objects buries them here instead of deleting them. The
// story player opens the graveyard while it exists and empties it at the end of every update;
// with no graveyard open, a buried object is deleted at once.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class vylGraveyard {
public:
    // Opens as the current graveyard (the previous one stays open underneath and comes back
    // when this one closes).
    vylGraveyard();
    // Empties, then closes.
    ~vylGraveyard();
    vylGraveyard(const vylGraveyard&) = delete;
    vylGraveyard& operator=(const vylGraveyard&) = delete;

    template <class T>
    static void Bury(std::unique_ptr<T> object) {
        if (!object || !current_) return;
        current_->graves_.push_back(std::shared_ptr<void>(std::move(object)));
    }

    // Deletes everything buried, including what the deleted objects bury in turn.
    void Empty();
    std::size_t GetCount() const { return graves_.size(); }
    static vylGraveyard* Current() { return current_; }

private:
    std::vector<std::shared_ptr<void>> graves_;
    vylGraveyard* previous_;

    static inline vylGraveyard* current_ = nullptr;
};
