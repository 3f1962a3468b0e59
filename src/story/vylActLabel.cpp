// Labels in action lists.
#include "story/vylActLabel.h"

#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"

// Offers the label's name for editing and walks it for loading and saving, both directly on name_.
void vylActLabel::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (sheet) sheet->AddString("Name", &name_, &vylAction::OnPropertyChanged, this);
}

void vylActLabel::Sync(vylActionSerializer& s) {
    s.Sync("name", name_, "");
}
