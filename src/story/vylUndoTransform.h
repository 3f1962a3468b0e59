// The undo record of one object's finished drag (moved, resized, scaled, rotated or its pivot
// moved): the transform before the edit, and the one after it, taken when it is undone.
#pragma once

#include "story/vylObjectTransform.h"
#include "story/vylUndo.h"

class vylObject;

class vylUndoTransform : public vylUndo {
public:
    vylUndoTransform(vylObject* target, float x, float y, float width, float height, float pivotX,
                     float pivotY, float scale, float rotation);

    void Undo() override;
    void Redo() override;
    const char* Description() const override { return "Transform object"; }

    const vylObjectTransform& GetOldTransform() const { return old_; }
    const vylObjectTransform& GetNewTransform() const { return new_; }

private:
    vylObject* target_;
    vylObjectTransform old_;
    vylObjectTransform new_{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, 0.0f};
};
