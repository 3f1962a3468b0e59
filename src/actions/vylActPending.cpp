// Actions kept but not run.
#include "actions/vylActPending.h"

#include "core/qrXML.h"

// Load copies the whole element and Save writes that copy back uninterpreted; with nothing loaded,
// Save succeeds and leaves the cursor as it was.
vylActPending::vylActPending() : vylAction(0) {}

vylActPending::~vylActPending() = default;

bool vylActPending::Load(qrXML* cursor) {
    if (!cursor) return false;
    element_ = std::make_unique<qrXML>(*cursor);
    return true;
}

bool vylActPending::Save(qrXML* cursor) {
    if (!cursor) return false;
    if (!element_) return true;
    // The type already on the cursor is read before the copy, which could replace it, and written
    // back afterwards.
    const bool hadType = cursor->HasAttribute("type");
    const std::string type = cursor->ReadString("type", "");
    cursor->CopyContent(*element_);
    if (hadType) cursor->WriteString("type", type);
    return true;
}

void vylActPending::Execute() {
    ReportError(kCannotRun);
    SetDone(true);
}
