// Sections, adding and removing properties, and change announcements; leans on the property
// classes and their bindings.
#include "scene/properties/qrPropertySheet.h"

#include <algorithm>
#include <utility>

#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropBool.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropInt.h"
#include "scene/properties/qrPropLongString.h"
#include "scene/properties/qrPropSlider.h"
#include "scene/properties/qrPropString.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropTitle.h"
#include "scene/properties/qrPropertyBind.h"

// Builds the ordered sections of an inspector and owns the properties in them. AddTitle chooses
// the current section; a typed adder then makes a property, loads it from its field, binds it and
// passes it to Append, which files it under the title current at that moment. Removal goes through
// Detach, which takes the ownership out of whichever list holds it. Adding and removing do not
// call NotifyChanged, so announcing a change is left to the caller.
qrPropertySheet::qrPropertySheet() = default;
qrPropertySheet::~qrPropertySheet() = default;

qrPropertySection* qrPropertySheet::FindSection(const std::string& title) {
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const qrPropertySection& s) { return s.title == title; });
    // The pointer leads into the vector, so it is good only until a section is added.
    return it == sections_.end() ? nullptr : &*it;
}

template <class P>
P* qrPropertySheet::Append(std::unique_ptr<P> property) {
    // Taken before the move, which leaves `property` null.
    P* const added = property.get();
    added->SetSheet(this);
    if (qrPropertySection* section = FindSection(currentTitle_)) {
        section->properties.push_back(std::move(property));
        // Only entries in sections count. Detach subtracts in the same case alone, which keeps the
        // number right.
        ++propertyCount_;
    } else {
        // Before the first AddTitle there is no section at all, so properties land here. They
        // still have their sheet set and follow its suppress flag.
        unsorted_.push_back(std::move(property));
    }
    return added;
}

template <class T, class P>
P* qrPropertySheet::AddBound(std::unique_ptr<P> property, T* target, qrPropertyChangedCallback callback,
                             void* user) {
    // The binding keeps a plain pointer to the property, which stays valid because only the owning
    // pointer moves from here on, not the object. With a null target UpdateProperty returns at
    // once and the property keeps the value it was constructed with.
    auto binding = std::make_unique<qrPropertyBind<T>>(property.get(), target, callback, user);
    // Loaded before the property holds the binding, so building a sheet never writes a field
    // or calls a callback.
    binding->UpdateProperty();
    property->SetBinding(std::move(binding));
    return Append(std::move(property));
}

qrProperty* qrPropertySheet::AddTitle(const std::string& title) {
    // Set before the lookup, so the properties that follow go to this section whether it is new or
    // reopened.
    currentTitle_ = title;
    qrPropertySection* section = FindSection(title);
    // Reopened: the section keeps its first entry (its title) and the new title is dropped.
    if (section && !section->properties.empty()) return section->properties.front().get();
    // A section that has lost all its entries is used again: it gets a fresh title property and
    // keeps its place in the order.
    if (!section) sections_.push_back(qrPropertySection{title, {}});
    return Append(std::make_unique<qrPropTitle>(title));
}

qrPropString* qrPropertySheet::AddString(const std::string& label, std::string* target,
                                         qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropString>(label), target, callback, user);
}

qrPropLongString* qrPropertySheet::AddLongString(const std::string& label, std::string* target,
                                                 qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropLongString>(label), target, callback, user);
}

qrPropStringEnum* qrPropertySheet::AddStringEnum(const std::string& label, std::string* target,
                                                 qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropStringEnum>(label), target, callback, user);
}

qrPropFloat* qrPropertySheet::AddFloat(const std::string& label, float* target, float minimum, float maximum,
                                       qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropFloat>(label, minimum, maximum), target, callback, user);
}

qrPropSlider* qrPropertySheet::AddSlider(const std::string& label, float* target, float minimum,
                                         float maximum, qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropSlider>(label, minimum, maximum), target, callback, user);
}

qrPropAngle* qrPropertySheet::AddAngle(const std::string& label, float* target,
                                       qrPropertyChangedCallback callback, void* user, bool isSigned) {
    return AddBound(std::make_unique<qrPropAngle>(label, isSigned), target, callback, user);
}

qrPropInt* qrPropertySheet::AddInt(const std::string& label, std::int32_t* target, std::int32_t minimum,
                                   std::int32_t maximum, qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropInt>(label, minimum, maximum), target, callback, user);
}

qrPropEnum* qrPropertySheet::AddEnum(const std::string& label, std::int32_t* target,
                                     qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropEnum>(label), target, callback, user);
}

qrPropBool* qrPropertySheet::AddBool(const std::string& label, bool* target,
                                     qrPropertyChangedCallback callback, void* user) {
    return AddBound(std::make_unique<qrPropBool>(label), target, callback, user);
}

qrPropColor* qrPropertySheet::AddColor(const std::string& label, qrColor* target,
                                       qrPropertyChangedCallback callback, void* user) {
    // qrPropertyBind takes only float, integer, bool and text fields, so a colour gets its target
    // directly and has no binding.
    auto property = std::make_unique<qrPropColor>(label, target);
    property->SetCallback(callback, user);
    return Append(std::move(property));
}

qrProperty* qrPropertySheet::AddProperty(std::unique_ptr<qrProperty> property) {
    if (!property) return nullptr;
    return Append(std::move(property));
}

std::unique_ptr<qrProperty> qrPropertySheet::Detach(qrProperty* property) {
    if (!property) return nullptr;
    const auto holds = [property](const std::unique_ptr<qrProperty>& p) { return p.get() == property; };
    // Sections are searched first and the unsorted list last, where the count needs no change.
    for (qrPropertySection& section : sections_) {
        const auto it = std::find_if(section.properties.begin(), section.properties.end(), holds);
        if (it == section.properties.end()) continue;
        // Moving out leaves a null entry behind, which the erase removes at once; `taken` alone
        // owns the property now.
        std::unique_ptr<qrProperty> taken = std::move(*it);
        section.properties.erase(it);
        --propertyCount_;
        return taken;
    }
    const auto it = std::find_if(unsorted_.begin(), unsorted_.end(), holds);
    if (it == unsorted_.end()) return nullptr;
    std::unique_ptr<qrProperty> taken = std::move(*it);
    unsorted_.erase(it);
    return taken;
}

void qrPropertySheet::RemoveProperty(qrProperty* property, bool destroy) {
    std::unique_ptr<qrProperty> taken = Detach(property);
    // With `destroy` set, `taken` deletes the property on return, and pointers the caller kept to
    // it are dead.
    if (!taken || destroy) return;
    // Handed back: it no longer answers to this sheet's suppress flag, nor outlives it dangling.
    taken->SetSheet(nullptr);
    (void)taken.release(); // the caller holds the pointer
}

void qrPropertySheet::RemovePropertyByLabel(const std::string& label, bool destroy) {
    for (const qrPropertySection& section : sections_) {
        for (const auto& property : section.properties) {
            // A title property matches too, as its label is the section's title. Unsorted
            // properties are not looked at.
            if (property->GetLabel() != label) continue;
            // This erases from the vector the loop is walking, so the loop must be left right
            // after it.
            RemoveProperty(property.get(), destroy);
            return;
        }
    }
}

void qrPropertySheet::NotifyChanged() {
    Notify(&qrObserver<qrPropertySheet>::OnPropertySheetChanged, this);
}
