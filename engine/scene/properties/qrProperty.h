// The base of every inspector property: a label, an optional binding to one field of its
// owner, hints for the property panel, and typed get/set operations through which the panel
// edits the value. Each property class converts between its own value and the four forms
// (text, bool, float, int); a setter stores the converted value and then writes it through
// the binding, calling the owner's change callback unless the sheet suppresses callbacks.
#pragma once

#include <memory>
#include <string>

class qrProperty;
class qrPropertyBindBase;
class qrPropertySheet;

// Called after a property wrote its bound field; `user` is the owner that registered it.
using qrPropertyChangedCallback = void (*)(qrProperty* property, void* user);

// What GetType answers; the panel picks its editor by it. 11 is unused; 12 to 14 are
// properties of the story layer.
enum qrPropertyType : int {
    kPropertyInt = 0,
    kPropertyBool = 1,
    kPropertyEnum = 2,
    kPropertyFloat = 3,
    kPropertyString = 4,
    kPropertyColor = 5,
    kPropertyAngle = 6,
    kPropertyLongString = 7,
    kPropertySlider = 8,
    kPropertyTitle = 9,
    kPropertyStringEnum = 10,
    kPropertyCondition = 12,
    kPropertyMessage = 13,
    kPropertyDynamic = 14,
};

class qrProperty {
public:
    explicit qrProperty(std::string label);
    virtual ~qrProperty();
    qrProperty& operator=(const qrProperty&) = delete;

    // A copy with its own value and a binding to the same field (none when this has none).
    virtual std::unique_ptr<qrProperty> Clone() const = 0;
    virtual int GetType() const = 0;

    // The base converts nothing: setters ignore the value, getters answer 0, false, "".
    virtual void SetString(const std::string& text);
    virtual void SetBool(bool value);
    virtual void SetFloat(float value);
    virtual void SetInt(int value);
    virtual float GetFloat() const;
    virtual int GetInt() const;
    virtual bool GetBool() const;
    virtual std::string GetString() const;

    const std::string& GetLabel() const { return label_; }
    void SetLabel(const std::string& label) { label_ = label; }

    qrPropertyBindBase* GetBinding() const { return binding_.get(); }
    void SetBinding(std::unique_ptr<qrPropertyBindBase> binding);

    // For properties without a binding (the colour property keeps its callback here and the
    // panel calls it).
    void SetCallback(qrPropertyChangedCallback callback, void* user) {
        callback_ = callback;
        user_ = user;
    }
    qrPropertyChangedCallback GetCallback() const { return callback_; }
    void* GetUserData() const { return user_; }

    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    // 1: shown on one row with the next property (the x and y of a position).
    int GetSameRow() const { return sameRow_; }
    void SetSameRow(int sameRow) { sameRow_ = sameRow; }
    // 0xRRGGBB behind the label.
    int GetLabelColor() const { return labelColor_; }
    void SetLabelColor(int rgb) { labelColor_ = rgb; }
    bool GetPanelFlag() const { return panelFlag_; }
    void SetPanelFlag(bool flag) { panelFlag_ = flag; }

    // The sheet the property was added to (not owned); null when it belongs to none.
    qrPropertySheet* GetSheet() const { return sheet_; }
    void SetSheet(qrPropertySheet* sheet) { sheet_ = sheet; }

    // True unless the property's sheet suppresses change callbacks.
    bool ShouldNotify() const;

protected:
    // Copies everything but the binding, which is cloned for the copy.
    qrProperty(const qrProperty& other);

    // Writes the stored value through the binding, if any; the end of every setter.
    void UpdateTarget();

private:
    std::string label_;
    std::unique_ptr<qrPropertyBindBase> binding_;
    qrPropertyChangedCallback callback_ = nullptr;
    void* user_ = nullptr;
    bool readOnly_ = false;
    bool visible_ = true;
    int sameRow_ = 0;
    int labelColor_ = 0xFFFFFF;
    qrPropertySheet* sheet_ = nullptr;
    bool panelFlag_ = false;
};
