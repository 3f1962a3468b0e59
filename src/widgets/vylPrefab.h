// The "Prefab" asset: a named, reusable object description kept as XML, from which other parts
// of the story build objects. It has no preview and nothing to rebuild after a device reset.
#pragma once

#include <memory>
#include <string>

#include "assets/qrResource.h"

class qrXML;

class vylPrefab : public qrResource {
public:
    vylPrefab();
    ~vylPrefab() override;

    std::string GetTypeName() const override { return "Prefab"; }
    // "name", and a deep copy of the element (attributes and children) in place of the last.
    bool Load(qrXML* cursor) override;
    // The element becomes the copy; before any load only "name" is written.
    bool Save(qrXML* cursor) override;

    // The kept definition (its root is the copied element), or null before a load.
    const qrXML* GetDefinition() const { return definition_.get(); }

    static qrResource* Create() { return new vylPrefab(); }

private:
    std::unique_ptr<qrXML> definition_;
};
