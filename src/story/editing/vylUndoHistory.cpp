// The undo history's lists.
#include "story/editing/vylUndoHistory.h"

#include <iterator>

vylUndoHistory::~vylUndoHistory() {
    Clear();
}

void vylUndoHistory::DiscardAll(std::list<std::unique_ptr<vylUndo>>& records) {
    for (const std::unique_ptr<vylUndo>& record : records)
        record->Discard();
    records.clear();
}

void vylUndoHistory::Push(vylUndo* record) {
    if (!record) return;
    undo_.emplace_back(record);
    // The records undone earlier lead on from a state this new edit has replaced, so they can no
    // longer be redone.
    DiscardAll(redo_);
    // One record a push, so the list never holds more than the limit.
    if (static_cast<int>(undo_.size()) > kLimit) {
        // Discard needs the record alive, so it comes before the pop that deletes it; the 101st
        // push drops the oldest here.
        undo_.front()->Discard();
        undo_.pop_front();
    }
}

void vylUndoHistory::Clear() {
    DiscardAll(undo_);
    DiscardAll(redo_);
}

bool vylUndoHistory::Undo() {
    if (undo_.empty()) return false;
    undo_.back()->Undo();
    // Splicing hands over the list node with its ownership, and the back of either list is the
    // next record to take.
    redo_.splice(redo_.end(), undo_, std::prev(undo_.end()));
    return true;
}

bool vylUndoHistory::Redo() {
    if (redo_.empty()) return false;
    redo_.back()->Redo();
    undo_.splice(undo_.end(), redo_, std::prev(redo_.end()));
    return true;
}
