// The scene-object type "Menu": what a choice-menu template definition loads into when the
// editor or the catalog makes one. A container that keeps a copy of the definition it was
// loaded from (so saving writes the template back unchanged) and shows three sample buttons
// made from the template's button definition.
#pragma once

#include <memory>

#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"

class vylMenu : public qrContainer {
public:
    // A new empty menu without a definition.
    static qrObject* Create();

    bool IsA(std::string_view type) const override { return type == "Menu" || qrContainer::IsA(type); }
    const char* GetTypeName() const override { return "Menu"; }
    // LoadDefinition, then BuildPreview.
    bool Load(qrXML* cursor) override;
    // The definition as it was loaded; without one only "name". True.
    bool Save(qrXML* cursor, int flags) override;

    // Stage-sized (800 x 600 without a stage), then the object's own attributes and children;
    // keeps a copy of the element. False for a null cursor or a refused element.
    bool LoadDefinition(qrXML* cursor);
    // Three sample buttons laid out in the menu's size; nothing without a definition or a
    // button name, and no more after the first that cannot be made.
    void BuildPreview();
    const qrXML* GetDefinition() const { return definition_.get(); }

private:
    std::unique_ptr<qrXML> definition_;
};
