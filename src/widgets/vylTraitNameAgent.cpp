// The speaker name agent.
#include "widgets/vylTraitNameAgent.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

// Reads, writes and edits a single flag. Only false needs to be written, because Load takes a
// missing attribute as true.
bool vylTraitNameAgent::Load(qrXML* cursor) {
    if (!cursor) return false;
    actorColor_ = cursor->ReadBool("actor-color", true);
    return true;
}

bool vylTraitNameAgent::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    cursor->WriteBoolIfFalse("actor-color", actorColor_);
    return true;
}

void vylTraitNameAgent::BuildPropertySheet(qrPropertySheet* sheet) {
    if (sheet) sheet->AddBool("Show actor color", &actorColor_);
}
