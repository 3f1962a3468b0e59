// Burial and emptying; leans on nothing.
#include "story/vylGraveyard.h"

vylGraveyard::vylGraveyard() : previous_(current_) {
    current_ = this;
}

vylGraveyard::~vylGraveyard() {
    Empty();
    if (current_ == this) current_ = previous_;
}

void vylGraveyard::Empty() {
    // A deleted object may bury more (a list its actions): take the graves out before deleting,
    // so the vector is never changed under its own destruction.
    while (!graves_.empty()) {
        std::vector<std::shared_ptr<void>> batch;
        batch.swap(graves_);
        // In burial order: a page goes before the shared layers its scene lists.
        for (auto& grave : batch)
            grave.reset();
    }
}
