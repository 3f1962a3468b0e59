// The inspector model an owner fills: ordered sections, each a title and its properties.
// Properties go to the section of the current title, which AddTitle opens (or reopens, so
// that a subclass and its base can add to one section). The sheet owns its properties,
// including those added while no section matches the current title: they are returned and
// work, belong to no section, and are deleted with the sheet.
//
// While notifications are suppressed, setters still write the bound fields but call no
// change callbacks. Observers are told when the set of properties changed, so that the
// panel builds the sheet again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/qrObservable.h"
#include "scene/properties/qrProperty.h"

class qrColor;
class qrPropAngle;
class qrPropBool;
class qrPropColor;
class qrPropEnum;
class qrPropFloat;
class qrPropInt;
class qrPropLongString;
class qrPropSlider;
class qrPropString;
class qrPropStringEnum;
class qrPropTitle;
class qrPropertySheet;

template <>
class qrObserver<qrPropertySheet> {
public:
    virtual ~qrObserver() = default;
    // Properties were added or removed in a way the panel must rebuild for.
    virtual void OnPropertySheetChanged(qrPropertySheet* sheet) { (void)sheet; }
};

struct qrPropertySection {
    std::string title;
    // The first entry is the section's title property (unless it was removed).
    std::vector<std::unique_ptr<qrProperty>> properties;
};

class qrPropertySheet : public qrObservable<qrPropertySheet> {
public:
    qrPropertySheet();
    ~qrPropertySheet();
    qrPropertySheet(const qrPropertySheet&) = delete;
    qrPropertySheet& operator=(const qrPropertySheet&) = delete;

    // Opens the section with this exact title, creating it at the end when there is none.
    // Returns the section's title property.
    qrProperty* AddTitle(const std::string& title);

    // Each takes the field's current value, binds the field and goes to the current section.
    // A null target gives an unbound property.
    qrPropString* AddString(const std::string& label, std::string* target,
                            qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    qrPropLongString* AddLongString(const std::string& label, std::string* target,
                                    qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    // No choices yet: the caller adds them.
    qrPropStringEnum* AddStringEnum(const std::string& label, std::string* target,
                                    qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    qrPropFloat* AddFloat(const std::string& label, float* target, float minimum, float maximum,
                          qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    qrPropSlider* AddSlider(const std::string& label, float* target, float minimum, float maximum,
                            qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    qrPropAngle* AddAngle(const std::string& label, float* target,
                          qrPropertyChangedCallback callback = nullptr, void* user = nullptr,
                          bool isSigned = false);
    qrPropInt* AddInt(const std::string& label, std::int32_t* target, std::int32_t minimum,
                      std::int32_t maximum, qrPropertyChangedCallback callback = nullptr,
                      void* user = nullptr);
    // No choices yet: the caller adds them.
    qrPropEnum* AddEnum(const std::string& label, std::int32_t* target,
                        qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    qrPropBool* AddBool(const std::string& label, bool* target, qrPropertyChangedCallback callback = nullptr,
                        void* user = nullptr);
    // Edits *target in place; the callback is stored on the property for the panel to call.
    qrPropColor* AddColor(const std::string& label, qrColor* target,
                          qrPropertyChangedCallback callback = nullptr, void* user = nullptr);
    // A property made by the caller; null is ignored (and returned).
    qrProperty* AddProperty(std::unique_ptr<qrProperty> property);

    // The first section holding the property loses it; it is deleted when `destroy` is set,
    // else handed back to the caller (who then owns it). Unknown properties change nothing.
    void RemoveProperty(qrProperty* property, bool destroy);
    // The same for the first property, in section order, with exactly this label.
    void RemovePropertyByLabel(const std::string& label, bool destroy);

    // Tells the observers that the set of properties changed.
    void NotifyChanged();

    bool NotificationsSuppressed() const { return suppressNotifications_; }
    void SetSuppressNotifications(bool suppress) { suppressNotifications_ = suppress; }

    const std::vector<qrPropertySection>& GetSections() const { return sections_; }
    const std::string& GetCurrentTitle() const { return currentTitle_; }
    // Entries in sections, titles included.
    int GetPropertyCount() const { return propertyCount_; }

private:
    // Binds a new property to `target` after it took the target's value, then appends it.
    template <class T, class P>
    P* AddBound(std::unique_ptr<P> property, T* target, qrPropertyChangedCallback callback, void* user);
    // Gives the property to the current section (or to the unsorted list) and returns it.
    template <class P>
    P* Append(std::unique_ptr<P> property);
    qrPropertySection* FindSection(const std::string& title);
    // Takes the property out of whichever list holds it; null when none does.
    std::unique_ptr<qrProperty> Detach(qrProperty* property);

    std::vector<qrPropertySection> sections_;
    bool suppressNotifications_ = false;
    std::string currentTitle_;
    int propertyCount_ = 0;
    // Properties added while no section matched the current title.
    std::vector<std::unique_ptr<qrProperty>> unsorted_;
};
