// Undoing and redoing one object's transform.
#include "story/editing/vylUndoTransform.h"

#include "story/vylObject.h"

vylUndoTransform::vylUndoTransform(vylObject* target, float x, float y, float width, float height,
                                   float pivotX, float pivotY, float scale, float rotation)
    : target_(target), old_{{x, y}, {width, height}, {pivotX, pivotY}, scale, rotation} {}

void vylUndoTransform::Undo() {
    vylObject* target = target_.Get();
    if (!target) return;
    // Read before SetTransform overwrites it, since Redo has no other source for the state after
    // the edit; until a first Undo, new_ holds only its defaults.
    new_ = target->GetTransform();
    target->SetTransform(old_);
}

void vylUndoTransform::Redo() {
    if (vylObject* target = target_.Get()) target->SetTransform(new_);
}
