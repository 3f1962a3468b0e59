// The undo record of a move of several objects: each object with the other position of a swap
// (at first its position before the move). Undo and redo are the same swap. The objects are
// held weakly: one that is gone is passed over.
#pragma once

#include <list>
#include <vector>

#include "core/qrMath.h"
#include "core/qrWeakRef.h"
#include "story/editing/vylUndo.h"

class vylObject;

class vylUndoMultiMove : public vylUndo {
public:
    vylUndoMultiMove(const std::list<vylObject*>& objects, const std::vector<qrVector2>& positions);

    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    const char* Description() const override { return "Move multiple objects"; }

private:
    // As many pairs as the shorter list holds.
    void Swap();

    std::vector<qrWeakRef<vylObject>> objects_;
    std::vector<qrVector2> positions_;
};
