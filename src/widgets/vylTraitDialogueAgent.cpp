// The dialogue text agent.
#include "widgets/vylTraitDialogueAgent.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

// Reads, writes and edits a single flag. Save leaves it out while it is true and Load takes a
// missing attribute as true, so the default survives a round trip.
bool vylTraitDialogueAgent::Load(qrXML* cursor) {
    if (!cursor) return false;
    actorColor_ = cursor->ReadBool("actor-color", true);
    return true;
}

bool vylTraitDialogueAgent::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    cursor->WriteBoolIfFalse("actor-color", actorColor_);
    return true;
}

void vylTraitDialogueAgent::BuildPropertySheet(qrPropertySheet* sheet) {
    if (sheet) sheet->AddBool("Show actor color", &actorColor_);
}
