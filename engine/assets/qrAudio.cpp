// The audio asset's definition.
#include "assets/qrAudio.h"

#include "core/qrXML.h"

// Copies a sound's name and path between definition and asset; a path read from "src" is saved as
// "source".
bool qrAudio::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    source_ = cursor->ReadString("src", "");
    // Presence decides, not content: an empty "source" still replaces "src".
    if (cursor->HasAttribute("source")) source_ = cursor->ReadString("source", "");
    return true;
}

bool qrAudio::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteString("source", source_);
    return true;
}
