// Swapping the positions of a multi-object move.
#include "story/editing/vylUndoMultiMove.h"

#include <algorithm>
#include <utility>

#include "story/vylObject.h"

vylUndoMultiMove::vylUndoMultiMove(const std::list<vylObject*>& objects,
                                   const std::vector<qrVector2>& positions)
    : objects_(objects.begin(), objects.end()), positions_(positions) {}

void vylUndoMultiMove::Swap() {
    const std::size_t n = std::min(objects_.size(), positions_.size());
    for (std::size_t i = 0; i < n; ++i) {
        vylObject* object = objects_[i].Get();
        // A missing object's slot is left as it is, so later pairs still match by index.
        if (!object) continue;
        vylObjectTransform transform = object->GetTransform();
        // The slot now keeps the position being replaced, so the next call reverses this one:
        // stored 10 and current 30 become stored 30 and current 10.
        std::swap(transform.position, positions_[i]);
        object->SetTransform(transform);
    }
}
