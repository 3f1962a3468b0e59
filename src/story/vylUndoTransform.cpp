// Undoing and redoing one object's transform.
#include "story/vylUndoTransform.h"

#include "story/vylObject.h"

// Swaps one object between two transforms: the one given at construction and the one read from the
// object when the edit is undone. A null target makes both directions do nothing.
vylUndoTransform::vylUndoTransform(vylObject* target, float x, float y, float width, float height,
                                   float pivotX, float pivotY, float scale, float rotation)
    : target_(target), old_{{x, y}, {width, height}, {pivotX, pivotY}, scale, rotation} {}

void vylUndoTransform::Undo() {
    if (!target_) return;
    // Read before old_ goes back on, because SetTransform replaces it; Redo reapplies this value,
    // so an Undo has to come first.
    new_ = target_->GetTransform();
    target_->SetTransform(old_);
}

void vylUndoTransform::Redo() {
    if (!target_) return;
    target_->SetTransform(new_);
}
