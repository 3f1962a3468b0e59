// Attribute walks of actions.
#include "story/vylActionSerializer.h"

#include "core/qrXML.h"

// Each overload moves one attribute between a variable and the cursor's element, in the direction
// fixed when the serializer was made. Loading always overwrites the variable; saving only reads
// it.
void vylActionSerializer::Sync(const char* name, std::string& value, const std::string& missing,
                               bool written) {
    // `written` plays no part in loading, so an attribute that a save left out comes back as
    // `missing`, not as the value held before.
    if (IsLoading())
        value = cursor_.ReadString(name, missing);
    else if (written)
        cursor_.WriteString(name, value);
}

void vylActionSerializer::Sync(const char* name, int& value, int missing, bool written) {
    if (IsLoading())
        value = cursor_.ReadInt(name, missing);
    else if (written)
        cursor_.WriteInt(name, value);
}

void vylActionSerializer::Sync(const char* name, float& value, float missing, bool written) {
    if (IsLoading())
        value = cursor_.ReadFloat(name, missing);
    else if (written)
        cursor_.WriteFloat(name, value);
}

// The two defaults must agree: a false left out through `written` loads as true when `missing` is
// true.
void vylActionSerializer::Sync(const char* name, bool& value, bool missing, bool written) {
    if (IsLoading())
        value = cursor_.ReadBool(name, missing);
    else if (written)
        cursor_.WriteBool(name, value);
}

void vylActionSerializer::Sync(const char* name, qrVector2& value, const qrVector2& missing, bool written) {
    if (IsLoading())
        value = cursor_.ReadVector2(name, missing);
    else if (written)
        cursor_.WriteVector2(name, value);
}

void vylActionSerializer::Sync(const char* name, qrColor& value, const qrColor& missing, bool written) {
    if (IsLoading())
        value = cursor_.ReadColor(name, missing);
    else if (written)
        cursor_.WriteColor(name, value);
}
