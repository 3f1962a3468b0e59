// Exposed attributes and their "Expose" XML entries.
#include "scene/properties/qrExposedPropsObject.h"

#include "core/qrXML.h"

// Keeps the attribute-to-label map and moves it to and from "Expose" child elements. Loading
// passes each entry through SetExposed, so incomplete ones are dropped and a repeated attribute
// keeps its last label.
std::string qrExposedPropsObject::GetExposedLabel(const std::string& attribute) const {
    const auto it = exposed_.find(attribute);
    return it == exposed_.end() ? std::string() : it->second;
}

void qrExposedPropsObject::SetExposed(const std::string& attribute, const std::string& label) {
    if (attribute.empty() || label.empty()) return;
    exposed_[attribute] = label;
}

void qrExposedPropsObject::LoadExposed(qrXML* cursor) {
    exposed_.clear();
    // The map is already cleared here, so a null cursor or an element without entries leaves
    // nothing exposed.
    if (!cursor || !cursor->EnterChild("Expose")) return;
    do {
        SetExposed(cursor->ReadString("attribute", ""), cursor->ReadString("label", ""));
    } while (cursor->NextSibling("Expose"));
    cursor->LeaveChild();
}

void qrExposedPropsObject::SaveExposed(qrXML* cursor) const {
    if (!cursor) return;
    for (const auto& [attribute, label] : exposed_) {
        cursor->AddChild("Expose");
        cursor->WriteString("label", label);
        cursor->WriteString("attribute", attribute);
        cursor->LeaveChild();
    }
}
