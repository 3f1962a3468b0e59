// The exposed attributes of a scene object or modifier: which of its settings an editor shows,
// and under which label, in the "Custom" section of the sheet of the object's parent. Kept as
// a map from attribute name to label and stored as "Expose" children of the owner's element.
#pragma once

#include <map>
#include <string>

class qrPropertySheet;
class qrXML;

class qrExposedPropsObject {
public:
    virtual ~qrExposedPropsObject() = default;

    // Adds a property per exposed attribute to the sheet's current section; true when it
    // added anything. The base exposes nothing.
    virtual bool BuildExposedProperties(qrPropertySheet* sheet) {
        (void)sheet;
        return false;
    }

    bool IsExposed(const std::string& attribute) const { return exposed_.count(attribute) != 0; }
    // The label of an exposed attribute, "" when it is not exposed.
    std::string GetExposedLabel(const std::string& attribute) const;
    // An empty label or attribute is ignored; a later label replaces an earlier one.
    void SetExposed(const std::string& attribute, const std::string& label);
    const std::map<std::string, std::string>& GetExposed() const { return exposed_; }

    // Replaces the map with the cursor's "Expose" children ("label", "attribute").
    void LoadExposed(qrXML* cursor);
    // One "Expose" child per entry, in attribute order.
    void SaveExposed(qrXML* cursor) const;

protected:
    std::map<std::string, std::string> exposed_;
};
