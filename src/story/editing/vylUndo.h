// One reversible edit of the editing aids, as the undo history keeps it: it can undo and redo
// itself on the story objects it names and says what it was in a few words.
#pragma once

class vylUndo {
public:
    vylUndo() = default;
    vylUndo(const vylUndo&) = delete;
    vylUndo& operator=(const vylUndo&) = delete;

    // The state before the edit.
    virtual void Undo() = 0;
    // The edit again.
    virtual void Redo() = 0;
    // Called before the history deletes the record.
    virtual void Discard() {}
    virtual ~vylUndo() = default;
    // A constant text naming the edit.
    virtual const char* Description() const = 0;
};
