// The base of every asset type: a named object loaded from its XML definition, shared and
// use-counted by the asset manager. Device data is rebuilt by Reload after a device reset.
#pragma once

#include <string>

#include "core/qrInspectable.h"

class qrXML;
class qrObject;

class qrResource : public qrInspectable {
public:
    ~qrResource() override = default;

    // The asset type ("Texture", "Audio", "Font", ...); loaded assets are keyed by it.
    virtual std::string GetTypeName() const = 0;
    // Reads the definition element under the cursor and loads the data; false: unusable.
    virtual bool Load(qrXML* cursor) = 0;
    // Writes the definition attributes onto the element under the cursor.
    virtual bool Save(qrXML* cursor) = 0;
    // A new scene object showing the asset, owned by the caller; null when there is none.
    virtual qrObject* CreatePreview() { return nullptr; }
    // Rebuilds device data after a device reset.
    virtual bool Reload() { return true; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

protected:
    std::string name_;
};
