// Labels in action lists.
#include "story/vylActLabel.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

void vylActLabel::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (sheet) sheet->AddString("Name", &name_, &vylAction::OnPropertyChanged, this);
}

bool vylActLabel::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    return true;
}

bool vylActLabel::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    return true;
}
