// Reading and writing one project script.
#include "script/qrScriptEntry.h"

#include "core/qrXML.h"

// Copies a script's name and source between its strings and the cursor's element, leaving the
// cursor where it was.
bool qrScriptEntry::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    // Emptied first, so an entry loaded again without a Body keeps no old source.
    body_.clear();
    if (cursor->EnterChild("Body")) {
        body_ = cursor->GetText();
        cursor->LeaveChild();
    }
    return true;
}

bool qrScriptEntry::Save(qrXML* cursor) const {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->AddChild("Body");
    cursor->AddText(body_, false);
    cursor->LeaveChild();
    return true;
}
