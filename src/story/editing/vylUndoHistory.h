// The bounded history of reversible edits (at most 100): the scene manipulator pushes a record
// for every finished drag; a push forgets what could be redone, and the oldest record goes
// once there are too many. The player offers no undo command of its own, so the history only
// collects; the story application empties it when a story ends. Window thread only.
#pragma once

#include <list>
#include <memory>

#include "core/qrSingleton.h"
#include "story/editing/vylUndo.h"

class vylUndoHistory : public qrSingleton<vylUndoHistory> {
    friend class qrSingleton<vylUndoHistory>;

public:
    static constexpr int kLimit = 100;

    ~vylUndoHistory();

    // Takes the record (null: nothing happens).
    void Push(vylUndo* record);
    // Discards and deletes every record.
    void Clear();

    const std::list<std::unique_ptr<vylUndo>>& GetUndoList() const { return undo_; }
    const std::list<std::unique_ptr<vylUndo>>& GetRedoList() const { return redo_; }
    // The newest record undone and moved to the redo list, or the newest of that list redone
    // and moved back; false when there is none. What fills the redo list that a push empties;
    // the player itself offers neither command.
    bool Undo();
    bool Redo();

private:
    vylUndoHistory() = default;
    static void DiscardAll(std::list<std::unique_ptr<vylUndo>>& records);

    std::list<std::unique_ptr<vylUndo>> undo_; // oldest first
    std::list<std::unique_ptr<vylUndo>> redo_;
};
