// "Meta" children of asset definitions.
#include "assets/qrAssetMetaInfo.h"

#include "core/StringUtils.h"
#include "core/qrXML.h"

// Reads and writes the optional "Meta" child through the caller's cursor, stepping back out of the
// child before returning.
bool qrAssetMetaInfo::Load(qrXML* cursor) {
    if (!cursor) return false;
    // Cleared before the lookup: after a reload without "Meta" the old strings remain, but Save
    // writes none of them.
    present = false;
    if (!cursor->EnterChild("Meta")) return true;
    thumbnail = cursor->ReadString("thumbnail", "");
    author = cursor->ReadString("author", "");
    comment = cursor->ReadString("comment", "");
    className = ToLowerCopy(cursor->ReadString("class", ""));
    present = true;
    cursor->LeaveChild();
    return true;
}

void qrAssetMetaInfo::Save(qrXML* cursor) {
    if (!cursor || !present) return;
    if (!cursor->AddChild("Meta")) return;
    cursor->WriteString("thumbnail", thumbnail);
    cursor->WriteString("author", author);
    cursor->WriteString("comment", comment);
    cursor->WriteString("class", className);
    cursor->LeaveChild();
}
