// Prefabs: the copy of their definition.
#include "widgets/vylPrefab.h"

#include "core/qrXML.h"

// Keeps a loaded element as its own XML copy and hands that copy back on saving.
vylPrefab::vylPrefab() = default;

// Defined here, where qrXML is a complete type, because the unique_ptr needs that to delete the
// definition.
vylPrefab::~vylPrefab() = default;

bool vylPrefab::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    definition_ = std::make_unique<qrXML>(*cursor);
    return true;
}

bool vylPrefab::Save(qrXML* cursor) {
    if (!cursor) return false;
    if (definition_) return cursor->ReplaceWith(*definition_);
    cursor->WriteString("name", name_);
    return true;
}
