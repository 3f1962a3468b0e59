// Page transition settings: XML and the editor's sheet.
#include "story/vylTransitionSettings.h"

#include <limits>

#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Loads, saves and edits a page's transition settings. The type is stored as a key, while the
// editor works with a position in the list of labels: building the sheet turns the key into a
// position, and the choice handler turns the position back into a key. Both walk the installed
// name map, so its order must not change in between.
vylTransitionSettings::TypeNameSource gTypeNames = nullptr;

const vylTransitionSettings::TypeNames& InstalledTypeNames() {
    // Static, so the returned reference stays valid when no source is installed.
    static const vylTransitionSettings::TypeNames kNone;
    return gTypeNames ? gTypeNames() : kNone;
}

} // namespace

void vylTransitionSettings::SetTypeNameSource(TypeNameSource source) {
    gTypeNames = source;
}

bool vylTransitionSettings::Load(qrXML* cursor) {
    if (!cursor) return false;
    type_ = cursor->ReadString("type", "");
    time_ = cursor->ReadFloat("time", 0.0f);
    // "rgb" wins over "color" when present; Save writes "color" only.
    const char* colorName = cursor->HasAttribute("rgb") ? "rgb" : "color";
    color_ = cursor->ReadColor(colorName, qrColor(0.0f, 0.0f, 0.0f, 0.0f));
    wait_ = cursor->ReadBool("pause", true);
    return true;
}

bool vylTransitionSettings::Save(qrXML* cursor) const {
    if (!cursor) return false;
    cursor->WriteString("type", type_);
    cursor->WriteFloat("time", time_);
    cursor->WriteColor("color", color_);
    cursor->WriteBool("pause", wait_);
    return true;
}

void vylTransitionSettings::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    const auto& names = InstalledTypeNames();
    // Labels count from 1 because position 0 is the "<Select type>" entry.
    std::int32_t index = 1;
    for (const auto& [label, key] : names) {
        if (key == type_) {
            chosenIndex_ = index;
            break;
        }
        ++index;
    }
    qrPropEnum* type = sheet->AddEnum("Type", &chosenIndex_, OnTypeChosen, this);
    type->AddChoice("<Select type>");
    for (const auto& entry : names)
        type->AddChoice(entry.first);
    sheet->AddFloat("Time", &time_, 0.0f, std::numeric_limits<float>::max());
    // The rfind from position 0 is a prefix test, so any key beginning with "gradcolor" gets the
    // colour row.
    if (type_ == "color" || type_ == "flash" || type_.rfind("gradcolor", 0) == 0)
        sheet->AddColor("Color", &color_);
    sheet->AddBool("Wait to complete", &wait_);
}

void vylTransitionSettings::OnTypeChosen(qrProperty* property, void* user) {
    auto* settings = static_cast<vylTransitionSettings*>(user);
    if (!settings) return;
    // Cleared first, so the placeholder or a position past the list leaves no type.
    settings->type_.clear();
    if (settings->chosenIndex_ > 0) {
        const auto& names = InstalledTypeNames();
        std::int32_t index = 1;
        for (const auto& [label, key] : names) {
            // With position 2 chosen, the first pass compares 1 and moves on, the second matches.
            if (index++ != settings->chosenIndex_) continue;
            settings->type_ = key;
            break;
        }
    }
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}
