// The undo record of one object's finished drag (moved, resized, scaled, rotated or its pivot
// moved): the transform before the edit, and the one after it, taken when it is undone. The
// object is held weakly: once it is gone (its page rebuilt, the object deleted) the record
// does nothing.
#pragma once

#include "core/qrWeakRef.h"
#include "story/editing/vylUndo.h"
#include "story/vylObjectTransform.h"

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
    qrWeakRef<vylObject> target_;
    vylObjectTransform old_;
    vylObjectTransform new_{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, 0.0f};
};
